/*
 * Manages the 收费表 records: a search panel sits above a grid over one query, and that query's
 * current row drives the receipt, list, delete and collect buttons. FormShow resets the filters
 * and loads every record, newest payment first. 检索 rebuilds the select from the status, an
 * optional column match and an optional payment date range, and load swaps it into the same query
 * that the grid and the print calls read. Delete and collect refuse rows marked 已交费 and ask before
 * handing the row to the charge rules. On a database error the query is refreshed and the reason
 * is shown.
 */
#include "ShouFeiRsUt.h"
#include "FormWidgets.h"

#include "ChargeCollection.h"
#include "DataGrid.h"
#include "DbError.h"
#include "ExportToExcel.h"
#include "Money.h"
#include "Query.h"
#include "ReceiptTemplates.h"
#include "SearchPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString AllCharges = QStringLiteral("select * from 收费表 order by 交费日期 desc");
constexpr int GroupHeight = 89;

QDateEdit *disabledDatePicker(QWidget *parent, const char *name)
{
    auto *d = datePicker(parent, name);
    d->setEnabled(false); // until 交费日期 is ticked
    return d;
}

} // namespace

TShouFeiRsFm::TShouFeiRsFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("ShouFeiRsFm"), QStringLiteral("收费记录管理"), parent,
                 {.deleteOnClose = true, .maximizable = true}),
      m_query(new Query(ctx.connection, this))
{
    // The name matches the ADOQuery1 source that the charge list template binds its fields to.
    m_query->setObjectName(QStringLiteral("ADOQuery1"));

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setFixedHeight(GroupHeight);
    auto *rows = new QVBoxLayout(group);
    rows->setContentsMargins(10, 6, 10, 6);

    auto *choose = new QLabel(QStringLiteral("选择"), group);
    m_column = new QComboBox(group);
    m_column->setObjectName(QStringLiteral("ComboBox1"));
    // The combo is editable so a value can be typed. NoInsert keeps typed texts out of the item
    // list, which FormShow refills on each showing.
    m_column->setEditable(true);
    m_column->setInsertPolicy(QComboBox::NoInsert);
    m_column->setMinimumWidth(90);
    choose->setBuddy(m_column);
    m_value = new QLineEdit(group);
    m_value->setObjectName(QStringLiteral("Edit1"));
    m_value->setMinimumWidth(140);
    m_byDate = new QCheckBox(QStringLiteral("交费日期"), group);
    m_byDate->setObjectName(QStringLiteral("CheckBox1"));
    m_from = disabledDatePicker(group, "DateTimePicker1");
    auto *to = new QLabel(QStringLiteral("到"), group);
    m_to = disabledDatePicker(group, "DateTimePicker2");
    auto *statusLabel = new QLabel(QStringLiteral("状态"), group);
    m_status = new QComboBox(group);
    m_status->setObjectName(QStringLiteral("ComboBox2"));
    m_status->setEditable(true);
    m_status->setInsertPolicy(QComboBox::NoInsert);
    m_status->setMinimumWidth(80);
    statusLabel->setBuddy(m_status);
    // Ticking enables both pickers and unticking disables them; searchStatement reads them only
    // while the box is ticked.
    connect(m_byDate, &QCheckBox::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
    });

    auto *searchRow = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{choose, m_column, m_value, m_byDate, m_from,
                                                       to, m_to, statusLabel, m_status})
        searchRow->addWidget(w);
    searchRow->addStretch(1);
    auto *buttonRow = new QHBoxLayout;
    const auto buttons = makeButtons<QPushButton, TShouFeiRsFm>(
        group, buttonRow,
        {{"Button1", "检索", &TShouFeiRsFm::Button1Click},
         {"Button2", "打印收据", &TShouFeiRsFm::Button2Click},
         {"Button3", "打印", &TShouFeiRsFm::Button3Click},
         {"Button4", "删除", &TShouFeiRsFm::Button4Click},
         {"Button5", "转Excel", &TShouFeiRsFm::Button5Click},
         {"Button7", "交费", &TShouFeiRsFm::Button7Click},
         {"Button8", "导入Excel", &TShouFeiRsFm::Button8Click},
         {"Button6", "退出", &TShouFeiRsFm::Button6Click}});
    SearchPanel::sizeButtons(buttons);
    // Enter in the value box triggers the first button, 检索.
    SearchPanel::searchOnEnter(m_value, buttons.first());
    buttonRow->addStretch(1);
    rows->addLayout(searchRow);
    rows->addLayout(buttonRow);

    using K = GridColumn::Kind;
    using F = GridColumn::Footer;
    // Readings and the record number show as they are: their "masked" kind is an entry mask.
    m_grid = makeGrid(m_query, {{"id", "", 37, K::Plain, true, F::Count},
                                {"房号", "", 49},
                                {"交费日期", "", 78, K::Date},
                                {"承租人", "", 65},
                                {"项目", "", 50},
                                {"房屋类型", "", 75},
                                {"证件号", "", 369, K::Plain, false},
                                {"qDate", "起期", 80},
                                {"zDate", "止期", 80, K::Date},
                                {"合计", "", 66, K::Currency, true, F::Sum},
                                {"登记人", "", 73},
                                {"状态", "", 49},
                                {"上次电数", "", 76},
                                {"本次电数", "", 76},
                                {"电费", "", 49, K::Currency, true, F::Sum},
                                {"房租", "", 49, K::Currency, true, F::Sum},
                                {"押金", "", 49, K::Currency, true, F::Sum},
                                {"水费", "", 49, K::Currency, true, F::Sum},
                                {"网费", "", 150, K::Currency, false},
                                {"其他费", "", 62, K::Currency, true, F::Sum},
                                {"备注", "", 34, K::Memo},
                                {"上次水数", "", 76, K::Plain, false},
                                {"本次水数", "", 76, K::Plain, false},
                                {"证件号码", "", 80},
                                {"供暖费", "", 70},
                                {"卫生费", "", 70}});

    SearchPanel::stackAbove(this, group, m_grid);
    resize(989, 685);
}

void TShouFeiRsFm::FormShow()
{
    // Each showing resets the filters: column 房号, an empty value, the date filter off with the
    // last 30 days preset, and status 已交费. It then loads all records, whatever these filters say.
    m_column->clear();
    m_column->addItems(
        {QStringLiteral("房号"), QStringLiteral("承租人"), QStringLiteral("证件号")});
    m_column->setCurrentText(QStringLiteral("房号"));
    m_value->clear();
    m_byDate->setChecked(false);
    const QDate today = QDate::currentDate();
    m_from->setDate(today.addDays(-30));
    m_to->setDate(today);
    m_status->clear();
    m_status->addItems({QStringLiteral("已交费"), QStringLiteral("未交")});
    m_status->setCurrentText(QStringLiteral("已交费"));
    load(AllCharges);
}

// The grid and the print calls read this one query, so a new statement changes what both of them
// see.
void TShouFeiRsFm::load(const QString &statement)
{
    m_query->close();
    m_query->setSql(statement);
    m_query->open();
}

// Reruns whichever statement is current, either the unfiltered list or the last search.
void TShouFeiRsFm::reload()
{
    load(m_query->sql());
}

bool TShouFeiRsFm::hasCurrent() const
{
    // There is a current row only when the query is open, not empty and positioned on a row;
    // delete and collect return silently when there is none.
    return m_query->isActive() && !m_query->isEmpty() && m_query->recNo() >= 0;
}

QString TShouFeiRsFm::searchStatement() const
{
    const Dialect &d = m_ctx.dialect();
    // The status condition is always present, so even with no value and no dates, a search returns
    // only rows with the chosen status.
    QString condition = QStringLiteral(" 状态=") + d.str(m_status->currentText());
    const QString value = m_value->text().trimmed();
    // A typed text that is no column of 收费表 stops here with its own message.
    if (!value.isEmpty()) {
        QString equals = d.equals(u"收费表", m_column->currentText(), value);
        // The column's canonical name holds no '=': the first one separates it from the value.
        equals.replace(equals.indexOf(u'='), 1, QStringLiteral(" = "));
        condition += QStringLiteral(" and ") + equals;
    }
    // The range includes both ends: from 30 days ago to today, rows paid on either of those days
    // are kept.
    if (m_byDate->isChecked())
        condition += QStringLiteral(" and 交费日期>=") + d.date(m_from->date()) +
                     QStringLiteral(" and 交费日期<=") + d.date(m_to->date());
    return QStringLiteral("select * from 收费表 where ") + condition +
           QStringLiteral(" order by 交费日期 desc");
}

void TShouFeiRsFm::Button1Click()
{
    load(searchStatement());
}

void TShouFeiRsFm::Button2Click()
{
    printChargeReceipt(m_ctx, this, *m_query);
}

void TShouFeiRsFm::Button3Click()
{
    printChargeList(m_ctx, this, *m_query);
}

void TShouFeiRsFm::Button4Click()
{
    if (!hasCurrent())
        return;
    // Rows marked 已交费 stop here; only rows with another status get as far as the question.
    if (m_query->text(u"状态") == u"已交费") {
        m_ctx.prompts.message(this, QStringLiteral("已经交费的记录不能删除,"));
        return;
    }
    const QString question = QStringLiteral("确定要删除这条未交的收费记录吗? 房号: ") +
                             m_query->text(u"房号") + QStringLiteral("  项目: ") +
                             m_query->text(u"项目") + QStringLiteral("  合计: ") +
                             m_query->text(u"合计");
    if (!m_ctx.prompts.question(this, question))
        return;
    try {
        // The current user is passed to the charge rules along with the row. On a DbError the
        // query is refreshed, so the grid shows the stored rows again before the reason is shown.
        Rules::deleteCharge(m_ctx.connection, *m_query, m_ctx.session.curUser);
    } catch (const DbError &e) {
        m_query->refresh();
        m_ctx.prompts.message(
            this, withReason(QStringLiteral("删除没有完成,数据没有改变。"), e, "charge delete"));
        return;
    }
    m_ctx.prompts.message(this, QStringLiteral("删除完毕!"));
}

void TShouFeiRsFm::Button5Click()
{
    // Exports every column, from index 0 to the last, under the window title.
    ExportToExcel(m_ctx.prompts, this, *m_query, 0, m_query->columnCount() - 1, windowTitle());
}

void TShouFeiRsFm::Button6Click()
{
    close();
}

void TShouFeiRsFm::Button7Click()
{
    if (!hasCurrent())
        return;
    if (m_query->text(u"状态") == u"已交费") {
        m_ctx.prompts.message(this, QStringLiteral("已交费的不能再收,只能收未交的!"));
        return;
    }
    const QVariant total = m_query->value(u"合计");
    // When 合计 is missing, the question shows an empty amount instead of failing.
    const QString amount = total.isValid() ? total.value<Money>().toString() : QString();
    const QString question = QStringLiteral("请确认收费金额 \" ") + amount +
                             QStringLiteral(" , 房号: ") + m_query->text(u"房号");
    if (!m_ctx.prompts.question(this, question))
        return;
    // The id is read before the call, because the refresh below can leave the query on a different
    // row.
    const qint64 id = m_query->value(u"id").toLongLong();
    Rules::CollectOutcome outcome;
    try {
        outcome = Rules::collectCharge(m_ctx.connection, id, m_ctx.session.curUser);
    } catch (const DbError &e) {
        m_query->refresh();
        m_ctx.prompts.message(
            this, withReason(QStringLiteral("收费没有完成,数据没有改变。"), e, "collect"));
        return;
    }
    // The refresh also runs on success, before the outcome check, so a NotUnpaid result still
    // shows the stored state with the row selected again.
    m_query->refresh();
    // The collected row may have moved (its payment date is new): the list stays on it.
    for (int row = 0; row < m_query->rowCount(); ++row) {
        // This is a linear scan by id. If the row is no longer in the result, the position stays
        // wherever the refresh left it.
        if (m_query->value(row, m_query->columnIndex(u"id")).toLongLong() == id) {
            m_query->moveTo(row);
            break;
        }
    }
    if (outcome == Rules::CollectOutcome::NotUnpaid) {
        m_ctx.prompts.message(this, Rules::notUnpaidMessage());
        return;
    }
    m_ctx.prompts.message(this, QStringLiteral("完成!"));
}

void TShouFeiRsFm::Button8Click()
{
    // Importing needs the Excel right; without it a message is shown and nothing opens.
    if (!m_ctx.session.rightExcel) {
        m_ctx.prompts.message(this, QStringLiteral("没有权限@!"));
        return;
    }
    // The import opener is optional; when none is set, the button does nothing.
    if (m_openImport)
        m_openImport(this);
}
