#pragma once

#include "TaskWindow.h"

#include <QList>

class DataGrid;
class EditToolBar;
class FieldBinding;
class QLineEdit;
class Query;

// 房屋类型: the house kinds with their electricity, rent and water rates. One result set shown
// as a read-only list and through four boxes bound to its current row. The program builds one
// instance hidden at start-up, so the rows are read each time the window is shown. Frees itself
// on close.
//
// Widgets: ToolButton1 添加, ToolButton2 修改, ToolButton5 保存, ToolButton4 取消,
// ToolButton3 删除, ToolButton7 退出; DBGrid1 the list; DBEdit1 房屋类型, DBEdit2 电费,
// DBEdit3 房租, DBEdit4 水费 (rates take a decimal amount only).
class TKindFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TKindFm(AppContext &ctx, QWidget *parent = nullptr);

    void FormShow() override;
    void ToolButton1Click(); // 添加
    void ToolButton2Click(); // 修改
    void ToolButton5Click(); // 保存
    void ToolButton4Click(); // 取消
    void ToolButton3Click(); // 删除
    void ToolButton7Click(); // 退出
    // Turns each box's enabled flag over; called once at every change of mode.
    void GaiAll();

private:
    void setEditing(bool editing);

    Query *m_query;
    FieldBinding *m_binding;
    DataGrid *m_grid;
    QLineEdit *m_name;
    QLineEdit *m_power;
    QLineEdit *m_rent;
    QLineEdit *m_water;
    QList<QLineEdit *> m_boxes;
    EditToolBar *m_tools;
    bool m_editing = false;
};
