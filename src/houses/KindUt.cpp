#include "KindUt.h"

#include "DataGrid.h"
#include "DigitsOnly.h"
#include "EditToolBar.h"
#include "FieldBinding.h"
#include "Query.h"

#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLabel *boxLabel(const QString &text, bool required, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    if (required) { // bold marks what 保存 insists on
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    return label;
}

} // namespace

TKindFm::TKindFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("KindFm"), QStringLiteral("房屋类型"), parent),
      m_query(new Query(ctx.connection, this))
{
    m_query->setObjectName(QStringLiteral("ADOQuery1"));
    m_query->setSql(QStringLiteral("select * from 房屋类型"));

    m_tools =
        new EditToolBar(EditToolBar::standardIcons(style()),
                        {.iconSize = QSize(24, 24), .buttonWidth = 52, .exitApart = true}, this);

    using K = GridColumn::Kind;
    m_grid = makeGrid(m_query, {{"房屋类型", "", 100},
                                {"电费", "", 55, K::Currency},
                                {"房租", "", 55, K::Currency},
                                {"水费", "", 70, K::Currency}});

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const struct
    {
        QLineEdit **box;
        const char *name;
        const char *field;
        bool required;
    } boxes[] = {{&m_name, "DBEdit1", "房屋类型", true},
                 {&m_power, "DBEdit2", "电费", false},
                 {&m_rent, "DBEdit3", "房租", true},
                 {&m_water, "DBEdit4", "水费", false}};
    m_binding = new FieldBinding(*m_query, this);
    for (const auto &b : boxes) {
        auto *edit = new QLineEdit(group);
        edit->setObjectName(QLatin1String(b.name));
        const QString field = QString::fromUtf8(b.field);
        auto *label = boxLabel(field, b.required, group);
        label->setBuddy(edit);
        form->addRow(label, edit);
        m_binding->bind(edit, field);
        m_boxes.append(edit);
        *b.box = edit;
    }
    for (QLineEdit *rate : {m_power, m_rent, m_water})
        DigitsOnly::installAmount(rate);

    auto *body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(group);
    side->addStretch(1);
    body->addLayout(side);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(m_tools);
    layout->addLayout(body, 1);
    resize(600, 360);

    setEditing(false);
    m_tools->connectHandlers(this, ctx.prompts);
}

void TKindFm::setEditing(bool editing)
{
    m_editing = editing;
    m_tools->setEditing(editing);
    m_grid->setEnabled(!editing);
}

void TKindFm::GaiAll()
{
    for (QLineEdit *box : std::as_const(m_boxes))
        box->setEnabled(box->testAttribute(Qt::WA_Disabled));
}

void TKindFm::FormShow()
{
    // The instance made at start-up is shown much later: read the rows now.
    m_query->close();
    m_query->open();
    // The boxes start enabled; a window shown again while browsing has them off already.
    const bool boxesOn = !m_name->testAttribute(Qt::WA_Disabled);
    setEditing(false);
    if (boxesOn)
        GaiAll();
}

void TKindFm::ToolButton1Click()
{
    setEditing(true);
    GaiAll();
    m_name->setFocus();
    m_query->close();
    m_query->open();
    m_query->append();
}

void TKindFm::ToolButton2Click()
{
    m_query->edit();
    setEditing(true);
    GaiAll();
    m_name->setFocus();
}

void TKindFm::ToolButton5Click()
{
    // Empty rates get their defaults in the row before the test, so a refused save shows them.
    if (m_water->text().isEmpty())
        m_water->setText(QStringLiteral("0"));
    if (m_power->text().isEmpty())
        m_power->setText(QStringLiteral("1"));
    m_binding->write();
    if (m_name->text().isEmpty() || m_rent->text().isEmpty()) {
        m_ctx.prompts.message(this, QStringLiteral("请填写完整！"));
        return;
    }
    m_query->post();
    m_query->refresh();
    setEditing(false);
    GaiAll();
}

void TKindFm::ToolButton4Click()
{
    m_query->cancel();
    setEditing(false);
    GaiAll();
}

void TKindFm::ToolButton3Click()
{
    if (!m_query->isActive() || m_query->recNo() < 0) {
        m_ctx.prompts.message(this, QStringLiteral("不能都删除！"));
        return;
    }
    const QString name = m_query->text(m_query->columnName(0));
    if (!m_ctx.prompts.question(this, QStringLiteral("您是否要删除\" ") + name + u'"'))
        return;
    m_query->remove();
}

void TKindFm::ToolButton7Click()
{
    close();
}
