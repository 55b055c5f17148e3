#pragma once

#include <QDialog>

class QPushButton;

// The About box: the program's icon, name, version and a line about it, closed by OK.
class TAboutFm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutFm(QWidget *parent = nullptr);

    static QString version() { return QStringLiteral("0.1"); }

private:
    QPushButton *m_ok;
};
