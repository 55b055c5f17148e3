#include "ItemUt.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DbError.h"
#include "ErrorGuard.h"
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
    : QDialog(parent), m_ctx(ctx), m_query(new Query(ctx.connection, this))
{
    setObjectName(QStringLiteral("ItemFm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("收费项目管理"));
    m_query->setObjectName(QStringLiteral("ADOQuery1"));
    m_query->setSql(QStringLiteral("select * from 收费项目"));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setPrompts(&ctx.prompts);
    m_grid->setColumns({{"项目", "", 90}});
    m_grid->setQuery(m_query);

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

    const struct
    {
        QPushButton **button;
        const char *name;
        const char *text;
    } buttons[] = {{&m_add, "Button1", "添加"},
                   {&m_modify, "Button2", "修改"},
                   {&m_save, "Button3", "保存"},
                   {&m_delete, "Button4", "删除"},
                   {&m_exit, "Button5", "退出"}};
    auto *buttonRow = new QHBoxLayout;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QLatin1String(b.name));
        button->setAutoDefault(false);
        buttonRow->addWidget(button);
        *b.button = button;
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_group);
    layout->addLayout(buttonRow);
    resize(498, 477);

    setEditing(false);

    connectGuarded(m_add, &QPushButton::clicked, this, ctx.prompts, [this] { Button1Click(); });
    connectGuarded(m_modify, &QPushButton::clicked, this, ctx.prompts, [this] { Button2Click(); });
    connectGuarded(m_save, &QPushButton::clicked, this, ctx.prompts, [this] { Button3Click(); });
    connectGuarded(m_delete, &QPushButton::clicked, this, ctx.prompts, [this] { Button4Click(); });
    connectGuarded(m_exit, &QPushButton::clicked, this, ctx.prompts, [this] { Button5Click(); });

    runGuarded(ctx.prompts, this, [this] { m_query->open(); });
}

void TItemFm::setEditing(bool editing)
{
    m_editing = editing;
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
    setEditing(false);
    m_delete->setEnabled(true);
    try {
        m_binding->post();
    } catch (const DbError &) {
        m_ctx.prompts.message(this, QStringLiteral("错误!"));
        // Left pending, the row would make every later move or 添加 fail: drop it and show
        // what is stored now.
        m_query->close();
        m_query->open();
    }
}

void TItemFm::Button4Click()
{
    if (!m_query->isActive() || m_query->isEmpty())
        return;
    const QString item = m_query->text(u"项目");
    if (item == Rent) {
        m_ctx.prompts.message(this, QStringLiteral("房租不能删除!"));
        return;
    }
    if (m_ctx.prompts.question(this, QStringLiteral("您是否要删除\" ") + item + u'"'))
        m_query->remove();
    if (m_query->isEmpty())
        m_delete->setEnabled(false);
}

void TItemFm::Button5Click()
{
    close();
}
