/*
 * Builds the reminder window: two grids, each fed by its own query over 出租表, one for rent falling
 * due and one for contracts ending soon. The constructor only lays out widgets. The statements are
 * built and opened in FormActivate, which FormShow calls, so every showing reloads both lists
 * against the current date and refreshes both counts. Each print button hands its grid the same
 * title that heads the list on screen.
 */
#include "RemindUt.h"

#include "DataGrid.h"
#include "Dates.h"
#include "Query.h"
#include "RentDue.h"

#include <QDate>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Used both as the on-screen heading and as the print title, so the two always match.
const QString RentTitle = QStringLiteral("应收租金到期提醒");
const QString ContractTitle = QStringLiteral("合同到期提醒");
// Contract end dates up to this many days after today are listed; the bound comes from
// Dates::addDays.
constexpr int ContractDays = 35;

// Builds one heading row: the bold title at left, the count label after a fixed 24-pixel gap, and
// the print button pushed to the right by the stretch. The layout reparents count and print into
// the row. titleName becomes the heading's object name.
QWidget *headingLine(QWidget *parent, const QString &title, QLabel *count, QPushButton *print,
                     const QString &titleName)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    // Zero margins, so the row adds no inset of its own around its widgets.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(title, line);
    heading->setObjectName(titleName);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addSpacing(24);
    layout->addWidget(count);
    layout->addStretch(1);
    layout->addWidget(print);
    return line;
}

} // namespace

// Both queries are children of the window and run on the context's shared connection.
TRemindFm::TRemindFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("RemindFm"), QStringLiteral("提醒"), parent),
      m_query1(new Query(ctx.connection, this)), m_query2(new Query(ctx.connection, this))
{
    m_query1->setObjectName(QStringLiteral("ADOQuery1"));
    m_query2->setObjectName(QStringLiteral("ADOQuery2"));

    m_count1 = new QLabel(QStringLiteral("总数: "), this);
    m_count1->setObjectName(QStringLiteral("Label3"));
    m_count2 = new QLabel(QStringLiteral("总数: "), this);
    m_count2->setObjectName(QStringLiteral("Label4"));
    // The buttons are picked out below by their position in this list.
    const QList<QPushButton *> buttons =
        makeButtons<QPushButton, TRemindFm>(this, nullptr,
                                            {{"Button1", "打印", &TRemindFm::Button1Click},
                                             {"Button2", "打印", &TRemindFm::Button2Click},
                                             {"Button3", "确定", &TRemindFm::Button3Click}});
    QPushButton *print1 = buttons[0];
    QPushButton *print2 = buttons[1];
    QPushButton *ok = buttons[2];
    // Enter runs 确定, which closes the window. The print buttons are not auto-default, so focusing
    // one does not make it take Enter.
    ok->setDefault(true);
    print1->setAutoDefault(false);
    print2->setAutoDefault(false);

    using K = GridColumn::Kind;
    // The zDate column is shown with the heading 止期.
    m_grid1 = makeGrid(m_query1, {{"zDate", "止期", 100, K::Date},
                                  {"承租人", "", 100},
                                  {"负责人", "", 100},
                                  {"房号", "", 100},
                                  {"电话", "", 100, K::Memo},
                                  {"房租", "", 64, K::Currency}});
    m_grid2 = makeGrid(m_query2,
                       {{"合同结束日期", "", 90, K::Date},
                        {"承租人", "", 100},
                        {"负责人", "", 100},
                        {"电话", "", 100, K::Memo},
                        {"房号", "", 60},
                        {"zDate", "止期", 80, K::Date},
                        {"房租", "", 64, K::Currency}},
                       QStringLiteral("DBGrid2"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headingLine(this, RentTitle, m_count1, print1, QStringLiteral("Label1")));
    layout->addWidget(m_grid1, 1);
    layout->addWidget(headingLine(this, ContractTitle, m_count2, print2, QStringLiteral("Label2")));
    layout->addWidget(m_grid2, 1);
    auto *okLine = new QHBoxLayout;
    okLine->addStretch(1);
    okLine->addWidget(ok);
    okLine->addStretch(1);
    layout->addLayout(okLine);
    // Centres the window on the primary screen's available area; the null check covers the case
    // where no screen is reported.
    resize(720, 560);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TRemindFm::FormActivate()
{
    const Dialect &d = m_ctx.dialect();
    const QDate today = QDate::currentDate();
    // Rent list: rows whose zDate is on or before the date Rules::rentDueBy derives from today and
    // the session's remindDays. The dialect formats the date literal.
    m_query1->setSql(QStringLiteral("select * from 出租表 where (zDate<=") +
                     d.date(Rules::rentDueBy(today, m_ctx.session.remindDays)) + u')');
    m_query1->open();
    // Contract list: rows whose 合同结束日期 is on or before today plus ContractDays.
    m_query2->setSql(QStringLiteral("select * from 出租表 where (合同结束日期<=") +
                     d.date(Dates::addDays(today, ContractDays)) + u')');
    m_query2->open();
    // The counts are read after both opens, so they reflect the rows just loaded.
    m_count1->setText(QStringLiteral("总数: ") + QString::number(m_query1->rowCount()));
    m_count2->setText(QStringLiteral("总数: ") + QString::number(m_query2->rowCount()));
}

void TRemindFm::Button1Click()
{
    m_grid1->print(m_ctx.prompts, this, RentTitle);
}

void TRemindFm::Button2Click()
{
    m_grid2->print(m_ctx.prompts, this, ContractTitle);
}

void TRemindFm::Button3Click()
{
    close();
}
