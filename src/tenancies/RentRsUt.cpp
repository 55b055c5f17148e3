/*
 * The main tenancy browser: one query over 出租表 feeds a grid with footers, and a panel above it
 * offers a search, a list of tenancies due for renewal, and actions on the current row. Every
 * change of list goes through load. 交费 passes the current 房号 to the fee window. 详细信息 opens the
 * edit dialog on this same query, so its edits land on the browser's row. 删除 checks the right,
 * asks for confirmation and runs Rules::checkOut, then refreshes the list whether or not the
 * check-out succeeded.
 */
#include "RentRsUt.h"

#include "DataGrid.h"
#include "DbError.h"
#include "ExportToExcel.h"
#include "JiaoFeiUt.h"
#include "Query.h"
#include "RentDue.h"
#include "RentRsEditUt.h"
#include "SearchPanel.h"
#include "Tenancy.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The statement FormShow loads: every tenancy.
const QString AllTenancies = QStringLiteral("select * from 出租表 ");
constexpr int PanelHeight = 113;

// Hands the house over to the fee collection window, which looks its tenancy up when shown.
void collectFees(AppContext &ctx, QWidget *parent, const QString &houseNo)
{
    // A fee window that is already open gets the house number first. The factory given to
    // openTaskWindow sets the number on a newly made window as well. houseNo is captured by value,
    // so the factory does not depend on this call's argument.
    if (TJiaoFeiFm *open = ctx.windows.find<TJiaoFeiFm>())
        open->setPassedHouseNo(houseNo);
    openTaskWindow<TJiaoFeiFm>(ctx.windows, ctx.prompts, parent, [&ctx, parent, houseNo] {
        auto *w = new TJiaoFeiFm(ctx, parent);
        w->setPassedHouseNo(houseNo);
        return w;
    });
}

} // namespace

// The window deletes itself on close and can be maximised.
TRentRsFm::TRentRsFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("RentRsFm"), QStringLiteral("出租管理"), parent,
                 {.deleteOnClose = true, .maximizable = true}),
      m_query(new Query(ctx.connection, this))
{
    m_query->setObjectName(QStringLiteral("ADOQuery1"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(PanelHeight);
    auto *top = new QGridLayout(panel);
    top->setContentsMargins(10, 8, 10, 8);
    auto *caption = new QLabel(QStringLiteral("检索条件"), panel);
    caption->setObjectName(QStringLiteral("Label1"));
    m_column = new QComboBox(panel);
    m_column->setObjectName(QStringLiteral("ComboBox1"));
    // The column can be typed as well as picked; Button1Click's check covers a name that is not a
    // column.
    m_column->setEditable(true);
    m_column->setInsertPolicy(QComboBox::NoInsert);
    m_column->setMinimumWidth(110);
    m_text = new QLineEdit(panel);
    m_text->setObjectName(QStringLiteral("Edit1"));
    m_text->setMinimumWidth(160);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(caption);
    searchRow->addWidget(m_column);
    searchRow->addWidget(m_text);
    searchRow->addStretch(1);
    auto *buttonRow = new QHBoxLayout;
    const auto buttons = makeButtons<QPushButton, TRentRsFm>(
        panel, buttonRow,
        {{"Button1", "检索", &TRentRsFm::Button1Click},
         {"Button2", "已经到期该续租的记录", &TRentRsFm::Button2Click},
         {"Button3", "交费", &TRentRsFm::Button3Click},
         {"Button4", "详细信息", &TRentRsFm::Button4Click},
         {"Button5", "转Excel", &TRentRsFm::Button5Click},
         {"Button6", "删除", &TRentRsFm::Button6Click},
         {"Button7", "退出", &TRentRsFm::Button7Click}});
    for (QPushButton *b : buttons) {
        b->setAutoDefault(false);
        b->setMinimumHeight(30);
    }
    // Enter in the search text runs 检索, the first button.
    SearchPanel::searchOnEnter(m_text, buttons.first());
    buttonRow->addStretch(1);
    top->addLayout(searchRow, 0, 0);
    top->addLayout(buttonRow, 1, 0);

    using K = GridColumn::Kind;
    using F = GridColumn::Footer;
    // Footers: a row count under 房号, and sums under the money, meter and area columns.
    m_grid = makeGrid(m_query, {{"房号", "", 60, K::Plain, true, F::Count},
                                {"房租", "", 60, K::Currency, true, F::Sum},
                                {"承租人", "", 65},
                                {"性别", "", 60},
                                {"电话", "", 60, K::Memo},
                                {"电数", "", 52, K::Plain, true, F::Sum},
                                {"水数", "", 52, K::Plain, true, F::Sum},
                                {"面积", "", 50, K::Plain, true, F::Sum},
                                {"房屋类型", "", 85},
                                {"付费类型", "", 85},
                                {"押金", "", 50, K::Currency, true, F::Sum},
                                {"qDate", "起期", 85, K::Date},
                                {"zDate", "止期", 85, K::Date},
                                {"负责人", "", 65},
                                {"合同结束日期", "", 110, K::Date},
                                {"最新交费日期", "", 105, K::Date}});

    SearchPanel::stackAbove(this, panel, m_grid);
    resize(1000, 600);
}

void TRentRsFm::FormShow()
{
    // Clearing before adding keeps a repeated showing from duplicating the three choices.
    m_column->clear();
    m_column->addItems(
        {QStringLiteral("房号"), QStringLiteral("承租人"), QStringLiteral("负责人")});
    m_column->setCurrentText(QStringLiteral("房号"));
    m_text->clear();
    m_text->setFocus();
    load(AllTenancies);
}

void TRentRsFm::load(const QString &statement)
{
    // Closing first lets the new statement replace the open result.
    m_query->close();
    m_query->setSql(statement);
    m_query->open();
}

void TRentRsFm::Button1Click()
{
    // Both the column and the untrimmed text must be non-empty.
    if (m_column->currentText().isEmpty() || m_text->text().isEmpty()) {
        m_ctx.prompts.message(this, QStringLiteral("请输入检索条件!"));
        return;
    }
    // A typed text that is no column of 出租表 stops here with its own message.
    load(QStringLiteral("select * from 出租表 where ") +
         m_ctx.dialect().equals(u"出租表", m_column->currentText(), m_text->text().trimmed()));
}

void TRentRsFm::Button2Click()
{
    // The same bound the reminder window's rent list uses, so both show the same tenancies.
    const QDate due = Rules::rentDueBy(QDate::currentDate(), m_ctx.session.remindDays);
    load(QStringLiteral("select * from 出租表 where  zDate<=") + m_ctx.dialect().date(due));
}

void TRentRsFm::Button3Click()
{
    // With no rows there is no house number to pass on.
    if (m_query->isEmpty())
        return;
    collectFees(m_ctx, this, m_query->text(u"房号"));
}

void TRentRsFm::Button4Click()
{
    // Needs an open query with a current row.
    if (!m_query->isActive() || m_query->recNo() < 0)
        return;
    // The dialog gets this query by reference, so it edits the row shown here.
    openTaskWindow<TRentRsEditFm>(m_ctx.windows, m_ctx.prompts, this,
                                  [this] { return new TRentRsEditFm(m_ctx, *m_query, this); });
}

void TRentRsFm::Button5Click()
{
    ExportToExcel(m_ctx.prompts, this, *m_grid, windowTitle());
}

void TRentRsFm::Button6Click()
{
    if (m_query->isEmpty() || m_query->recNo() < 0)
        return;
    if (!m_ctx.session.rightDelRent) {
        m_ctx.prompts.message(this, QStringLiteral("您没有删除出租记录的权限!@"));
        return;
    }
    // Both values are read before checkOut, while the row is still current.
    const QString houseNo = m_query->text(u"房号");
    const QString tenant = m_query->text(u"承租人");
    const QString question = QStringLiteral("您确定要为 (\"  承租人:") + tenant +
                             QStringLiteral("  房号:") + houseNo + QStringLiteral("\") 退租吗?");
    if (!m_ctx.prompts.question(this, question))
        return;
    try {
        // Works on the query's current row, the one the question named.
        Rules::checkOut(m_ctx.connection, *m_query, m_ctx.session.curUser);
    } catch (const DbError &e) {
        // Nothing was changed; the list shows the stored rows again.
        m_query->refresh();
        m_ctx.prompts.message(
            this, withReason(QStringLiteral("退租没有完成,数据没有改变。"), e, "check-out"));
        return;
    }
    // Reloads so the list shows the stored rows after the check-out.
    m_query->refresh();
    m_ctx.prompts.message(this, QStringLiteral("退租完毕!"));
}

void TRentRsFm::Button7Click()
{
    close();
}
