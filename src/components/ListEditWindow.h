#pragma once

#include "EditToolBar.h"
#include "TaskWindow.h"

#include <QList>
#include <initializer_list>

class DataGrid;
class FieldBinding;
class QGroupBox;
class QLabel;
class QLineEdit;
class Query;

// A list-and-edit window over one table: its rows in a read-only list (DBGrid1), boxes bound to
// the current row inside GroupBox1, and the tool bar 添加 修改 保存 取消 删除 退出. The rows are
// read each time the window is shown. A window states its boxes, its list and its layout, and
// what is its own about saving and deleting.
class ListEditWindow : public TaskWindow
{
    Q_OBJECT
public:
    void FormShow() override;
    void ToolButton1Click(); // 添加: a new row at the end of a fresh read
    void ToolButton2Click(); // 修改: the current row
    void ToolButton5Click(); // 保存: refused while a required box is empty
    void ToolButton4Click(); // 取消
    void ToolButton3Click(); // 删除: the current row, after a question naming it
    void ToolButton7Click(); // 退出
    // Sets the boxes, the tool bar and the list for the mode: the boxes take input only while
    // a row is added or edited, the list only while browsing.
    void GaiAll(bool editing);

protected:
    struct Box
    {
        const char *name;  // DBEdit1, ...
        const char *field; // also the label's text
        bool required;     // bold label; 保存 insists on it
    };
    struct BoxRow
    {
        QLabel *label; // Label1, ...
        QLineEdit *edit;
    };

    ListEditWindow(AppContext &ctx, const QString &objectName, const QString &title,
                   QWidget *parent, const QString &table, const EditToolBar::Look &look);

    // One labelled box per entry inside GroupBox1, bound to its field, in order.
    QList<BoxRow> makeBoxes(std::initializer_list<Box> boxes);

    // Before 保存 checks the boxes: a window fills in its defaults here.
    virtual void fillDefaults() {}
    // False, after the window's own message, when the current row must stay.
    virtual bool mayDelete() { return true; }
    bool hasRow() const;

    Query *m_query;
    FieldBinding *m_binding;
    EditToolBar *m_tools;
    QGroupBox *m_group;
    DataGrid *m_grid = nullptr; // the window makes it with makeGrid
    QList<QLineEdit *> m_boxes;

private:
    QList<QLineEdit *> m_required;
};
