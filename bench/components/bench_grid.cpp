// Loads, sorts and filters charge-like rows (100,000 unless a count is given) through the data
// grid and prints each time beside a raw baseline measured in the same run: a plain query into
// memory, a std::sort of the same keys, a plain loop over the same values. The resident growth
// of the result set with the grid attached is printed beside that of the plain rows held as one
// QVariant per cell. Runs on SQLite, and on PostgreSQL too when QUENLOR_TEST_PG names a server.
//
//   bench_grid [rows]

#include "Connection.h"
#include "DataGrid.h"
#include "Money.h"
#include "Query.h"
#include "Schema.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#if defined(Q_OS_LINUX)
#include <QFile>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#elif defined(Q_OS_WIN)
#include <psapi.h>
#include <windows.h>
#endif

namespace {

// Column positions, in the order columns() lists them. click, setFilter, filterValues and
// footerText address columns by these numbers, so both lists must stay in the same order.
enum
{
    Room,
    Tenant,
    Item,
    PaidOn,
    Total,
    State,
    Meter,
    Note
};

// Has one entry per enum position. 房号 carries a Count footer, and 合计 and 本次电数 carry Sum footers;
// the 合计 sum is what footerText(Total) reads after filtering.
QList<GridColumn> columns()
{
    using K = GridColumn::Kind;
    using F = GridColumn::Footer;
    return {{"房号", "房号", 70, K::Plain, true, F::Count},
            {"承租人", "承租人", 80},
            {"项目", "项目", 60},
            {"交费日期", "交费日期", 90, K::Date},
            {"合计", "合计", 90, K::Currency, true, F::Sum},
            {"状态", "状态", 60},
            {"本次电数", "本次电数", 80, K::Plain, true, F::Sum},
            {"备注", "备注", 150, K::Memo}};
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Runs once and returns the milliseconds it took.
double timed(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return ms(t.nsecsElapsed());
}

// Runs two passes of the event loop. Work queued during the first pass, such as a repaint
// requested by a relayout, is done in the second, so a timed step includes the painting it causes.
void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

// Resident bytes of the process, -1 where unknown. Freed memory is handed back first, so an
// earlier run's leftovers do not hide what is measured.
qint64 residentBytes()
{
#if defined(Q_OS_LINUX)
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the count of resident pages: "5000 2048 …" with 4096-byte pages
    // gives 2048 × 4096 = 8,388,608 bytes.
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
#elif defined(Q_OS_WIN)
    PROCESS_MEMORY_COUNTERS counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    // On Windows the working-set size stands in for the resident size.
    return qint64(counters.WorkingSetSize);
#else
    return -1;
#endif
}

// Reset at the start of each run, and raised by line() only for steps that pass gridStep as true.
double slowest = 0; // the slowest grid step of a run

// Prints a step's time. The baseline and the ratio are printed beside it only when a baseline is
// named and positive; for example, 30 ms against 10 ms prints x3.00. Open and refresh lines pass
// false, so they stay out of the slowest-step figure.
void line(const char *what, double grid, const char *baselineName = nullptr, double baseline = 0,
          bool gridStep = true)
{
    if (gridStep)
        slowest = std::max(slowest, grid);
    if (baselineName && baseline > 0)
        std::printf("%-44s %9.1f ms   %-34s %9.1f ms   x%.2f\n", what, grid, baselineName, baseline,
                    grid / baseline);
    else
        std::printf("%-44s %9.1f ms\n", what, grid);
}

// Sizes print in MiB (1,048,576 bytes). A negative own size, or a baseline of zero or less, prints
// the unknown line instead of a ratio.
void memoryLine(const char *what, qint64 ours, const char *baselineName, qint64 baseline)
{
    if (ours < 0 || baseline <= 0) {
        std::printf("%-44s (resident size unknown on this system)\n", what);
        return;
    }
    std::printf("%-44s %9.1f MB   %-34s %9.1f MB   x%.2f\n", what, double(ours) / 1048576,
                baselineName, double(baseline) / 1048576, double(ours) / double(baseline));
}

// Inserts random but repeatable rows. The generator has a fixed seed, so every engine given the
// same count gets the same rows.
void fill(Connection &c, int rows)
{
    const Engine engine = c.engine();
    const auto id = [&](const char *name) {
        return Schema::engineIdentifier(QString::fromUtf8(name), engine);
    };
    const QStringList surnames{"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴", "徐",
                               "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "高", "郑", "梁",
                               "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹", "彭", "曾", "肖",
                               "田", "董", "潘", "袁", "蔡", "蒋", "余", "于", "杜"};
    const QStringList given{"伟", "芳", "娜",   "敏",   "静", "丽", "强", "磊",   "军",
                            "洋", "勇", "艳",   "杰",   "涛", "明", "超", "秀英", "霞",
                            "平", "刚", "桂英", "建华", "文", "华", "红", "玉兰"};
    const QStringList items{"房租", "电费", "水费", "供暖费", "卫生费", "停车费"};
    QRandomGenerator rng(20240308);
    QSqlDatabase db = c.database();
    // All inserts share one transaction, so the fill does not commit row by row.
    db.transaction();
    QSqlQuery q(db);
    // The first arg() fills %1 to %8. %9 is then the lowest marker left, so the second arg() puts
    // the 备注 identifier there.
    q.prepare(QStringLiteral("INSERT INTO %1(%2,%3,%4,%5,%6,%7,%8,%9) VALUES (?,?,?,?,?,?,?,?)")
                  .arg(id("收费表"), id("房号"), id("承租人"), id("项目"), id("交费日期"),
                       id("合计"), id("状态"), id("本次电数"))
                  .arg(id("备注")));
    const QDate start(2020, 1, 1);
    for (int i = 0; i < rows; ++i) {
        // Builds a room such as 3-1507: a number from 1 to 20, a dash, a number from 1 to 30, then
        // a number from 1 to 20 padded to two digits.
        q.bindValue(0, QStringLiteral("%1-%2%3")
                           .arg(rng.bounded(1, 21))
                           .arg(rng.bounded(1, 31))
                           .arg(rng.bounded(1, 21), 2, 10, QLatin1Char('0')));
        q.bindValue(1, surnames[rng.bounded(int(surnames.size()))] +
                           given[rng.bounded(int(given.size()))]);
        q.bindValue(2, items[rng.bounded(int(items.size()))]);
        // About one date in 20 is NULL, bound as a null QString variant. The rest are ISO text
        // within 2000 days of 2020-01-01.
        q.bindValue(3, rng.bounded(20) == 0
                           ? QVariant(QMetaType::fromType<QString>())
                           : QVariant(start.addDays(rng.bounded(2000)).toString(Qt::ISODate)));
        // Amounts are whole multiples of 100 Money units, from 100 to 49,999,900 units, bound as
        // Money's own text.
        q.bindValue(4, Money::fromUnits(qint64(rng.bounded(1, 500000)) * 100).toString());
        // About one row in three is 未交费, the value both the grid filter and the raw filter keep.
        // About one row in ten gets a two-line note for the memo column.
        q.bindValue(5, rng.bounded(3) == 0 ? QStringLiteral("未交费") : QStringLiteral("已交费"));
        q.bindValue(6, qlonglong(rng.bounded(100000)));
        q.bindValue(7, rng.bounded(10) == 0 ? QStringLiteral("备注 %1\n第二行").arg(i) : QString());
        if (!q.exec())
            qFatal("insert failed: %s", qPrintable(q.lastError().text()));
    }
    db.commit();
}

void run(Engine engine, int rows)
{
    slowest = 0;
    TestDatabase db(engine);
    Connection c;
    c.open(db.connectionString());
    std::printf("\n%s: filling %d rows...\n", qPrintable(TestDatabase::engineName(engine)), rows);
    fill(c, rows);

    // Baselines: the same rows into memory with a plain query, and the same keys sorted raw.
    QSqlRecord record;
    const auto rawRead = [&](std::vector<QVector<QVariant>> &into) {
        QSqlQuery q(c.database());
        // Forward-only, so the driver need not keep earlier rows for moving back, and the vector
        // holds the only copy.
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM %1")
                   .arg(Schema::engineIdentifier(QStringLiteral("收费表"), engine)));
        // Kept so the column positions can be looked up by name after reading.
        record = q.record();
        const int n = record.count();
        while (q.next()) {
            QVector<QVariant> r(n);
            for (int i = 0; i < n; ++i)
                r[i] = q.value(i);
            into.push_back(std::move(r));
        }
    };
    // The machine may be busy with other work (a shared machine's neighbours): each figure and
    // its baseline are taken in turns, and each side's fastest of five counts.
    constexpr int Rounds = 5;
    // Each call builds, opens and drops its own Query on the same SQL. Only the open is timed, and
    // each call starts with no rows of its own held.
    const auto freshOpen = [&] {
        Query fresh(c);
        fresh.setSql(QStringLiteral("select * from 收费表"));
        return timed([&] { fresh.open(); }); // its rows are let go outside the timing
    };
    double rawLoad = 1e30;
    double open = 1e30;
    // The store's own share of a refresh: reading the rows again and letting the old ones go.
    double bareRefresh = 1e30;
    double openBesideRefresh = 1e30;
    {
        // bare is opened once before the rounds, so each refresh replaces rows it already holds,
        // with no grid attached.
        Query bare(c);
        bare.setSql(QStringLiteral("select * from 收费表"));
        bare.open();
        // Each round takes the raw read, a fresh open, a refresh and another fresh open in turn.
        // Every figure keeps its minimum, and the 1e30 starting values make the first round always
        // set it.
        for (int round = 0; round < Rounds; ++round) {
            {
                // Let go before the open, as the open's rows are before the next read: each
                // side starts on the memory the other gave back.
                std::vector<QVector<QVariant>> dropped;
                rawLoad = std::min(rawLoad, timed([&] { rawRead(dropped); }));
            }
            open = std::min(open, freshOpen());
            bareRefresh = std::min(bareRefresh, timed([&] { bare.refresh(); }));
            openBesideRefresh = std::min(openBesideRefresh, freshOpen());
        }
    }
    // raw stays alive until run returns, so its rows are already resident when the grid's growth
    // is measured and do not count in that figure.
    std::vector<QVector<QVariant>> raw;
    const qint64 residentBeforeRaw = residentBytes();
    rawRead(raw);
    const qint64 rawResident = residentBytes() - residentBeforeRaw;
    std::vector<qint64> amounts;
    std::vector<QString> names;
    std::vector<qint64> days;
    std::vector<QString> states;
    const int amountAt = record.indexOf(QStringLiteral("合计"));
    const int nameAt = record.indexOf(QStringLiteral("承租人"));
    const int dayAt = record.indexOf(QStringLiteral("交费日期"));
    const int stateAt = record.indexOf(QStringLiteral("状态"));
    for (const QVector<QVariant> &r : raw) {
        // Turns amounts into Money units so they can be sorted as plain integers. A value that
        // Money::fromDouble rejects falls back to a default Money.
        amounts.push_back(Money::fromDouble(r[amountAt].toDouble()).value_or(Money()).units());
        names.push_back(r[nameAt].toString());
        // A NULL date becomes day 0, below every real Julian day, so those rows sort first.
        days.push_back(r[dayAt].isNull()
                           ? 0
                           : QDate::fromString(r[dayAt].toString(), Qt::ISODate).toJulianDay());
        states.push_back(r[stateAt].toString());
    }
    const double rawSortMoney = timed([&] { std::sort(amounts.begin(), amounts.end()); });
    // Compares names under a Chinese locale, matching the pinyin sorts the grid lines report.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    const double rawSortText = timed([&] {
        std::sort(names.begin(), names.end(),
                  [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    });
    const double rawSortDate = timed([&] { std::sort(days.begin(), days.end()); });
    std::vector<int> kept;
    // kept collects the positions of 未交费 rows, and its size is printed as the filter count.
    const double rawFilter = timed([&] {
        for (int i = 0; i < int(states.size()); ++i) {
            if (states[i] == u"未交费")
                kept.push_back(i);
        }
    });

    // The grid, as a browser window uses it.
    const qint64 residentBeforeOpen = residentBytes();
    Query query(c);
    query.setSql(QStringLiteral("select * from 收费表"));
    query.open();
    DataGrid grid;
    grid.setColumns(columns());
    grid.resize(1000, 600);
    // Times setQuery, show and the first paint, which settle lets run.
    const double attach = timed([&] {
        grid.setQuery(&query);
        grid.show();
        settle();
    });
    const qint64 ourResident = residentBytes() - residentBeforeOpen;
    QHeaderView *header = grid.view()->horizontalHeader();
    // A click on a column already sorted ascending asks for descending; any other click asks for
    // ascending. The second click on Total and on Tenant therefore sorts descending.
    auto click = [&](int column) {
        return timed([&] {
            header->setSortIndicator(column,
                                     header->sortIndicatorSection() == column &&
                                             header->sortIndicatorOrder() == Qt::AscendingOrder
                                         ? Qt::DescendingOrder
                                         : Qt::AscendingOrder);
            settle();
        });
    };
    const double sortMoney = click(Total);
    const double sortMoneyDesc = click(Total);
    const double sortText = click(Tenant);
    const double sortTextAgain = click(Tenant);
    const double sortDate = click(PaidOn);
    const double sortRoom = click(Room);
    const double filter = timed([&] {
        grid.setFilter(State, {QStringLiteral("未交费")});
        settle();
    });
    QStringList tenants;
    // The distinct tenants are taken while the 状态 filter is on, and their count is printed in the
    // heading.
    const double values = timed([&] { tenants = grid.filterValues(Tenant); });
    const double filter2 = timed([&] {
        // The second filter is added on top of the first, so listedRowCount counts rows that pass
        // both.
        grid.setFilter(Item, {QStringLiteral("房租"), QStringLiteral("电费")});
        settle();
    });
    const QString sum = grid.footerText(Total); // computed by the filter's repaint
    const int listed = grid.listedRowCount();
    const double clear = timed([&] {
        grid.clearFilters();
        settle();
    });
    // Moves the Query's cursor over every row with the grid attached, then lets pending events
    // run.
    const double walk = timed([&] {
        for (query.first(); !query.eof(); query.next()) {
        }
        settle();
    });
    // Refresh is timed with the 未交费 filter on and the sort left on 房号 by the last click.
    grid.setFilter(State, {QStringLiteral("未交费")});
    double refresh = 1e30;
    double openBesideGrid = 1e30;
    for (int round = 0; round < Rounds; ++round) {
        refresh = std::min(refresh, timed([&] {
                               query.refresh();
                               settle();
                           }));
        // A fresh open is taken in the same round as each refresh, so both meet the same machine
        // state.
        openBesideGrid = std::min(openBesideGrid, freshOpen());
    }

    std::printf("\n%d rows (%s, %d kept by the 未交费 filter, %lld distinct tenants)\n\n", rows,
                qPrintable(TestDatabase::engineName(engine)), int(kept.size()),
                qlonglong(tenants.size()));
    line("Query::open (store layer, best of 5)", open, "plain QSqlQuery into memory, best of 5",
         rawLoad, false);
    line("grid attach + first paint", attach);
    line("sort 合计 ascending (click + repaint)", sortMoney, "std::sort qint64 units",
         rawSortMoney);
    line("sort 合计 descending", sortMoneyDesc, "std::sort qint64 units", rawSortMoney);
    line("sort 承租人 pinyin, first time", sortText, "std::sort QString, QCollator", rawSortText);
    line("sort 承租人 pinyin, keys kept", sortTextAgain, "std::sort QString, QCollator",
         rawSortText);
    line("sort 交费日期", sortDate, "std::sort julian days", rawSortDate);
    line("sort 房号 (text, numeric collation)", sortRoom);
    line("filter 状态 = 未交费", filter, "loop comparing QString", rawFilter);
    line("distinct values of 承租人 (filter list)", values);
    line("second filter 项目 in (房租, 电费)", filter2);
    line("clear all filters", clear);
    line("first/next over every row, grid attached", walk);
    line("Query::refresh, no grid, best of 5", bareRefresh, "Query::open (fresh, best of 5)",
         openBesideRefresh, false);
    line("refresh, sort and filter on, best of 5", refresh, "Query::open (fresh, best of 5)",
         openBesideGrid, false);
    memoryLine("resident growth: result set + grid", ourResident,
               "plain rows, one QVariant per cell", rawResident);
    std::printf("slowest grid step (open and refresh aside): %.1f ms\n", slowest);
    std::printf("\nlisted after two filters: %d, sum 合计 %s\n", listed, qPrintable(sum));
}

} // namespace

int main(int argc, char **argv)
{
    // When no display variable is set, the offscreen platform is chosen so the grid can be shown
    // without a screen. A QT_QPA_PLATFORM that is already set is left as given.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An argument that is not a number gives 0 rows.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    for (Engine engine : TestDatabase::engines())
        run(engine, rows);
    return 0;
}
