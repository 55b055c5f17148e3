#pragma once

#include "TaskWindow.h"

#include <QList>

class QCheckBox;

// 数据初始化: empties the ticked business tables after the fixed password and a confirmation,
// all of them or none. Operators, 系统表 and the reference lists are never touched. Frees
// itself on close.
//
// Widgets: GroupBox1 holding CheckBox1..CheckBox6 (历史出租表, 出租表, 房屋表, 日志, 收费表,
// 退款表), Button1 清理, Button2 关闭.
class TDataClearFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TDataClearFm(AppContext &ctx, QWidget *parent = nullptr);

    void Button1Click(); // 清理
    void Button2Click(); // 关闭

private:
    QList<QCheckBox *> m_boxes; // in the order of Rules::clearableTables()
};
