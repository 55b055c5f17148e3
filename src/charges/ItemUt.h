#pragma once

#include "TaskWindow.h"

class DataGrid;
class FieldBinding;
class QGroupBox;
class QLineEdit;
class QPushButton;
class Query;

// 收费项目管理: the names a charge is booked under. Add, rename, delete; "房租" stays. The rows
// are read when the window is made. The title bar has no close button: 退出 leaves (Esc too,
// while 退出 is enabled). Frees itself on close.
//
// Widgets: DBGrid1 the list, GroupBox1 holding Label1 "项目" and DBEdit1, Button1 添加,
// Button2 修改, Button3 保存, Button4 删除, Button5 退出.
class TItemFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TItemFm(AppContext &ctx, QWidget *parent = nullptr);

    void Button1Click(); // 添加
    void Button2Click(); // 修改
    void Button3Click(); // 保存
    void Button4Click(); // 删除
    void Button5Click(); // 退出

public slots:
    void reject() override;

private:
    void setEditing(bool editing);

    Query *m_query;
    FieldBinding *m_binding;
    DataGrid *m_grid;
    QGroupBox *m_group;
    QLineEdit *m_item;
    QPushButton *m_add;
    QPushButton *m_modify;
    QPushButton *m_save;
    QPushButton *m_delete;
    QPushButton *m_exit;
};
