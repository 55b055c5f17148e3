/*
 * Searches the 退款表 refunds by one column and an optional date range, shows them in a grid with a
 * row count and an amount total, and exports the grid. Button1Click reads the boxes and decides
 * which condition and range to use. run() then rebuilds the query's SQL, remembers both parts in
 * m_condition and m_range, and reopens the query. The query is given its SQL in the constructor
 * but is only opened by FormShow or by a search.
 */
#include "RefundSearchUt.h"
#include "FormWidgets.h"

#include "DataGrid.h"
#include "DbError.h"
#include "ExportToExcel.h"
#include "Query.h"
#include "SearchPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Table = QStringLiteral("退款表");
const QString AllRefunds = QStringLiteral("select * from 退款表");
// The top panel keeps this fixed height, so the grid takes all remaining space.
constexpr int PanelHeight = 121;

// Both range pickers start at today and stay disabled until CheckBox1 is ticked (see
// CheckBox1Click).
QDateEdit *rangePicker(const char *name, QWidget *parent)
{
    auto *picker = datePicker(parent, name);
    picker->setDate(QDate::currentDate());
    picker->setEnabled(false); // until the date range is ticked
    return picker;
}

} // namespace

TRefundSearchFm::TRefundSearchFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("RefundSearchFm"), QStringLiteral("退费记录"), parent,
                 {.deleteOnClose = true, .maximizable = true}),
      m_query(new Query(ctx.connection, this))
{
    m_query->setObjectName(QStringLiteral("ADOQuery1"));
    m_query->setSql(AllRefunds);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(PanelHeight);

    auto *conditionLabel = new QLabel(QStringLiteral("条件"), panel);
    m_column = new QComboBox(panel);
    m_column->setObjectName(QStringLiteral("ComboBox1"));
    m_column->setEditable(true);
    // The combo is editable but typed text is never added to the list. currentText() can therefore
    // be any text, which is why Button1Click handles a match that is neither 等于 nor 包含.
    m_column->setInsertPolicy(QComboBox::NoInsert);
    m_column->addItems({QStringLiteral("项目"), QStringLiteral("房号"), QStringLiteral("姓名"),
                        QStringLiteral("证件号码"), QStringLiteral("备注"),
                        QStringLiteral("登记人")});
    m_column->setMinimumWidth(110);
    conditionLabel->setBuddy(m_column);
    m_match = new QComboBox(panel);
    m_match->setObjectName(QStringLiteral("ComboBox2"));
    m_match->setEditable(true);
    m_match->setInsertPolicy(QComboBox::NoInsert);
    m_match->addItems({QStringLiteral("等于"), QStringLiteral("包含")});
    m_match->setMinimumWidth(80);
    m_value = new QLineEdit(panel);
    m_value->setObjectName(QStringLiteral("Edit1"));
    m_value->setMinimumWidth(160);

    m_dated = new QCheckBox(QStringLiteral("日期从"), panel);
    m_dated->setObjectName(QStringLiteral("CheckBox1"));
    m_from = rangePicker("DateTimePicker1", panel);
    auto *toLabel = new QLabel(QStringLiteral("到"), panel);
    m_to = rangePicker("DateTimePicker2", panel);
    toLabel->setBuddy(m_to);
    // The handler runs inside connectGuarded, which is given the prompts.
    connectGuarded(m_dated, &QCheckBox::toggled, this, ctx.prompts, [this] { CheckBox1Click(); });

    auto *conditionRow = new QHBoxLayout;
    conditionRow->addWidget(conditionLabel);
    conditionRow->addWidget(m_column);
    conditionRow->addWidget(m_match);
    conditionRow->addWidget(m_value);
    conditionRow->addStretch(1);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(m_dated);
    dateRow->addWidget(m_from);
    dateRow->addWidget(toLabel);
    dateRow->addWidget(m_to);
    dateRow->addStretch(1);
    auto *buttonRow = new QHBoxLayout;
    const auto buttons = makeButtons<QPushButton, TRefundSearchFm>(
        panel, buttonRow,
        {{"Button1", "查询", &TRefundSearchFm::Button1Click},
         {"Button2", "导出Excel", &TRefundSearchFm::Button2Click},
         {"Button3", "退出", &TRefundSearchFm::Button3Click}});
    SearchPanel::sizeButtons(buttons);
    buttonRow->addStretch(1);

    auto *top = new QVBoxLayout(panel);
    top->setContentsMargins(12, 8, 12, 8);
    top->setSpacing(6);
    top->addLayout(conditionRow);
    top->addLayout(dateRow);
    top->addLayout(buttonRow);

    using K = GridColumn::Kind;
    using F = GridColumn::Footer;
    // The id column footer counts the rows and the 金额 footer sums them, so both follow whatever
    // search is current.
    m_grid = makeGrid(m_query, {{"id", "", 31, K::Plain, true, F::Count},
                                {"项目", "", 81},
                                {"房号", "", 72},
                                {"证件号码", "", 158},
                                {"姓名", "", 83},
                                {"金额", "", 69, K::Currency, true, F::Sum},
                                {"日期", "", 79, K::Date},
                                {"登记人", "", 65},
                                {"备注", "", 118, K::Memo}});
    // The list deletes a refund row itself; a deposit it lowered stays as it is.
    m_grid->setDeleteEnabled(true);

    SearchPanel::stackAbove(this, panel, m_grid);
    resize(900, 600);
}

// The query is not reopened when it is already active, so showing the window again keeps the last
// search's rows.
void TRefundSearchFm::FormShow()
{
    // Every refund is listed until the first search.
    if (!m_query->isActive())
        m_query->open();
}

// The pickers are enabled only while the box is ticked. Button1Click reads the tick, not the
// pickers' enabled state.
void TRefundSearchFm::CheckBox1Click()
{
    const bool on = m_dated->isChecked();
    m_from->setEnabled(on);
    m_to->setEnabled(on);
}

void TRefundSearchFm::Button1Click()
{
    const QString column = m_column->currentText();
    const QString match = m_match->currentText();
    const QString value = m_value->text();
    const Dialect &d = m_ctx.dialect();

    const bool dated = m_dated->isChecked();
    // For example, with both dates ticked the range reads 日期>=A and 日期<=B, where A and B are the
    // dates as the dialect writes them. The bounds are inclusive. With no tick the range is empty,
    // which means any date.
    const QString range = dated ? QStringLiteral("日期>=") + d.date(m_from->date()) +
                                      QStringLiteral(" and 日期<=") + d.date(m_to->date())
                                : QString();
    // Dates without a value: every refund within them, whatever the other boxes say.
    if (dated && value.isEmpty()) {
        // An empty condition lists every refund, so this also replaces the remembered condition
        // with none.
        run(QString(), range);
        return;
    }
    // The condition is composed before the list is touched: a column 退款表 lacks is refused
    // with its message and the list stays as it was.
    if (match == u"等于")
        run(d.equals(Table, column, value), range);
    else if (match == u"包含")
        run(d.contains(Table, column, value), range);
    else if (dated)
        run(m_condition, range); // the last search's condition within the dates now chosen
    else
        run(m_condition, m_range); // the last search again, its dates included
}

// The SQL is built in one of three shapes. With condition C and range R it reads "select * from
// 退款表 where C and R". With C alone the range part is left out. With R alone it reads "… where R".
// With neither, it selects all refunds.
void TRefundSearchFm::run(const QString &condition, const QString &range)
{
    m_query->close();
    // Both parts are stored before the open. The next repeated search therefore uses them whether
    // or not this open succeeds.
    m_condition = condition;
    m_range = range;
    if (condition.isEmpty()) {
        m_query->setSql(range.isEmpty() ? AllRefunds
                                        : AllRefunds + QStringLiteral(" where ") + range);
    } else {
        m_query->setSql(AllRefunds + QStringLiteral(" where ") + condition);
        if (!range.isEmpty())
            m_query->addLine(QStringLiteral(" and ") + range);
    }
    try {
        m_query->open();
    } catch (const DbError &e) {
        m_ctx.prompts.message(
            this, withReason(QStringLiteral("查询失败,请检查查询条件!"), e, "refund search"),
            QString(), Prompts::Icon::Warning);
    }
}

void TRefundSearchFm::Button2Click()
{
    // Exports the grid as it stands, meaning the rows of the current search, under the window's
    // title.
    ExportToExcel(m_ctx.prompts, this, *m_grid, windowTitle());
}

void TRefundSearchFm::Button3Click()
{
    // The window was built with deleteOnClose, so closing it also frees it.
    close();
}
