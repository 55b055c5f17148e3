/*
 * Builds the operation-log window: a filter panel above a grid bound to one Query on the shared
 * connection. Button1Click checks the dates, refreshes both drop-downs from the distinct values in
 * 日志, builds the select with the static statement() and reopens the query. FormShow runs that
 * search when the query is not yet active. Printing and export work on whatever rows the grid
 * currently shows.
 */
#include "OpLogUt.h"
#include "FormWidgets.h"
#include "SearchPanel.h"

#include "DataGrid.h"
#include "Dialect.h"
#include "ExportToExcel.h"
#include "Query.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("操作日志");
const QString All = QStringLiteral("全部");
constexpr int DefaultDays = 30;

// Calls the two-argument datePicker overload, which takes the parent first, then sets the starting
// date.
QDateEdit *datePicker(const char *name, const QDate &date, QWidget *parent)
{
    auto *picker = datePicker(parent, name);
    picker->setDate(date);
    return picker;
}

// Each drop-down starts with only 全部 at index 0; fillChoices adds the logged values after it.
QComboBox *choiceBox(const char *name, QWidget *parent)
{
    auto *box = named<QComboBox>(parent, name);
    box->addItem(All);
    box->setMinimumWidth(140);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

} // namespace

TOpLogFm::TOpLogFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("OpLogFm"), Title, parent,
                 {.deleteOnClose = true, .maximizable = true}),
      m_query(new Query(ctx.connection, this))
{
    m_query->setObjectName(QStringLiteral("ADOQuery1"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));

    const QDate today = QDate::currentDate();
    auto *fromLabel = new QLabel(QStringLiteral("日期从"), panel);
    // The range starts 29 days before today, so together with today it covers 30 days counting
    // both ends.
    m_from = datePicker("DateTimePicker1", today.addDays(1 - DefaultDays), panel);
    fromLabel->setBuddy(m_from);
    auto *toLabel = new QLabel(QStringLiteral("到"), panel);
    m_to = datePicker("DateTimePicker2", today, panel);
    toLabel->setBuddy(m_to);
    auto *eventLabel = new QLabel(QStringLiteral("事件"), panel);
    m_event = choiceBox("ComboBox1", panel);
    eventLabel->setBuddy(m_event);
    auto *userLabel = new QLabel(QStringLiteral("管理员"), panel);
    m_user = choiceBox("ComboBox2", panel);
    userLabel->setBuddy(m_user);

    auto *filterRow = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{fromLabel, m_from, toLabel, m_to, eventLabel,
                                                       m_event, userLabel, m_user})
        filterRow->addWidget(w);
    filterRow->addStretch(1);
    auto *buttonRow = new QHBoxLayout;
    const auto buttons =
        makeButtons<QPushButton, TOpLogFm>(panel, buttonRow,
                                           {{"Button1", "查询", &TOpLogFm::Button1Click},
                                            {"Button2", "打印", &TOpLogFm::Button2Click},
                                            {"Button3", "导出Excel", &TOpLogFm::Button3Click},
                                            {"Button4", "退出", &TOpLogFm::Button4Click}});
    SearchPanel::sizeButtons(buttons);
    buttonRow->addStretch(1);

    auto *top = new QVBoxLayout(panel);
    top->setContentsMargins(12, 8, 12, 8);
    top->setSpacing(6);
    top->addLayout(filterRow);
    top->addLayout(buttonRow);

    using K = GridColumn::Kind;
    using F = GridColumn::Footer;
    // The 日期 column takes the Count footer kind, and 备注 takes the Memo kind.
    m_grid = makeGrid(m_query, {{"日期", "", 150, K::Plain, true, F::Count},
                                {"事件", "", 110},
                                {"管理员", "", 90},
                                {"备注", "", 420, K::Memo}});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);
    resize(900, 600);
}

// Example: with from and to on the same day, the condition is 日期 >= that day and 日期 < the next
// day, which covers the whole day. Event and user each add one equality condition, built by
// d.equals, only when they are non-empty.
QString TOpLogFm::statement(const Dialect &d, const QDate &from, const QDate &to,
                            const QString &event, const QString &user)
{
    // The end day counts whole: up to its midnight, whatever the time of day was written.
    QString sql = QStringLiteral("select * from 日志 where 日期>=") + d.date(from) +
                  QStringLiteral(" and 日期<") + d.date(to.addDays(1));
    if (!event.isEmpty())
        sql += QStringLiteral(" and ") + d.equals(u"日志", QStringLiteral("事件"), event);
    if (!user.isEmpty())
        sql += QStringLiteral(" and ") + d.equals(u"日志", QStringLiteral("管理员"), user);
    return sql + QStringLiteral(" order by 日期 desc");
}

void TOpLogFm::FormShow()
{
    // The search runs only while the query is inactive, so a later showing keeps the rows and
    // filters the operator left.
    if (!m_query->isActive())
        Button1Click();
}

void TOpLogFm::fillChoices(QComboBox *box, const QString &column)
{
    // Index 0 is 全部, which keeps nothing; a real choice is remembered by its text.
    const QString kept = box->currentIndex() > 0 ? box->currentText() : QString();
    Query values(m_ctx.connection);
    values.setSql(QStringLiteral("select distinct ") + column + QStringLiteral(" from 日志"));
    values.open();
    QStringList texts;
    for (values.first(); !values.eof(); values.next()) {
        const QString text = values.text(column);
        // Empty values are left out, since an empty choice would act like 全部 in statement().
        if (!text.isEmpty())
            texts.append(text);
    }
    texts.sort();
    box->clear();
    box->addItem(All);
    box->addItems(texts);
    const int at = kept.isEmpty() ? -1 : box->findText(kept, Qt::MatchExactly);
    // The kept choice is restored only when it is found after 全部. A value no longer present in 日志
    // falls back to index 0, which is 全部.
    box->setCurrentIndex(at > 0 ? at : 0);
}

QString TOpLogFm::chosen(const QComboBox *box) const
{
    return box->currentIndex() > 0 ? box->currentText() : QString();
}

void TOpLogFm::Button1Click()
{
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    // When the start is later than the end, the operator is warned and no query runs.
    if (from > to) {
        m_ctx.prompts.message(this, QStringLiteral("开始日期不能晚于结束日期!"), QString(),
                              Prompts::Icon::Warning);
        return;
    }
    // New events and operators may have come since the last search; the list follows what the
    // boxes show afterwards.
    fillChoices(m_event, QStringLiteral("事件"));
    fillChoices(m_user, QStringLiteral("管理员"));
    // The query is closed before its SQL changes, then opened again with the new select.
    m_query->close();
    m_query->setSql(statement(m_ctx.dialect(), from, to, chosen(m_event), chosen(m_user)));
    m_query->open();
}

void TOpLogFm::Button2Click()
{
    // Printing and export take the rows as the grid shows them, with the window title as their
    // title.
    m_grid->print(m_ctx.prompts, this, Title);
}

void TOpLogFm::Button3Click()
{
    ExportToExcel(m_ctx.prompts, this, *m_grid, Title);
}

void TOpLogFm::Button4Click()
{
    close();
}
