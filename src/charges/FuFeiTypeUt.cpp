#include "FuFeiTypeUt.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DigitsOnly.h"
#include "EditToolBar.h"
#include "ErrorGuard.h"
#include "FieldBinding.h"
#include "Query.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString Ordinary = QStringLiteral("普通");
// Counts stay within the integer column whatever is typed.
constexpr int CountDigits = 9;

} // namespace

TFuFeiTypeFm::TFuFeiTypeFm(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_query(new Query(ctx.connection, this))
{
    setObjectName(QStringLiteral("FuFeiTypeFm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("付费类型设置"));
    m_query->setObjectName(QStringLiteral("ADOQuery1"));
    m_query->setSql(QStringLiteral("select * from 付费类型"));

    m_tools =
        new EditToolBar(EditToolBar::standardIcons(style()),
                        {.iconSize = QSize(24, 24), .buttonWidth = 44, .exitApart = false}, this);

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(m_group);
    QFont bold = font();
    bold.setBold(true); // all three are required
    auto label = [&](const char *name, const QString &text, QLineEdit *buddy) {
        auto *l = new QLabel(text, m_group);
        l->setObjectName(QLatin1String(name));
        l->setFont(bold);
        l->setBuddy(buddy);
        return l;
    };
    m_name = new QLineEdit(m_group);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    m_days = new QLineEdit(m_group);
    m_days->setObjectName(QStringLiteral("DBEdit2"));
    m_months = new QLineEdit(m_group);
    m_months->setObjectName(QStringLiteral("DBEdit3"));
    for (QLineEdit *count : {m_days, m_months}) {
        DigitsOnly::install(count);
        count->setMaxLength(CountDigits);
    }
    grid->addWidget(label("Label1", QStringLiteral("付费类型"), m_name), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 3);
    grid->addWidget(label("Label2", QStringLiteral("天数"), m_days), 1, 0);
    grid->addWidget(m_days, 1, 1);
    grid->addWidget(label("Label3", QStringLiteral("月数"), m_months), 1, 2);
    grid->addWidget(m_months, 1, 3);

    m_binding = new FieldBinding(*m_query, this);
    m_binding->bind(m_name, QStringLiteral("付费类型"));
    m_binding->bind(m_days, QStringLiteral("天数"));
    m_binding->bind(m_months, QStringLiteral("月数"));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setPrompts(&ctx.prompts);
    m_grid->setColumns({{"付费类型", "", 100}, {"天数", "", 59}, {"月数", "", 59}});
    m_grid->setQuery(m_query);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(m_tools);
    layout->addWidget(m_group);
    layout->addWidget(m_grid, 1);
    resize(330, 425);

    setEditing(false);
    m_tools->connectHandlers(this, ctx.prompts);
}

void TFuFeiTypeFm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded(m_ctx.prompts, this, [this] { FormShow(); });
}

void TFuFeiTypeFm::setEditing(bool editing)
{
    m_editing = editing;
    m_tools->setEditing(editing);
    m_group->setEnabled(editing);
    m_grid->setEnabled(!editing);
}

void TFuFeiTypeFm::FormShow()
{
    m_query->close();
    m_query->open();
    setEditing(false);
}

void TFuFeiTypeFm::ToolButton1Click()
{
    setEditing(true);
    m_name->setFocus();
    m_query->close();
    m_query->open();
    m_query->append();
}

void TFuFeiTypeFm::ToolButton2Click()
{
    m_query->edit();
    setEditing(true);
    m_name->setFocus();
}

void TFuFeiTypeFm::ToolButton5Click()
{
    // Blanks in the name count as filled in; the counts hold digits only.
    if (m_name->text().isEmpty() || m_days->text().isEmpty() || m_months->text().isEmpty()) {
        m_ctx.prompts.message(this, QStringLiteral("请填写完整！"));
        return;
    }
    m_binding->post();
    m_query->refresh();
    setEditing(false);
}

void TFuFeiTypeFm::ToolButton4Click()
{
    m_query->cancel();
    setEditing(false);
}

void TFuFeiTypeFm::ToolButton3Click()
{
    const bool hasRow = m_query->isActive() && m_query->recNo() >= 0;
    if (hasRow && m_query->text(u"付费类型") == Ordinary) {
        m_ctx.prompts.message(this, QStringLiteral("(普通)不能删除！"));
        return;
    }
    // On an empty list this asks about nothing; Yes then reports that there is no row.
    const QString first = hasRow ? m_query->text(m_query->columnName(0)) : QString();
    if (m_ctx.prompts.question(this, QStringLiteral("您是否要删除\" ") + first + u'"'))
        m_query->remove();
}

void TFuFeiTypeFm::ToolButton7Click()
{
    close();
}
