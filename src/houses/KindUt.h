#pragma once

#include "ListEditWindow.h"

// 房屋类型: the house kinds with their electricity, rent and water rates. The program builds one
// instance hidden at start-up, so the rows are read each time the window is shown. Frees itself
// on close.
//
// Widgets: ToolButton1 添加, ToolButton2 修改, ToolButton5 保存, ToolButton4 取消,
// ToolButton3 删除, ToolButton7 退出; DBGrid1 the list; GroupBox1 holding DBEdit1 房屋类型,
// DBEdit2 电费, DBEdit3 房租, DBEdit4 水费 (rates take an amount of money only).
class TKindFm : public ListEditWindow
{
    Q_OBJECT
public:
    explicit TKindFm(AppContext &ctx, QWidget *parent = nullptr);

protected:
    void fillDefaults() override;
    bool mayDelete() override;

private:
    QLineEdit *m_power;
    QLineEdit *m_water;
};
