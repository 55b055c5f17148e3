// Rent-out and check-out on SQLite (1,000 of each unless a count is given): the median time
// of one action through the rules, beside the same action's raw statements in one transaction,
// measured in the same run on the same database, alternating house by house.
//
//   bench_tenancy [actions]

#include "Connection.h"
#include "Query.h"
#include "Tenancy.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes a copy, so sorting leaves the caller's vector alone; for an even size it takes the upper
// middle, e.g. the third smallest of four; empty gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// E.g. ('H', 7) gives "H00007"; H houses go through the rules and R houses through the raw
// statements, with the same numbers.
QString house(char prefix, int i)
{
    return QStringLiteral("%1%2").arg(QLatin1Char(prefix)).arg(i, 5, 10, QLatin1Char('0'));
}

// The same fixed values rawLet binds, so both paths write the same tenancy.
Rules::LetRequest request(const QString &houseNo)
{
    Rules::LetRequest r;
    r.houseNo = houseNo;
    r.kind = QStringLiteral("单间");
    r.rent = QStringLiteral("900");
    r.payType = QStringLiteral("普通");
    r.tenant = QStringLiteral("张三");
    r.sex = QStringLiteral("男");
    r.idKind = QStringLiteral("身份证");
    r.idNo = QStringLiteral("110101");
    r.power = QStringLiteral("7");
    r.water = QStringLiteral("8");
    r.deposit = QStringLiteral("800.5");
    r.sanitation = r.heating = QStringLiteral("0");
    r.contractStart = r.periodStart = r.today = QDate(2024, 1, 31);
    r.contractEnd = QDate(2025, 1, 29);
    r.periodEnd = QDate(2024, 2, 29);
    return r;
}

// The same rent-out as plain statements with bound values.
void rawLet(Connection &c, const QString &houseNo)
{
    Transaction tx(c);
    QSqlQuery u = c.runNative(
        QStringLiteral("UPDATE \"房屋表\" SET \"状态\"=? WHERE \"房号\"=? AND \"状态\"=?"),
        {QStringLiteral("张三"), houseNo, QStringLiteral("待租")});
    // The update requires 待租, so exactly one affected row confirms the house was free; any other
    // count stops the benchmark.
    if (u.numRowsAffected() != 1)
        qFatal("raw let found no free house");
    // Nineteen columns, nineteen placeholders; here the figures are bound as numbers, where the
    // request carries them as text.
    c.runNative(
        QStringLiteral(
            "INSERT INTO \"出租表\" (\"房号\",\"房屋类型\",\"房租\",\"付费类型\",\"承租人\","
            "\"性别\",\"证件\",\"证件号码\",\"电数\",\"水数\",\"押金\",\"卫生费\",\"供暖费\","
            "\"停车费\",\"合同开始日期\",\"合同结束日期\",\"qDate\",\"zDate\",\"最新交费日期\") "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {houseNo, QStringLiteral("单间"), 900, QStringLiteral("普通"), QStringLiteral("张三"),
         QStringLiteral("男"), QStringLiteral("身份证"), QStringLiteral("110101"), 7, 8, 800.5, 0,
         0, 0, QStringLiteral("2024-01-31"), QStringLiteral("2025-01-29"),
         QStringLiteral("2024-01-31"), QStringLiteral("2024-02-29"), QStringLiteral("2024-01-31")});
    tx.commit();
}

// The same check-out as plain statements: free, archive, log, remove one row by its rowid.
void rawCheckOut(Connection &c, const QString &houseNo)
{
    Transaction tx(c);
    // The rowid names the one tenancy to archive and then delete; LIMIT 1 takes a single row if a
    // house has more.
    QSqlQuery id = c.runNative(
        QStringLiteral("SELECT rowid FROM \"出租表\" WHERE \"房号\"=? LIMIT 1"), {houseNo});
    if (!id.next())
        qFatal("raw check-out found no tenancy");
    const QVariant rowId = id.value(0);
    // Releases the select before the writes that follow in the same transaction.
    id.finish();
    c.runNative(QStringLiteral("UPDATE \"房屋表\" SET \"状态\"=? WHERE \"房号\"=?"),
                {QStringLiteral("待租"), houseNo});
    // SELECT * copies the whole row, so del出租表 must have the columns of 出租表 in the same order.
    c.runNative(QStringLiteral("INSERT INTO \"del出租表\" SELECT * FROM \"出租表\" WHERE rowid=?"),
                {rowId});
    c.runNative(
        QStringLiteral(
            "INSERT INTO \"日志\" (\"事件\",\"日期\",\"管理员\",\"备注\") VALUES (?,?,?,?)"),
        {QStringLiteral("删除出租记录"), QStringLiteral("2024-03-05 09:05:03"),
         QStringLiteral("qq"), QStringLiteral("房号:") + houseNo + QStringLiteral(" 承租人:张三")});
    c.runNative(QStringLiteral("DELETE FROM \"出租表\" WHERE rowid=?"), {rowId});
    tx.commit();
}

void report(const char *what, const std::vector<double> &ours, const std::vector<double> &raw)
{
    const double o = median(ours), r = median(raw);
    std::printf("%-10s median per action: rules %8.1f us   raw statements %8.1f us   ratio %.2f\n",
                what, o, r, r > 0 ? o / r : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 and so 1.
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    TestDatabase db(Engine::SQLite);
    auto c = db.connect(QStringLiteral("a"));
    {
        // Two free houses per index, one H and one R, in one transaction.
        Transaction tx(*c);
        for (int i = 0; i < n; ++i) {
            for (char p : {'H', 'R'})
                c->runNative(
                    QStringLiteral("INSERT INTO \"房屋表\" "
                                   "(\"房号\",\"房屋类型\",\"房租\",\"状态\",\"电数\",\"水数\") "
                                   "VALUES (?,?,900,?,7,8)"),
                    {house(p, i), QStringLiteral("单间"), QStringLiteral("待租")});
        }
        tx.commit();
    }

    QElapsedTimer t;
    std::vector<double> oursLet, rawLets, oursOut, rawOuts;
    // The two paths alternate house by house, so both see the database grow alike.
    for (int i = 0; i < n; ++i) {
        t.start();
        // Any outcome but Let stops the benchmark.
        if (Rules::letHouse(*c, request(house('H', i))) != Rules::LetOutcome::Let)
            qFatal("rent-out refused");
        oursLet.push_back(t.nsecsElapsed() / 1000.0);
        t.start();
        rawLet(*c, house('R', i));
        rawLets.push_back(t.nsecsElapsed() / 1000.0);
    }

    // Check-out works on the browser's list, opened once as the window holds it.
    Query list(*c);
    list.setSql(QStringLiteral("select * from 出租表 where 房号 like \"H%\""));
    list.open();
    // Each pass takes the list's first row; the count check after the loop shows whether every H
    // tenancy was checked out.
    for (int i = 0; i < n; ++i) {
        list.first();
        // Read before the check-out; mid(1) then names the R twin, e.g. "H00007" gives "R00007".
        const QString houseNo = list.text(u"房号");
        t.start();
        Rules::checkOut(*c, list, QStringLiteral("qq"),
                        QDateTime(QDate(2024, 3, 5), QTime(9, 5, 3)));
        oursOut.push_back(t.nsecsElapsed() / 1000.0);
        t.start();
        rawCheckOut(*c, QStringLiteral("R") + houseNo.mid(1));
        rawOuts.push_back(t.nsecsElapsed() / 1000.0);
    }
    // n H and n R tenancies archived give 2n rows in del出租表, with none left in 出租表.
    if (TestDatabase::rowCount(*c, QStringLiteral("select * from 出租表")) != 0 ||
        TestDatabase::rowCount(*c, QStringLiteral("select * from del出租表")) != 2 * n)
        qFatal("check-outs left tenancies behind");

    std::printf("SQLite, %d actions each\n", n);
    report("rent-out", oursLet, rawLets);
    report("check-out", oursOut, rawOuts);
    return 0;
}
