#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The change of house. It was never finished: 确定 does nothing and 取消 closes the window.
class TExchangeFm : public QDialog
{
    Q_OBJECT
public:
    explicit TExchangeFm(QWidget *parent = nullptr);

private:
    void Button1Click();

    QLineEdit *m_edits[6];
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
