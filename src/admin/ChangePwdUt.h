#pragma once

#include <QDialog>

struct AppContext;
class QLabel;
class QLineEdit;
class QPushButton;

// 修改密码: the logged-in operator replaces the own password in admin. The new password
// applies from the next login. Frees itself on close.
//
// Widgets: Label5 (the operator, bold), Edit1 old password, Edit2 new, Edit3 new repeated
// (all masked), Button1 保存, Button2 取消.
class TChangePwdFm : public QDialog
{
    Q_OBJECT
public:
    explicit TChangePwdFm(AppContext &ctx, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void Button1Click();
    void Button2Click();

    AppContext &m_ctx;
    QLabel *m_user;
    QLineEdit *m_oldPwd;
    QLineEdit *m_newPwd;
    QLineEdit *m_newPwdAgain;
    QPushButton *m_save;
    QPushButton *m_cancel;
};
