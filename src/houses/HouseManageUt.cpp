#include "HouseManageUt.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "ErrorGuard.h"
#include "ExportToExcel.h"
#include "HouseAddUt.h"
#include "HouseEditUt.h"
#include "Query.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString AllHouses = QStringLiteral("select * from 房屋表");
constexpr int PanelHeight = 89;

} // namespace

THouseManageFm::THouseManageFm(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_query(new Query(ctx.connection, this))
{
    setObjectName(QStringLiteral("HouseManageFm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("房屋信息管理"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    m_query->setObjectName(QStringLiteral("ADOQuery1"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(PanelHeight);
    auto *top = new QHBoxLayout(panel);
    top->setContentsMargins(8, 6, 8, 6);

    const struct
    {
        const char *name;
        const char *caption;
        void (THouseManageFm::*handler)();
    } buttons[] = {{"Button1", "添加", &THouseManageFm::Button1Click},
                   {"Button2", "修改", &THouseManageFm::Button2Click},
                   {"Button3", "删除", &THouseManageFm::Button3Click},
                   {"Button4", "Excel", &THouseManageFm::Button4Click},
                   {"Button5", "显示全部", &THouseManageFm::Button5Click},
                   {"Button6", "退出", &THouseManageFm::Button6Click}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), panel);
        button->setObjectName(QLatin1String(b.name));
        button->setMinimumSize(80, 32);
        button->setAutoDefault(false);
        const auto handler = b.handler;
        connectGuarded(button, &QPushButton::clicked, this, ctx.prompts, [this, handler] { (this->*handler)(); });
        top->addWidget(button);
    }
    top->addSpacing(24);

    auto *view = new QGroupBox(QStringLiteral("查看"), panel);
    view->setObjectName(QStringLiteral("GroupBox1"));
    auto *radios = new QHBoxLayout(view);
    const struct
    {
        const char *name;
        const char *caption;
        void (THouseManageFm::*handler)();
    } choices[] = {{"RadioButton1", "全部", &THouseManageFm::RadioButton1Click},
                   {"RadioButton2", "待租", &THouseManageFm::RadioButton2Click},
                   {"RadioButton3", "已租", &THouseManageFm::RadioButton3Click}};
    for (const auto &c : choices) {
        auto *radio = new QRadioButton(QString::fromUtf8(c.caption), view);
        radio->setObjectName(QLatin1String(c.name));
        const auto handler = c.handler;
        connectGuarded(radio, &QRadioButton::clicked, this, ctx.prompts, [this, handler] { (this->*handler)(); });
        radios->addWidget(radio);
    }
    top->addWidget(view);
    top->addStretch(1);

    using K = GridColumn::Kind;
    using F = GridColumn::Footer;
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setPrompts(&ctx.prompts);
    m_grid->setColumns({{"房号", "", 61, K::Plain, true, F::Count},
                        {"房租", "", 50, K::Currency, true, F::Sum},
                        {"房屋类型", "", 82},
                        {"电数", "", 55, K::Plain, true, F::Sum},
                        {"水数", "", 55, K::Plain, true, F::Sum},
                        {"楼层", "", 60},
                        {"朝向", "", 60},
                        {"配套设施", "", 108, K::Memo},
                        {"面积", "", 60},
                        {"备注", "", 81, K::Memo},
                        {"状态", "", 58}});
    // Houses are added and deleted through the window's own buttons only.
    m_grid->setDeleteEnabled(false);
    m_grid->setQuery(m_query);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);
    resize(900, 600);
}

void THouseManageFm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded(m_ctx.prompts, this, [this] { FormShow(); });
}

void THouseManageFm::FormShow()
{
    load(AllHouses);
}

void THouseManageFm::load(const QString &statement)
{
    m_query->close();
    m_query->setSql(statement);
    m_query->open();
}

void THouseManageFm::reopen()
{
    m_query->close();
    m_query->open();
}

bool THouseManageFm::hasCurrentRow() const
{
    return m_query->isActive() && !m_query->isEmpty() && !m_query->eof() && m_query->recNo() >= 0;
}

void THouseManageFm::Button1Click()
{
    openTaskWindow<THouseAddFm>(m_ctx.windows, m_ctx.prompts, this,
                                [this] { return new THouseAddFm(m_ctx, this); });
}

void THouseManageFm::Button2Click()
{
    if (!hasCurrentRow())
        return;
    openTaskWindow<THouseEditFm>(m_ctx.windows, m_ctx.prompts, this,
                                 [this] { return new THouseEditFm(m_ctx, this); },
                                 m_ctx.session.rightEdit, QStringLiteral("没有权限!"));
}

void THouseManageFm::Button3Click()
{
    if (!hasCurrentRow())
        return;
    const QString question = QStringLiteral("您是否要删除\" ") + m_query->text(u"房号") + u'"';
    if (m_ctx.prompts.question(this, question))
        m_query->remove();
}

void THouseManageFm::Button4Click()
{
    ExportToExcel(m_ctx.prompts, this, *m_grid, windowTitle());
}

void THouseManageFm::Button5Click()
{
    load(AllHouses);
}

void THouseManageFm::Button6Click()
{
    close();
}

void THouseManageFm::RadioButton1Click()
{
    load(AllHouses);
}

void THouseManageFm::RadioButton2Click()
{
    load(AllHouses + QStringLiteral(" where 状态=") + m_ctx.dialect().str(u"待租"));
}

void THouseManageFm::RadioButton3Click()
{
    load(AllHouses + QStringLiteral(" where 状态<>") + m_ctx.dialect().str(u"待租"));
}
