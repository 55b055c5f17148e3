/*
 * Drives a browse and edit cycle over one table. The constructor sets up the query and starts in
 * browse mode, and the tool bar handlers switch between browsing and editing through GaiAll.
 * Subclasses add their boxes with makeBoxes and hook into saving and deleting through fillDefaults
 * and mayDelete. The boxes' binding, the list and the handlers all share one query, so each
 * handler acts on whatever row that query currently holds.
 */
#include "ListEditWindow.h"

#include "DataGrid.h"
#include "FieldBinding.h"
#include "Query.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

ListEditWindow::ListEditWindow(AppContext &ctx, const QString &objectName, const QString &title,
                               QWidget *parent, const QString &table, const EditToolBar::Look &look)
    : TaskWindow(ctx, objectName, title, parent), m_query(new Query(ctx.connection, this)),
      m_binding(new FieldBinding(*m_query, this)),
      m_tools(new EditToolBar(EditToolBar::standardIcons(style()), look, this)),
      m_group(new QGroupBox(this))
{
    m_query->setObjectName(QStringLiteral("ADOQuery1"));
    m_query->setSql(QStringLiteral("select * from ") + table);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_tools->connectHandlers(this, ctx.prompts);
    // Starts in browse mode: the boxes are disabled and the list is enabled.
    GaiAll(false);
}

QList<ListEditWindow::BoxRow> ListEditWindow::makeBoxes(std::initializer_list<Box> boxes)
{
    QList<BoxRow> rows;
    for (const Box &b : boxes) {
        const QString field = QString::fromUtf8(b.field);
        auto *edit = new QLineEdit(m_group);
        edit->setObjectName(QLatin1String(b.name));
        auto *label = new QLabel(field, m_group);
        // Labels are numbered from one in the order given, so the third box gets Label3.
        label->setObjectName(QStringLiteral("Label%1").arg(rows.size() + 1));
        label->setBuddy(edit);
        if (b.required) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            // Only boxes marked required are checked by 保存.
            m_required.append(edit);
        }
        m_binding->bind(edit, field);
        m_boxes.append(edit);
        rows.append({label, edit});
    }
    return rows;
}

bool ListEditWindow::hasRow() const
{
    // False for a closed query and whenever recNo is negative; 删除 uses this to avoid reading a
    // name from no row.
    return m_query->isActive() && m_query->recNo() >= 0;
}

void ListEditWindow::GaiAll(bool editing)
{
    m_tools->setEditing(editing);
    m_group->setEnabled(editing);
    // The grid stays null until the window makes it, so the mode can be set before the list
    // exists.
    if (m_grid)
        m_grid->setEnabled(!editing);
}

void ListEditWindow::FormShow()
{
    // A window made early is shown much later: read the rows now.
    m_query->close();
    m_query->open();
    GaiAll(false);
}

void ListEditWindow::ToolButton1Click()
{
    GaiAll(true);
    if (!m_boxes.isEmpty())
        m_boxes.first()->setFocus();
    // Reopening before the append adds the new row to a fresh read of the table.
    m_query->close();
    m_query->open();
    m_query->append();
}

void ListEditWindow::ToolButton2Click()
{
    // The query enters edit mode first, and only then are the boxes opened for input.
    m_query->edit();
    GaiAll(true);
    if (!m_boxes.isEmpty())
        m_boxes.first()->setFocus();
}

void ListEditWindow::ToolButton5Click()
{
    // Defaults go into the row before the test, so a refused save shows them.
    fillDefaults();
    m_binding->write();
    // Blanks count as filled in.
    for (QLineEdit *box : std::as_const(m_required)) {
        if (box->text().isEmpty()) {
            m_ctx.prompts.message(this, QStringLiteral("请填写完整！"));
            // A refusal returns before GaiAll, so the row stays in edit mode and the boxes stay
            // open for the operator to finish and save again.
            return;
        }
    }
    // The post stores the row and the refresh rereads it; only after both does the window return
    // to browsing.
    m_query->post();
    m_query->refresh();
    GaiAll(false);
}

void ListEditWindow::ToolButton4Click()
{
    // Drops the pending add or edit and returns to browsing.
    m_query->cancel();
    GaiAll(false);
}

void ListEditWindow::ToolButton3Click()
{
    // A window may refuse here, after showing its own message.
    if (!mayDelete())
        return;
    // On an empty list this asks about nothing; Yes then reports that there is no row.
    const QString first = hasRow() ? m_query->text(m_query->columnName(0)) : QString();
    if (m_ctx.prompts.question(this, QStringLiteral("您是否要删除\" ") + first + u'"'))
        m_query->remove();
}

void ListEditWindow::ToolButton7Click()
{
    close();
}
