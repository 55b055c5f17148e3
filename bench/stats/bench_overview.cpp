// Opens the overview on 100,000 charges and 5,000 tenancies (with their houses, and 1,000 free
// ones) unless counts are given, and prints the time of its figures (the rule) and of the whole
// window with its charts beside the same aggregate statements run through plain QSqlQuery in the
// same run. The best of five runs each. SQLite, and PostgreSQL when QUENLOR_TEST_PG names a server.
//
//   bench_overview [charges] [tenancies]

#include "Connection.h"
#include "Dates.h"
#include "Overview.h"
#include "OverviewUt.h"
#include "Schema.h"
#include "TestContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Kinds are used as i % 4, so house types repeat every four houses; Items are used as i % 7 across
// the charges.
const char *Kinds[] = {"单间", "一室一厅", "两室一厅", "三室一厅"};
const char *Items[] = {"房租", "水电费", "供暖费", "卫生费", "停车费", "网费", "其他"};

// Shorthand for Schema::engineIdentifier on a UTF-8 literal, used to spell each table and column
// for the connection's engine in rawQueries.
QString id(const char *name, Engine engine)
{
    return Schema::engineIdentifier(QString::fromUtf8(name), engine);
}

// Rows in batches of one multi-row insert each, so filling takes seconds on the server too.
void insertRows(Connection &c, const QString &table, const QStringList &columns, int rows,
                const std::function<QVariantList(int)> &row)
{
    const Engine e = c.engine();
    QStringList names;
    for (const QString &col : columns)
        names << Schema::engineIdentifier(col, e);
    // One placeholder group per row, e.g. four columns give "(?,?,?,?)"; the statement repeats it
    // n times and values holds n times columns.size() entries in row order, so row() must return
    // exactly one value per column.
    const QString marks = u'(' + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
    constexpr int Batch = 500;
    // All batches share one transaction, committed only after the last batch.
    Transaction tx(c);
    for (int start = 0; start < rows; start += Batch) {
        // The last batch takes the remainder: 1,200 rows go in as 500, 500 and 200.
        const int n = std::min(Batch, rows - start);
        QVariantList values;
        for (int i = start; i < start + n; ++i)
            values += row(i);
        c.runNative(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                        .arg(Schema::engineIdentifier(table, e), names.join(u','),
                             QStringList(n, marks).join(u',')),
                    values);
    }
    tx.commit();
}

void fill(Connection &c, int charges, int tenancies, const QDate &today)
{
    // A fixed seed gives every run the same dates, totals and paid states; the tenancy and charge
    // lambdas draw from this one generator, so the order of the two fills matters.
    QRandomGenerator random(42);
    // The 1,000 houses past the tenancies are the free ones: house i below tenancies gets a tenant
    // name as its state, the rest 待租.
    const int houses = tenancies + 1000;
    const auto houseNo = [](int i) {
        // Six digits, zero-padded, e.g. 42 gives "H000042", so the same text joins 房屋表, 出租表 and
        // 收费表.
        return QStringLiteral("H%1").arg(i, 6, 10, QLatin1Char('0'));
    };
    insertRows(c, "房屋表", {"房号", "房屋类型", "状态", "房租"}, houses, [&](int i) {
        return QVariantList{
            houseNo(i), QString::fromUtf8(Kinds[i % 4]),
            i < tenancies ? QStringLiteral("租客%1").arg(i) : QStringLiteral("待租"), 900};
    });
    insertRows(c, "出租表", {"房号", "房屋类型", "承租人", "房租", "zDate"}, tenancies, [&](int i) {
        return QVariantList{houseNo(i), QString::fromUtf8(Kinds[i % 4]),
                            QStringLiteral("租客%1").arg(i), 900,
                            Dates::dateText(today.addDays(random.bounded(-60, 60)))};
    });
    insertRows(
        c, "收费表", {"房号", "项目", "合计", "状态", "交费日期", "登记人"}, charges, [&](int i) {
            // About one charge in ten is unpaid, when bounded(10) returns 0.
            const bool paid = random.bounded(10) != 0;
            // bounded(100000, 300000) draws cents, so totals run from 1000.00 to 2999.99, e.g.
            // 123456 gives "1234.56".
            const QString total = QString::number(random.bounded(100000, 300000) / 100.0, 'f', 2);
            // i % tenancies puts every charge on a let house, never on a free one.
            return QVariantList{houseNo(i % tenancies),
                                QString::fromUtf8(Items[i % 7]),
                                total,
                                paid ? QStringLiteral("已交费") : QStringLiteral("未交"),
                                Dates::dateText(today.addDays(-random.bounded(540))),
                                QStringLiteral("qq")};
        });
}

// The same aggregates written out as plain statements with their values in the text.
void rawQueries(Connection &c, const QDate &today, int remindDays)
{
    const Engine e = c.engine();
    const bool lite = e == Engine::SQLite;
    const QString houses = id("房屋表", e), kind = id("房屋类型", e), state = id("状态", e),
                  tenancies = id("出租表", e), until = id("zDate", e), charges = id("收费表", e),
                  total = id("合计", e), item = id("项目", e), paidOn = id("交费日期", e);
    // On SQLite each total is summed as integer ten-thousandths, e.g. "1234.56" becomes 12345600,
    // so the sum gathers no floating-point error; other engines sum the column as it is.
    const QString sum = lite ? QStringLiteral("SUM(CAST(ROUND(%1*10000) AS INTEGER))").arg(total)
                             : QStringLiteral("SUM(%1)").arg(total);
    // Dates go into the statement text as quoted literals, not as bound values.
    const auto quoted = [](const QDate &d) { return u'\'' + Dates::dateText(d) + u'\''; };
    // The income window runs from the first day eleven months back up to, not including, the first
    // of next month: twelve calendar months with the current one.
    const QDate first(today.year(), today.month(), 1);
    // Houses let and free per type; tenancies ending by today plus remindDays, split into overdue
    // and due; unpaid charges with their count and sum; paid income per day and item over the
    // twelve months.
    const QStringList statements{
        QStringLiteral("SELECT %1, SUM(CASE WHEN %2='待租' THEN 0 ELSE 1 END), SUM(CASE WHEN "
                       "%2='待租' THEN 1 ELSE 0 END) FROM %3 WHERE %2 IS NOT NULL GROUP BY %1")
            .arg(kind, state, houses),
        QStringLiteral("SELECT SUM(CASE WHEN %1<%2 THEN 1 ELSE 0 END), SUM(CASE WHEN %1<%2 THEN 0 "
                       "ELSE 1 END) FROM %3 WHERE %1<=%4")
            .arg(until, quoted(today), tenancies, quoted(today.addDays(remindDays))),
        QStringLiteral("SELECT COUNT(*), %1 FROM %2 WHERE %3 IS NULL OR %3<>'已交费'")
            .arg(sum, charges, state),
        QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5='已交费' AND %1>=%6 AND %1<%7 GROUP BY "
                       "%1, %2")
            .arg(paidOn, item, sum, charges, state, quoted(first.addMonths(-11)),
                 quoted(first.addMonths(1)))};
    for (const QString &sql : statements) {
        QSqlQuery q(c.database());
        // Forward-only, and each result is read to its end, so the timing includes fetching every
        // row.
        q.setForwardOnly(true);
        if (!q.exec(sql))
            qFatal("raw statement failed: %s", qPrintable(sql));
        while (q.next()) {
        }
    }
}

double best(int runs, const std::function<void()> &f)
{
    // Starts far above any real time, so the first run always sets it.
    double fastest = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        fastest = std::min(fastest, double(t.nsecsElapsed()) / 1e6);
    }
    return fastest;
}

void run(Engine engine, int charges, int tenancies)
{
    TestContext t(engine, engine == Engine::SQLite ? QStringLiteral("a") : QStringLiteral("s"));
    // remindDays 3 matches the 3 passed to rawQueries and overviewFigures below, so the window,
    // the rule and the raw statements all use the same reminder window.
    t.session.remindDays = 3;
    Connection &c = *t.connection;
    const QDate today = QDate::currentDate();
    QElapsedTimer filling;
    filling.start();
    fill(c, charges, tenancies, today);
    // Fresh planner statistics after the bulk fill, so PostgreSQL plans the statements for the
    // filled tables.
    if (engine == Engine::PostgreSQL)
        c.runNative(QStringLiteral("ANALYZE"));
    std::printf("\n%s: %d charges, %d tenancies, %d houses (filled in %.1f s)\n",
                qPrintable(TestDatabase::engineName(engine)), charges, tenancies, tenancies + 1000,
                double(filling.elapsed()) / 1000);

    // A first run of each, untimed, so every one is measured with the same warm caches.
    rawQueries(c, today, 3);
    // figures keeps the last result for the printout.
    Rules::OverviewFigures figures = Rules::overviewFigures(c, today, 3);
    const double raw = best(5, [&] { rawQueries(c, today, 3); });
    const double rule = best(5, [&] { figures = Rules::overviewFigures(c, today, 3); });
    const double window = best(5, [&] {
        auto *w = new TOverviewFm(t.ctx);
        w->show();
        w->grab(); // laid out and painted, charts included
        w->close();
        // Lets events queued by showing and closing run inside the timed run.
        QApplication::processEvents();
    });
    std::printf("%-40s %8.1f ms\n", "raw aggregate statements (QSqlQuery)", raw);
    std::printf("%-40s %8.1f ms   x%.2f of raw\n", "overview figures (rule, one snapshot)", rule,
                raw > 0 ? rule / raw : 0.0);
    // The window is held to 500 ms; the line says whether this run met it.
    std::printf("%-40s %8.1f ms   goal < 500 ms: %s\n", "overview window opened and painted",
                window, window < 500 ? "met" : "MISSED");
    std::printf("figures: let %d free %d, due %d overdue %d, unpaid %d (%s), this month %s, last "
                "month %s\n",
                figures.housesLet, figures.housesFree, figures.rentDueSoon, figures.rentOverdue,
                figures.unpaidCharges, qPrintable(figures.unpaidSum.toString()),
                qPrintable(figures.incomeThisMonth.toString()),
                qPrintable(figures.incomeLastMonth.toString()));
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display the offscreen platform lets QApplication start and the window be grabbed
    // headless; a QT_QPA_PLATFORM already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Counts are at least 1, and a non-numeric argument gives 0 and so 1; a tenancy count of at
    // least 1 also keeps i % tenancies in fill from dividing by zero.
    const int charges = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    const int tenancies = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5000;
    // Each engine gets its own context and its own fill.
    for (Engine engine : TestDatabase::engines())
        run(engine, charges, tenancies);
    return 0;
}
