/*
 * Checks Rules::clearTables on each engine from TestDatabase::engineRows. It empties only the
 * named tables and leaves admin alone. A list naming a table outside Rules::clearableTables is
 * refused with InputError. When the engine rejects one delete, every table is rolled back and the
 * transaction is closed. fill puts one row in 房屋表 and one in 日志 so that an emptying can be seen.
 */
#include "DataClear.h"
#include "DbError.h"
#include "EventLog.h"
#include "HouseEntry.h"
#include "InputError.h"
#include "Query.h"
#include "TableContents.h"
#include "TestDatabase.h"

#include <QTest>

class TestDataClearRule : public QObject
{
    Q_OBJECT

    static QStringList businessTables()
    {
        QStringList names;
        // The list of allowed tables comes from the rule itself, so a table added there is cleared
        // and compared here without any change to the test.
        for (const Rules::ClearableTable &t : Rules::clearableTables())
            names << t.table;
        return names;
    }
    // A row in every business table but the tenancy history, which needs a whole tenancy.
    static void fill(Connection &c)
    {
        Rules::addHouse(c, {QStringLiteral("101"), QStringLiteral("单间"), QStringLiteral("0"),
                            QStringLiteral("0"), QStringLiteral("1"), QString(), QString(),
                            QStringLiteral("0"), QString(), QStringLiteral("300")});
        Query log(c);
        EventLog::write(log, c.dialect(), EventLog::Event::HouseEdited, "qq", "房号:101");
    }

private slots:
    void emptiesOnlyTheChosen_data() { TestDatabase::engineRows(); }
    void emptiesOnlyTheChosen()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        fill(*c);
        // Counted before any clearing, since admin is expected to keep however many rows the fresh
        // database starts with.
        const int admins = TestDatabase::rowCount(*c, "select * from admin");
        Rules::clearTables(*c, {"日志"});
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 日志"), 0);
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 房屋表"), 1);
        Rules::clearTables(*c, businessTables());
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 房屋表"), 0);
        QCOMPARE(TestDatabase::rowCount(*c, "select * from admin"), admins);
    }

    // 房屋表 is emptied before 日志: the log's delete refused brings the houses back.
    void refusedDeleteChangesNothing_data() { TestDatabase::engineRows(); }
    void refusedDeleteChangesNothing()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        fill(*c);
        const QStringList before = tableContents(*c, businessTables());
        db.refuse("DELETE", "日志");
        QVERIFY_THROWS_EXCEPTION(DbError, Rules::clearTables(*c, businessTables()));
        // Depth 0 means the failure left no transaction open for the next statement on this
        // connection.
        QCOMPARE(c->transactionDepth(), 0);
        QCOMPARE(tableContents(*c, businessTables()), before);
    }

    void refusesOtherTables_data() { TestDatabase::engineRows(); }
    void refusesOtherTables()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect();
        const int admins = TestDatabase::rowCount(*c, "select * from admin");
        // admin is not among the clearable tables; its unchanged count shows that the refusal
        // removes none of its rows.
        QVERIFY_THROWS_EXCEPTION(InputError, Rules::clearTables(*c, {"日志", "admin"}));
        QCOMPARE(TestDatabase::rowCount(*c, "select * from admin"), admins);
    }
};

QTEST_GUILESS_MAIN(TestDataClearRule)
#include "tst_dataclear.moc"
