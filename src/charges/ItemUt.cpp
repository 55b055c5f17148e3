/*
 * Edits the 收费项目 list through one query: the grid shows its rows, and a field binding ties the
 * single box to the 项目 column of the current row. 添加 and 修改 put the query into append or edit mode
 * and lock everything except the box and 保存. 保存 posts the box through the binding and returns to
 * browsing. 删除 removes the current row after confirmation.
 */
#include "ItemUt.h"

#include "DataGrid.h"
#include "DbError.h"
#include "FieldBinding.h"
#include "Query.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Rent = QStringLiteral("房租");

} // namespace

TItemFm::TItemFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("ItemFm"), QStringLiteral("收费项目管理"), parent),
      m_query(new Query(ctx.connection, this))
{
    // The title bar has no close button; leaving goes through 退出 or Esc, and both are blocked
    // while editing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_query->setObjectName(QStringLiteral("ADOQuery1"));
    m_query->setSql(QStringLiteral("select * from 收费项目"));

    m_grid = makeGrid(m_query, {{"项目", "", 90}});

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    auto *label = new QLabel(QStringLiteral("项目"), m_group);
    label->setObjectName(QStringLiteral("Label1"));
    m_item = new QLineEdit(m_group);
    m_item->setObjectName(QStringLiteral("DBEdit1"));
    label->setBuddy(m_item);
    auto *groupLayout = new QHBoxLayout(m_group);
    groupLayout->addWidget(label);
    groupLayout->addWidget(m_item, 1);
    m_binding = new FieldBinding(*m_query, this);
    m_binding->bind(m_item, QStringLiteral("项目"));

    auto *buttonRow = new QHBoxLayout;
    const QList<QPushButton *> buttons =
        makeButtons<QPushButton, TItemFm>(this, buttonRow,
                                          {{"Button1", "添加", &TItemFm::Button1Click},
                                           {"Button2", "修改", &TItemFm::Button2Click},
                                           {"Button3", "保存", &TItemFm::Button3Click},
                                           {"Button4", "删除", &TItemFm::Button4Click},
                                           {"Button5", "退出", &TItemFm::Button5Click}});
    // No button acts as the default, so Enter in the box presses nothing.
    for (QPushButton *b : buttons)
        b->setAutoDefault(false);
    m_add = buttons[0];
    m_modify = buttons[1];
    m_save = buttons[2];
    m_delete = buttons[3];
    m_exit = buttons[4];

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_group);
    layout->addLayout(buttonRow);
    resize(498, 477);

    // The window starts in browsing state; 删除 is left as created, enabled.
    setEditing(false);
    guarded([this] { m_query->open(); });
}

void TItemFm::setEditing(bool editing)
{
    m_add->setEnabled(!editing);
    m_modify->setEnabled(!editing);
    m_save->setEnabled(editing);
    m_exit->setEnabled(!editing);
    m_group->setEnabled(editing);
    // Moving to another row would store the pending one without what is typed in the box.
    m_grid->setEnabled(!editing);
}

void TItemFm::reject()
{
    // Esc leaves like 退出, and only when 退出 could.
    if (m_exit->isEnabled())
        QDialog::reject();
}

void TItemFm::Button1Click()
{
    m_query->append();
    setEditing(true);
    // 删除 stays off during the edit until 保存 turns it back on.
    m_delete->setEnabled(false);
    m_item->setFocus();
}

void TItemFm::Button2Click()
{
    m_query->edit();
    setEditing(true);
    m_delete->setEnabled(false);
    m_item->setFocus();
}

void TItemFm::Button3Click()
{
    // Browsing is restored before the post, so a failed save still leaves the buttons in their
    // normal state.
    setEditing(false);
    m_delete->setEnabled(true);
    try {
        m_binding->post();
    } catch (const DbError &e) {
        m_ctx.prompts.message(this, withReason(QStringLiteral("错误!"), e, "Item"));
        // Left pending, the row would make every later move or 添加 fail: drop it and show
        // what is stored now.
        m_query->close();
        m_query->open();
    }
}

void TItemFm::Button4Click()
{
    // There is nothing to delete without an open query and a current row.
    if (!m_query->isActive() || m_query->isEmpty())
        return;
    const QString item = m_query->text(u"项目");
    if (item == Rent) {
        m_ctx.prompts.message(this, QStringLiteral("房租不能删除!"));
        return;
    }
    if (m_ctx.prompts.question(this, QStringLiteral("您是否要删除\" ") + item + u'"'))
        m_query->remove();
    // This runs whether or not the user confirmed; an emptied list turns 删除 off until the next 保存.
    if (m_query->isEmpty())
        m_delete->setEnabled(false);
}

void TItemFm::Button5Click()
{
    close();
}
