#pragma once

#include "SaveCancelWindow.h"

class QCheckBox;
class QLineEdit;

// 系统设置: the reminder lead days (系统表) and the two start-up switches of de.ini. Every value
// is read at start-up only, so a change applies from the next start; the running program's
// session values stay as they are. Frees itself on close.
//
// Widgets: CheckBox1 是否显示提醒, Edit1 days (digits only), CheckBox2 收费后打印,
// Button1 保存, Button2 取消.
class TSysInfoFm : public SaveCancelWindow
{
    Q_OBJECT
public:
    explicit TSysInfoFm(AppContext &ctx, QWidget *parent = nullptr);

    void FormShow() override;
    void Button1Click() override;

private:
    QCheckBox *m_remind;
    QLineEdit *m_days;
    QCheckBox *m_printAfter;
};
