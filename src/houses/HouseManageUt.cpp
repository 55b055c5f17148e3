/*
 * Builds the house register: a panel of action buttons and a 查看 group of radio buttons above a
 * grid over one query on 房屋表. Each view choice replaces the statement through load, while reopen
 * keeps the current statement, so a refresh from the add window leaves the filter in place. 修改 and
 * 删除 act only when there is a current row, and 修改 also needs session.rightEdit.
 */
#include "HouseManageUt.h"

#include "DataGrid.h"
#include "ExportToExcel.h"
#include "HouseAddUt.h"
#include "HouseEditUt.h"
#include "Query.h"
#include "SearchPanel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The base statement; 待租 and 已租 append a where clause to it.
const QString AllHouses = QStringLiteral("select * from 房屋表");
constexpr int PanelHeight = 89;

} // namespace

THouseManageFm::THouseManageFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("HouseManageFm"), QStringLiteral("房屋信息管理"), parent,
                 {.maximizable = true}),
      m_query(new Query(ctx.connection, this))
{
    m_query->setObjectName(QStringLiteral("ADOQuery1"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(PanelHeight);
    auto *top = new QHBoxLayout(panel);
    top->setContentsMargins(8, 6, 8, 6);

    const QList<QPushButton *> buttons = makeButtons<QPushButton, THouseManageFm>(
        panel, top,
        {{"Button1", "添加", &THouseManageFm::Button1Click},
         {"Button2", "修改", &THouseManageFm::Button2Click},
         {"Button3", "删除", &THouseManageFm::Button3Click},
         {"Button4", "Excel", &THouseManageFm::Button4Click},
         {"Button5", "显示全部", &THouseManageFm::Button5Click},
         {"Button6", "退出", &THouseManageFm::Button6Click}});
    for (QPushButton *button : buttons) {
        button->setMinimumSize(80, 32);
        button->setAutoDefault(false);
    }
    top->addSpacing(24);

    auto *view = new QGroupBox(QStringLiteral("查看"), panel);
    view->setObjectName(QStringLiteral("GroupBox1"));
    auto *radios = new QHBoxLayout(view);
    makeButtons<QRadioButton, THouseManageFm>(
        view, radios,
        {{"RadioButton1", "全部", &THouseManageFm::RadioButton1Click},
         {"RadioButton2", "待租", &THouseManageFm::RadioButton2Click},
         {"RadioButton3", "已租", &THouseManageFm::RadioButton3Click}});
    top->addWidget(view);
    top->addStretch(1);

    using K = GridColumn::Kind;
    using F = GridColumn::Footer;
    // Houses are added and deleted through the window's own buttons only.
    m_grid = makeGrid(m_query, {{"房号", "", 61, K::Plain, true, F::Count},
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

    // Stacks the button panel above the grid.
    SearchPanel::stackAbove(this, panel, m_grid);
    resize(900, 600);
}

void THouseManageFm::FormShow()
{
    load(AllHouses);
}

// The query is closed before its statement is replaced, then opened on the new one.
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

// A current row needs an active, non-empty query that is not past its last row and has a
// non-negative record number.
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
    // When rightEdit is false, the window is not opened and 没有权限! is shown instead.
    openTaskWindow<THouseEditFm>(
        m_ctx.windows, m_ctx.prompts, this, [this] { return new THouseEditFm(m_ctx, this); },
        m_ctx.session.rightEdit, QStringLiteral("没有权限!"));
}

void THouseManageFm::Button3Click()
{
    if (!hasCurrentRow())
        return;
    // The question names the house number, and the current row is removed only after the user
    // agrees.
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
    // Unlike 全部, this also clears the grid's value filters before loading every house.
    m_grid->clearFilters();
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
    // 已租 is any state other than 待租, such as a tenant's name. A null 状态 matches neither this
    // clause nor 待租's, so it appears only under 全部.
    load(AllHouses + QStringLiteral(" where 状态<>") + m_ctx.dialect().str(u"待租"));
}
