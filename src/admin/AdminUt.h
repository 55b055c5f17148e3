#pragma once

#include "TaskWindow.h"

#include <QList>

class DataGrid;
class EditToolBar;
class FieldBinding;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class Query;

// 管理员管理: adds, edits and deletes the operators of admin and sets their five rights. A saved
// row is written at once; the changes apply from the next start. Passwords are never shown
// here: a new operator gets the default one and changes it through 修改密码. Frees itself on
// close.
//
// Widgets: ToolBar1 with ToolButton1 添加, ToolButton2 修改, ToolButton5 保存, ToolButton4 取消,
// ToolButton3 删除, ToolButton7 退出 (in that order); DBGrid1 the operators (用户名 only);
// DBEdit1 the name; GroupBox1 权限 with DBCheckBox1..5 (管理员管理, 导入excel, 修改,
// 删除出租记录, 数据初始化).
//
// While a row is being added or edited the list is locked on it: moving to another operator
// would post the row behind the operator's back, without the name and boxes as they stand.
class TAdminFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TAdminFm(AppContext &ctx, QWidget *parent = nullptr);

    bool isEditing() const { return m_editing; }
    Query *query() const { return m_query; }

    void FormShow() override;
    void ToolButton1Click(); // 添加
    void ToolButton2Click(); // 修改
    void ToolButton5Click(); // 保存
    void ToolButton4Click(); // 取消
    void ToolButton3Click(); // 删除
    void ToolButton7Click(); // 退出

private:
    // Switches between browsing (the list) and editing (the name and the rights).
    void GaiAll(bool editing);

    Query *m_query;
    FieldBinding *m_binding;
    bool m_editing = false;

    EditToolBar *m_tools;
    DataGrid *m_grid;
    QLineEdit *m_name;
    QGroupBox *m_rightsBox;
    QList<QCheckBox *> m_rights;
};
