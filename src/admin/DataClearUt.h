#pragma once

#include <QDialog>
#include <QList>

struct AppContext;
class QCheckBox;
class QPushButton;

// 数据初始化: empties the ticked business tables after the fixed password and a confirmation.
// Operators, 系统表 and the reference lists are never touched. Frees itself on close.
//
// Widgets: GroupBox1 holding CheckBox1..CheckBox6 (历史出租表, 出租表, 房屋表, 日志, 收费表,
// 退款表), Button1 清理, Button2 关闭.
class TDataClearFm : public QDialog
{
    Q_OBJECT
public:
    explicit TDataClearFm(AppContext &ctx, QWidget *parent = nullptr);

private:
    void Button1Click();
    void Button2Click();

    AppContext &m_ctx;
    QList<QCheckBox *> m_boxes; // in the order the deletes run
    QPushButton *m_clear;
    QPushButton *m_close;
};
