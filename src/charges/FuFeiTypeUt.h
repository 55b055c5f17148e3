#pragma once

#include "ListEditWindow.h"

// 付费类型设置: the payment types a tenancy can use, with the days and the months of one
// period (rent-out sets the first paid period from the months). "普通" stays. The rows are read
// each time the window is shown. Frees itself on close.
//
// Widgets: ToolButton1 添加, ToolButton2 修改, ToolButton5 保存, ToolButton4 取消,
// ToolButton3 删除, ToolButton7 退出; GroupBox1 holding DBEdit1 付费类型, DBEdit2 天数 and
// DBEdit3 月数 (both digits only); DBGrid1 the list.
class TFuFeiTypeFm : public ListEditWindow
{
    Q_OBJECT
public:
    explicit TFuFeiTypeFm(AppContext &ctx, QWidget *parent = nullptr);

protected:
    bool mayDelete() override;
};
