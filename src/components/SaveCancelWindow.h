#pragma once

#include "TaskWindow.h"

class QLayout;

// A small settings window: the window's own body over a centred row of 保存 (Button1, the
// default button) and 取消 (Button2, closes), the window fixed to its size. A window states its
// body and what 保存 does.
class SaveCancelWindow : public TaskWindow
{
    Q_OBJECT
public:
    virtual void Button1Click() = 0; // 保存
    void Button2Click();             // 取消

protected:
    SaveCancelWindow(AppContext &ctx, const QString &objectName, const QString &title,
                     QWidget *parent);

    // Puts body over the buttons, spacing apart.
    void setBody(QLayout *body, int spacing);
};
