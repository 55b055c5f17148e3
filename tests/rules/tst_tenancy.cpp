/*
 * Tests the tenancy rules letHouse, checkOut and saveTenancy. The cases cover what a success
 * writes, refusals that must leave every table exactly as it was, and two threads racing to let
 * one house. everything() snapshots the house, tenancy, archive and log tables through db.dump, so
 * a before/after comparison catches any stray write. The LetHouse fixture lets house 101 through
 * the rule and opens a Query over 出租表; checkOut and saveTenancy take that query as the row to act
 * on and must keep it in step. Failures are injected with db.refuse and surface as DbError.
 */
#include "Connection.h"
#include "DbError.h"
#include "Query.h"
#include "Tenancy.h"
#include "TestDatabase.h"

#include <QTest>
#include <latch>
#include <thread>

using Rules::LetOutcome;

namespace {

// What an action may touch, to compare before and after.
QStringList everything(const TestDatabase &db)
{
    QStringList all;
    // Each table's dump is prefixed with its name and joined, so a change to any row of any table
    // makes the lists differ.
    for (const char *table : {"房屋表", "出租表", "del出租表", "日志"})
        all << QString::fromUtf8(table) + u':' + db.dump(QString::fromUtf8(table)).join(u'\n');
    return all;
}

// Rent 900 and meters 7 and 8 are fixed; state is 待租 for a free house or a tenant's name for a let
// one.
void addHouse(Connection &c, const QString &houseNo, const QString &state)
{
    const Dialect &d = c.dialect();
    c.execute(QStringLiteral(
                  "insert into 房屋表(房号,房屋类型,房租,状态,电数,水数) values(%1,%2,900,%3,7,8)")
                  .arg(d.str(houseNo), d.str(u"单间"), d.str(state)));
}

// The period end becomes 出租表.zDate and today becomes 最新交费日期, as let() checks; the deposit 800.5 is
// what checkOut() later uses to find this tenancy.
Rules::LetRequest request(const QString &houseNo, const QString &tenant)
{
    Rules::LetRequest r;
    r.houseNo = houseNo;
    r.kind = QStringLiteral("单间");
    r.rent = QStringLiteral("900");
    r.payType = QStringLiteral("普通");
    r.tenant = tenant;
    r.sex = QStringLiteral("男");
    r.idKind = QStringLiteral("身份证");
    r.idNo = QStringLiteral("110");
    r.remark = QStringLiteral("备注");
    r.power = QStringLiteral("7");
    r.water = QStringLiteral("8");
    r.deposit = QStringLiteral("800.5");
    r.sanitation = QStringLiteral("10");
    r.heating = QStringLiteral("0");
    r.contractStart = r.periodStart = r.today = QDate(2024, 1, 31);
    r.contractEnd = QDate(2025, 1, 29);
    r.periodEnd = QDate(2024, 2, 29);
    return r;
}

QString houseState(Connection &c, const QString &houseNo)
{
    Query q(c);
    q.setSql(QStringLiteral("select * from 房屋表 where 房号=") + c.dialect().str(houseNo));
    q.open();
    return q.text(u"状态");
}

// House 101 let to 张三 through the rule, and a list over 出租表 to open.
struct LetHouse
{
    // Members are built in declaration order, db, then c, then list, which the list needs because
    // it is constructed on *c.
    explicit LetHouse(Engine engine) : db(engine), c(db.connect()), list(*c)
    {
        addHouse(*c, "101", "待租");
        // The outcome is kept so that each test can assert the let succeeded before relying on it.
        outcome = Rules::letHouse(*c, request("101", "张三"));
        list.setSql("select * from 出租表");
        list.open();
    }

    TestDatabase db;
    std::unique_ptr<Connection> c;
    Query list;
    LetOutcome outcome;
};

} // namespace

class TestTenancyRules : public QObject
{
    Q_OBJECT

private slots:
    void let_data() { TestDatabase::engineRows(); }
    // The house carries the trimmed tenant, the tenancy every value; a house let meanwhile is
    // refused without a write.
    void let()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect();
        addHouse(*c, "101", "待租");
        addHouse(*c, "102", "李四");
        // The padded tenant must come out trimmed, both as the house state and as 承租人.
        QCOMPARE(Rules::letHouse(*c, request("101", "  张三 ")), LetOutcome::Let);
        QCOMPARE(houseState(*c, "101"), QStringLiteral("张三"));
        Query t(*c);
        t.setSql("select * from 出租表");
        t.open();
        QCOMPARE(t.rowCount(), 1);
        QCOMPARE(t.text(u"承租人"), QStringLiteral("张三"));
        QCOMPARE(t.text(u"押金"), QStringLiteral("800.5"));
        // The request sets no 停车费, so the stored value is 0.
        QCOMPARE(t.text(u"停车费"), QStringLiteral("0"));
        QCOMPARE(t.text(u"备注"), QStringLiteral("备注"));
        QCOMPARE(t.value(u"zDate").toDate(), QDate(2024, 2, 29));
        QCOMPARE(t.value(u"最新交费日期").toDate(), QDate(2024, 1, 31));

        const QStringList before = everything(db);
        // 101 is now let, 102 is held by 李四 and 999 does not exist: all three are NotFree, and no
        // table changes.
        QCOMPARE(Rules::letHouse(*c, request("101", "王五")), LetOutcome::NotFree);
        QCOMPARE(Rules::letHouse(*c, request("102", "王五")), LetOutcome::NotFree);
        QCOMPARE(Rules::letHouse(*c, request("999", "王五")), LetOutcome::NotFree);
        QCOMPARE(everything(db), before);
    }

    void letRefused_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("refuseInsert");
        for (Engine e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(TestDatabase::engineName(e) + " insert refused")) << e << true;
            QTest::newRow(qPrintable(TestDatabase::engineName(e) + " meter not a number"))
                << e << false;
        }
    }
    // A refused tenancy insert, or a value that does not convert, leaves the house free.
    void letRefused()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, refuseInsert);
        TestDatabase db(engine);
        auto c = db.connect();
        addHouse(*c, "101", "待租");
        Rules::LetRequest r = request("101", "张三");
        // Two ways to fail: the tenancy insert is refused, or the power reading "12x" cannot
        // convert; both must give DbError and leave the house free.
        if (refuseInsert)
            db.refuse("INSERT", "出租表");
        else
            r.power = QStringLiteral("12x");
        const QStringList before = everything(db);
        QVERIFY_THROWS_EXCEPTION(DbError, Rules::letHouse(*c, r));
        QCOMPARE(everything(db), before);
        QCOMPARE(c->transactionDepth(), 0);
    }

    void letAtOnce_data() { TestDatabase::engineRows(); }
    // Two copies let the same free house at the same moment: one tenancy, one refusal.
    void letAtOnce()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        // The house is added once; the end of each round puts it back to free for the next.
        addHouse(*db.connect(), "101", "待租");
        for (int round = 0; round < 5; ++round) {
            // The latch makes both threads finish connecting before either calls letHouse, so the
            // two calls overlap as closely as possible.
            std::latch start(2);
            LetOutcome outcome[2];
            auto copy = [&](int i) {
                auto c = db.connect();
                start.arrive_and_wait();
                outcome[i] = Rules::letHouse(*c, request("101", i ? "乙" : "甲"));
            };
            std::thread a(copy, 0), b(copy, 1);
            a.join();
            b.join();
            // Exactly one of the two outcomes is Let.
            QCOMPARE(int(outcome[0] == LetOutcome::Let) + int(outcome[1] == LetOutcome::Let), 1);
            auto c = db.connect();
            QCOMPARE(TestDatabase::rowCount(*c, "select * from 出租表"), 1);
            const QString winner = outcome[0] == LetOutcome::Let ? "甲" : "乙";
            QCOMPARE(houseState(*c, "101"), winner);
            c->execute("delete from 出租表");
            // This update has no where clause, but house 101 is the only house in the table.
            c->execute(QStringLiteral("update 房屋表 set 状态=") + c->dialect().str(u"待租"));
        }
    }

    void checkOut_data() { TestDatabase::engineRows(); }
    // Two tenancies with the same house and tenant: the current one is archived and removed,
    // the other stays active and out of the archive.
    void checkOut()
    {
        QFETCH(Engine, engine);
        LetHouse f(engine);
        QCOMPARE(f.outcome, LetOutcome::Let);
        // A second tenancy with the same house and tenant but deposit 5, inserted directly rather
        // than through the rule.
        f.c->execute(QStringLiteral("insert into 出租表(房号,承租人,押金) values(%1,%2,5)")
                         .arg(f.c->dialect().str(u"101"), f.c->dialect().str(u"张三")));
        const QStringList tenancies = f.db.dump("出租表");
        f.list.close();
        // Reopening makes the list hold both tenancies.
        f.list.open(); // with the second tenancy
        // The loop stops on the tenancy the rule created, the one with deposit 800.5.
        for (f.list.first(); !f.list.eof() && f.list.text(u"押金") != u"800.5"; f.list.next()) {
        }
        QVERIFY(!f.list.eof());
        // A fixed time lets the log row compare exactly.
        Rules::checkOut(*f.c, f.list, "qq", QDateTime(QDate(2024, 3, 5), QTime(9, 5, 3)));
        QCOMPARE(houseState(*f.c, "101"), QStringLiteral("待租"));
        const QStringList archived = f.db.dump("del出租表");
        QCOMPARE(archived.size(), 1);
        // The archive holds that tenancy's row exactly as it was dumped before.
        QVERIFY(tenancies.contains(archived.first()));
        QVERIFY(archived.first().contains("800.5"));
        const QStringList left = f.db.dump("出租表");
        QCOMPARE(left.size(), 1);
        // The remaining row is the deposit-5 tenancy, found by its |5| field in the dump.
        QVERIFY(left.first().contains("|5|"));
        QCOMPARE(f.db.dump("日志"),
                 QStringList{
                     QStringLiteral("删除出租记录|2024-03-05 09:05:03|qq|房号:101 承租人:张三")});
        // The list also drops the removed row.
        QCOMPARE(f.list.rowCount(), 1);
    }

    void checkOutRefused_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("table");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e);
            // Each of checkOut's three writes is refused in turn: the archive insert, the log
            // insert and the removal.
            QTest::newRow(qPrintable(n + " archive")) << e << "INSERT"
                                                      << "del出租表";
            QTest::newRow(qPrintable(n + " log")) << e << "INSERT"
                                                  << "日志";
            QTest::newRow(qPrintable(n + " removal")) << e << "DELETE"
                                                      << "出租表";
        }
    }
    // Any later step refused: the database exactly as before, the list still on the tenancy.
    void checkOutRefused()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, operation);
        QFETCH(QString, table);
        LetHouse f(engine);
        QCOMPARE(f.outcome, LetOutcome::Let);
        f.db.refuse(operation, table);
        const QStringList before = everything(f.db);
        QVERIFY_THROWS_EXCEPTION(DbError, Rules::checkOut(*f.c, f.list, "qq"));
        QCOMPARE(everything(f.db), before);
        // After the refusal the list still holds its one tenancy.
        QCOMPARE(f.list.rowCount(), 1);
        QCOMPARE(f.c->transactionDepth(), 0);
    }

    void saveRefused_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("table");
        for (Engine e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(TestDatabase::engineName(e) + " store")) << e << "出租表";
            QTest::newRow(qPrintable(TestDatabase::engineName(e) + " log")) << e << "日志";
        }
    }
    // A refused store or log: nothing stored, nothing logged, the row still being edited with
    // the typed value, and once put right the same row saves.
    void saveRefused()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, table);
        LetHouse f(engine);
        QCOMPARE(f.outcome, LetOutcome::Let);
        f.list.edit();
        f.list.setValue(u"承租人", QStringLiteral("张三丰"));
        // A refused store means an UPDATE on 出租表, and a refused log means an INSERT on 日志.
        f.db.refuse(table == u"日志" ? "INSERT" : "UPDATE", table);
        const QStringList before = everything(f.db);
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 Rules::saveTenancy(*f.c, f.list, "qq", "房号:101 承租人:张三丰"));
        QCOMPARE(everything(f.db), before);
        // The failed save leaves the row in Edit with the typed name, so it can be saved again.
        QCOMPARE(f.list.state(), Query::State::Edit);
        QCOMPARE(f.list.text(u"承租人"), QStringLiteral("张三丰"));

        // Removing the refusal: on SQLite the trigger named after the operation is dropped;
        // otherwise the function refuse_change is dropped with CASCADE.
        f.c->runNative(engine == Engine::SQLite
                           ? QStringLiteral("DROP TRIGGER refuse_%1")
                                 .arg(table == u"日志" ? "INSERT" : "UPDATE")
                           : QStringLiteral("DROP FUNCTION refuse_change() CASCADE"));
        // The same edited row now saves: the list is back in Browse, the new name is stored and
        // one log row is written.
        Rules::saveTenancy(*f.c, f.list, "qq", "房号:101 承租人:张三丰");
        QCOMPARE(f.list.state(), Query::State::Browse);
        QVERIFY(f.db.dump("出租表").first().contains("张三丰"));
        QCOMPARE(f.db.dump("日志").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTenancyRules)
#include "tst_tenancy.moc"
