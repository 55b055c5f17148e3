#pragma once

#include <QDialog>

struct AppContext;
class DataGrid;
class EditToolBar;
class FieldBinding;
class QGroupBox;
class QLineEdit;
class Query;

// 付费类型设置: the payment types a tenancy can use, with the days and the months of one
// period (rent-out sets the first paid period from the months). "普通" stays. The rows are read
// each time the window is shown. Frees itself on close.
//
// Widgets: ToolButton1 添加, ToolButton2 修改, ToolButton5 保存, ToolButton4 取消,
// ToolButton3 删除, ToolButton7 退出; GroupBox1 holding DBEdit1 付费类型, DBEdit2 天数 and
// DBEdit3 月数 (both digits only); DBGrid1 the list.
class TFuFeiTypeFm : public QDialog
{
    Q_OBJECT
public:
    explicit TFuFeiTypeFm(AppContext &ctx, QWidget *parent = nullptr);

    bool isEditing() const { return m_editing; }

    void FormShow();
    void ToolButton1Click(); // 添加
    void ToolButton2Click(); // 修改
    void ToolButton5Click(); // 保存
    void ToolButton4Click(); // 取消
    void ToolButton3Click(); // 删除
    void ToolButton7Click(); // 退出

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setEditing(bool editing);

    AppContext &m_ctx;
    Query *m_query;
    FieldBinding *m_binding;
    DataGrid *m_grid;
    QGroupBox *m_group;
    QLineEdit *m_name;
    QLineEdit *m_days;
    QLineEdit *m_months;
    EditToolBar *m_tools;
    bool m_editing = false;
};
