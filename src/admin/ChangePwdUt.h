#pragma once

#include "SaveCancelWindow.h"

class QLabel;
class QLineEdit;

// 修改密码: the logged-in operator replaces the own password in admin. The new password
// applies from the next login. Frees itself on close.
//
// Widgets: Label5 (the operator, bold), Edit1 old password, Edit2 new, Edit3 new repeated
// (all masked), Button1 保存, Button2 取消.
class TChangePwdFm : public SaveCancelWindow
{
    Q_OBJECT
public:
    explicit TChangePwdFm(AppContext &ctx, QWidget *parent = nullptr);

    void FormShow() override;
    void Button1Click() override;

private:
    QLabel *m_user;
    QLineEdit *m_oldPwd;
    QLineEdit *m_newPwd;
    QLineEdit *m_newPwdAgain;
};
