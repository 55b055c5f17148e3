// A fee collection save (tenancy moved on + charge recorded, one transaction) through the payment
// rule, against the same two statements run raw in one transaction, on one SQLite file.
//
//   bench_jiaofei [saves]        (default 1000)
//
// The two runs alternate save by save on two tenancies of the same database, so both meet the
// same file, cache and table sizes. The raw run prepares its statements each time, as the rule
// does; the ratio is the cost of the rule's checks, its row choice and the transaction guard.

#include "Connection.h"
#include "Dates.h"
#include "Payment.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Returns the middle value of a sorted copy, or the mean of the two middle values when the count
// is even: {4, 1, 3, 2} sorts to 1 2 3 4 and gives (2 + 3) / 2 = 2.5. Every call gets at least one
// value, because saves is raised to at least 1.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Starts a tenancy paid up to 2024-01-31 with both meters at 0. These are the values the first
// save's row guard expects, and each later save expects what the save before it wrote.
void addTenancy(Connection &c, const QString &houseNo)
{
    c.runNative(QStringLiteral("INSERT INTO \"出租表\" (\"房号\", \"承租人\", \"房屋类型\", "
                               "\"房租\", \"电数\", \"水数\", "
                               "\"zDate\") VALUES (?, '张三', '单间', 800, 0, 0, '2024-01-31')"),
                {houseNo});
}

// Ends the run with exit code 1 on any failed raw statement, so a broken baseline never produces a
// timing.
void check(bool ok, QSqlQuery &q)
{
    if (!ok) {
        std::fprintf(stderr, "raw statement failed: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for a non-number, and std::max raises that to 1.
    const int saves = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    TestDatabase db(Engine::SQLite);
    std::unique_ptr<Connection> c = db.connect(QStringLiteral("a"));
    // The rule side saves on 101 and the raw side on 102, so neither side's guard ever sees the
    // other side's writes.
    addTenancy(*c, QStringLiteral("101"));
    addTenancy(*c, QStringLiteral("102"));
    QSqlDatabase raw = c->database();
    const QDate base(2024, 1, 31);

    std::vector<double> rule, bare;
    rule.reserve(saves);
    bare.reserve(saves);
    QElapsedTimer timer;
    // Each save covers one day. Save 0 reads the tenancy as paid until 2024-01-31 with meters 0
    // and 0, and moves it to 2024-02-01 with meters 10 and 1. Save 1 then starts from 2024-02-01,
    // 10 and 1.
    for (int i = 0; i < saves; ++i) {
        const QDate paidUntil = base.addDays(i);
        const QDate to = base.addDays(i + 1);

        Rules::PayRequest r;
        r.houseNo = QStringLiteral("101");
        r.readPaidUntil = paidUntil;
        r.readPower = i * 10;
        r.readWater = i;
        r.from = paidUntil.addDays(1);
        r.to = to;
        r.paidOn = to;
        r.powerReading = QString::number((i + 1) * 10);
        r.waterReading = QString::number(i + 1);
        r.item = QStringLiteral("房租");
        r.kind = QStringLiteral("单间");
        r.tenant = QStringLiteral("张三");
        r.previousPower = QString::number(i * 10);
        r.waterCharge = QStringLiteral("3.5");
        r.powerCharge = QStringLiteral("5.2");
        r.rent = QStringLiteral("800");
        r.other = QStringLiteral("0");
        r.total = QStringLiteral("808.7");
        r.operatorName = QStringLiteral("qq");
        // Only the rule call is timed; filling in the request is not.
        timer.start();
        if (!Rules::pay(*c, r)) {
            std::fprintf(stderr, "the rule did not move the tenancy on\n");
            return 1;
        }
        rule.push_back(timer.nsecsElapsed() / 1000.0);

        // The raw timing covers the begin, both prepares, the binds, both executions and the
        // commit, because the rule also prepares on every save.
        timer.start();
        raw.transaction();
        QSqlQuery u(raw);
        // The WHERE repeats the values that were read, as a guard: the row changes only while its
        // paid-until date and both meter readings still match them.
        check(u.prepare(QStringLiteral(
                  "UPDATE \"出租表\" SET \"qDate\" = ?, \"zDate\" = ?, \"最新交费日期\" = ?, "
                  "\"电数\" = ?, \"水数\" = ? "
                  "WHERE \"房号\" = ? AND \"zDate\" = ? AND \"电数\" = ? AND \"水数\" = ?")),
              u);
        for (const QVariant &v : QVariantList{
                 Dates::dateText(paidUntil.addDays(1)), Dates::dateText(to), Dates::dateText(to),
                 qlonglong((i + 1) * 10), qlonglong(i + 1), QStringLiteral("102"),
                 Dates::dateText(paidUntil), qlonglong(i * 10), qlonglong(i)})
            u.addBindValue(v);
        // Exactly one changed row is required. A zero means the guard did not match, for instance
        // if Dates::dateText(base) did not give the same text as the seeded '2024-01-31'.
        check(u.exec() && u.numRowsAffected() == 1, u);
        QSqlQuery ins(raw);
        check(ins.prepare(QStringLiteral("INSERT INTO \"收费表\" (\"房号\", \"项目\", "
                                         "\"房屋类型\", \"承租人\", \"qDate\", \"zDate\", "
                                         "\"交费日期\", \"上次电数\", \"本次电数\", \"水费\", "
                                         "\"电费\", \"房租\", \"其他费\", \"合计\", "
                                         "\"备注\", \"登记人\", \"状态\") VALUES (?, ?, ?, ?, ?, "
                                         "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
              ins);
        for (const QVariant &v :
             QVariantList{QStringLiteral("102"), QStringLiteral("房租"), QStringLiteral("单间"),
                          QStringLiteral("张三"), Dates::dateText(paidUntil.addDays(1)),
                          Dates::dateText(to), Dates::dateText(to), qlonglong(i * 10),
                          qlonglong((i + 1) * 10), QStringLiteral("3.5"), QStringLiteral("5.2"),
                          QStringLiteral("800"), QStringLiteral("0"), QStringLiteral("808.7"),
                          QString(), QStringLiteral("qq"), QStringLiteral("已交费")})
            ins.addBindValue(v);
        check(ins.exec(), ins);
        u.finish();
        ins.finish();
        raw.commit();
        bare.push_back(timer.nsecsElapsed() / 1000.0);
    }
    // Each save adds one charge row on each side, so 2 × saves rows means every save recorded its
    // charge. This count assumes 收费表 held no rows before the loop.
    if (TestDatabase::rowCount(*c, QStringLiteral("select * from 收费表")) != 2 * saves) {
        std::fprintf(stderr, "not every save recorded its charge\n");
        return 1;
    }
    const double ours = median(rule), base0 = median(bare);
    std::printf("fee collection save, SQLite, %d saves each\n", saves);
    std::printf("  payment rule (median):          %8.1f us\n", ours);
    std::printf("  two raw statements, one tx:     %8.1f us\n", base0);
    // A figure above 1 means the rule costs more than the bare statements; for example, medians of
    // 150 us and 100 us print 1.50.
    std::printf("  ratio:                          %8.2f x  (goal within 2x)\n", ours / base0);
    return 0;
}
