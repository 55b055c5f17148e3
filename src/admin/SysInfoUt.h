#pragma once

#include <QDialog>

struct AppContext;
class QCheckBox;
class QLineEdit;
class QPushButton;

// 系统设置: the reminder lead days (系统表) and the two start-up switches of de.ini. Every value
// is read at start-up only, so a change applies from the next start; the running program's
// session values stay as they are. Frees itself on close.
//
// Widgets: CheckBox1 是否显示提醒, Edit1 days (digits only), CheckBox2 收费后打印,
// Button1 保存, Button2 取消.
class TSysInfoFm : public QDialog
{
    Q_OBJECT
public:
    explicit TSysInfoFm(AppContext &ctx, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void Button1Click();
    void Button2Click();

    AppContext &m_ctx;
    QCheckBox *m_remind;
    QLineEdit *m_days;
    QCheckBox *m_printAfter;
    QPushButton *m_save;
    QPushButton *m_cancel;
};
