#pragma once

#include "TaskWindow.h"

class QLineEdit;

// The change of house. It was never finished: 确定 does nothing and 取消 closes the window.
class TExchangeFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TExchangeFm(AppContext &ctx, QWidget *parent = nullptr);

    void Button1Click(); // 确定
    void Button2Click(); // 取消

private:
    QLineEdit *m_edits[6];
};
