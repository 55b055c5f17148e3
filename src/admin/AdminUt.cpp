#include "AdminUt.h"

#include "DataGrid.h"
#include "EditToolBar.h"
#include "FieldBinding.h"
#include "Query.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The images live in a static library, whose resources register only when asked to; the
// declaration the macro makes must be at namespace scope, so not in the unnamed namespace.
static void initAdminResources()
{
    Q_INIT_RESOURCE(admin);
}

namespace {

const QString selectAll = QStringLiteral("select * from admin");
// Every new operator starts with it and changes it through 修改密码.
const QString defaultPassword = QStringLiteral("6813");
// Built in: never deleted, whatever its rights.
const QString builtInUser = QStringLiteral("qq");

struct RightBox
{
    const char *caption;
    const char *field;
};
// Top to bottom.
const RightBox rightBoxes[] = {{"管理员管理", "管理员设置"},
                               {"导入excel", "导入excel"},
                               {"修改", "修改"},
                               {"删除出租记录", "删除出租记录"},
                               {"数据初始化", "数据初始化"}};

} // namespace

TAdminFm::TAdminFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("AdminFm"), QStringLiteral("管理员管理 （默认初始密码6813）"),
                 parent),
      m_query(new Query(ctx.connection, this))
{
    initAdminResources();
    m_query->setObjectName(QStringLiteral("ADOQuery1"));

    QList<QIcon> icons;
    for (const char *image : {"add", "edit", "save", "cancel", "delete", "exit"})
        icons << QIcon(QStringLiteral(":/admin/%1.png").arg(QLatin1String(image)));
    m_tools = new EditToolBar(
        icons, {.iconSize = QSize(32, 32), .buttonWidth = 56, .exitApart = true}, this);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    m_grid = makeGrid(m_query, {{QStringLiteral("用户名"), QString(), 190}});
    m_grid->setFixedWidth(230); // the one column and the scroll bar

    auto *nameLabel = new QLabel(QStringLiteral("用户名:"), this);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    nameLabel->setBuddy(m_name);

    m_rightsBox = new QGroupBox(QStringLiteral("权限"), this);
    m_rightsBox->setObjectName(QStringLiteral("GroupBox1"));
    auto *rightsLayout = new QVBoxLayout(m_rightsBox);
    rightsLayout->setContentsMargins(16, 12, 16, 12);
    rightsLayout->setSpacing(10);

    m_binding = new FieldBinding(*m_query, this);
    m_binding->bind(m_name, QStringLiteral("用户名"));
    int number = 0;
    for (const RightBox &r : rightBoxes) {
        auto *box = new QCheckBox(QString::fromUtf8(r.caption), m_rightsBox);
        box->setObjectName(QStringLiteral("DBCheckBox%1").arg(++number));
        rightsLayout->addWidget(box);
        m_binding->bind(box, QString::fromUtf8(r.field));
        m_rights << box;
    }

    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(8);
    nameLine->addWidget(nameLabel);
    nameLine->addWidget(m_name, 1);
    auto *fields = new QVBoxLayout;
    fields->setSpacing(14);
    fields->addLayout(nameLine);
    fields->addWidget(m_rightsBox);
    fields->addStretch(1);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(10, 8, 10, 10);
    body->setSpacing(14);
    body->addWidget(m_grid);
    body->addLayout(fields, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tools);
    layout->addWidget(rule);
    layout->addLayout(body, 1);
    resize(520, 380);

    m_tools->connectHandlers(this, ctx.prompts);

    GaiAll(false);
}

void TAdminFm::GaiAll(bool editing)
{
    m_editing = editing;
    m_tools->setEditing(editing);
    m_name->setEnabled(editing);
    m_rightsBox->setEnabled(editing);
    m_grid->setEnabled(!editing);
    if (editing)
        m_name->setFocus();
}

void TAdminFm::FormShow()
{
    // A pending row is dropped with the list it belongs to.
    GaiAll(false);
    m_query->setSql(selectAll);
    m_query->open();
}

void TAdminFm::ToolButton1Click()
{
    // The row first, then the state: a failing reload must not leave an editing window without
    // a row to save.
    m_query->setSql(selectAll);
    m_query->open();
    m_query->append();
    m_query->setValue(u"密码", defaultPassword);
    // Every right false until a box is ticked, whatever the boxes showed before.
    for (QCheckBox *box : std::as_const(m_rights))
        box->setChecked(false);
    GaiAll(true);
}

void TAdminFm::ToolButton2Click()
{
    m_query->edit(); // fails without a current operator, and the window stays browsing
    GaiAll(true);
}

void TAdminFm::ToolButton5Click()
{
    // Only the empty text is refused: a name of blanks is a name.
    if (m_name->text().isEmpty()) {
        m_ctx.prompts.message(this, QStringLiteral("用户名必须填写！"));
        m_name->setFocus();
        return;
    }
    // A refused write ends the handler here, still editing, with the row unsaved.
    m_binding->post();
    GaiAll(false);
}

void TAdminFm::ToolButton4Click()
{
    const bool adding = m_query->state() == Query::State::Insert;
    m_query->cancel();
    if (adding) // back on the first operator, where 添加 left the list
        m_query->first();
    GaiAll(false);
}

void TAdminFm::ToolButton3Click()
{
    if (!m_query->isActive() || m_query->isEmpty())
        return;
    if (m_query->rowCount() == 1) {
        m_ctx.prompts.message(this, QStringLiteral("至少留有一个管理员！！"));
        return;
    }
    const QString name = m_query->value(u"用户名").toString();
    if (name == builtInUser) {
        m_ctx.prompts.message(this, QStringLiteral("qq 用户不能删除！"));
        return;
    }
    if (!m_ctx.prompts.question(this, QStringLiteral("您是否要删除\" ") + name + u'"'))
        return;
    m_query->remove();
}

void TAdminFm::ToolButton7Click()
{
    m_ctx.prompts.message(this, QStringLiteral("重启软件后,新的设置才能生效!"));
    close();
}
