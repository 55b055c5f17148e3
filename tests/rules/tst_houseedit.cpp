/*
 * Checks Rules::saveHouseEdit on each engine. It stores the row being edited in a Query and writes
 * a log line naming the house, as one unit. When the engine rejects the update, the log line and
 * the change are both undone and no transaction stays open. The Query is then left in Edit with
 * the typed values.
 */
#include "DbError.h"
#include "HouseEdit.h"
#include "HouseEntry.h"
#include "Query.h"
#include "TableContents.h"
#include "TestDatabase.h"

#include <QTest>

class TestHouseEditRule : public QObject
{
    Q_OBJECT

    static void addHouse(Connection &c, const QString &no)
    {
        Rules::addHouse(c, {no, QStringLiteral("单间"), QStringLiteral("0"), QStringLiteral("0"),
                            QStringLiteral("1"), QString(), QString(), QStringLiteral("0"),
                            QString(), QStringLiteral("300")});
    }

private slots:
    void storesAndLogs_data() { TestDatabase::engineRows(); }
    void storesAndLogs()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect();
        addHouse(*c, "101");
        Query rows(*c);
        rows.setSql("select * from 房屋表");
        rows.open();
        // The Query must be in edit with the new value set before saveHouseEdit is called, because
        // the rule stores what the row holds.
        rows.edit();
        rows.setValue(u"房租", QStringLiteral("350"));
        Rules::saveHouseEdit(*c, rows, "qq", "101");
        // After a successful save the row is back in Browse, and exactly one 日志 row has been
        // added.
        QCOMPARE(rows.state(), Query::State::Browse);
        const QString all = tableContents(*c, {"房屋表", "日志"}).join('\n');
        QVERIFY2(all.contains(u"房租=350"), qPrintable(all));
        QVERIFY2(all.contains(u"房号:101"), qPrintable(all));
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 日志"), 1);
    }

    // The store refused after the log line was written: neither stays, and the row is still in
    // editing with what was typed, ready to be put right.
    void refusedStoreChangesNothing_data() { TestDatabase::engineRows(); }
    void refusedStoreChangesNothing()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect();
        addHouse(*c, "101");
        const QStringList before = tableContents(*c, {"房屋表", "日志"});
        Query rows(*c);
        rows.setSql("select * from 房屋表");
        rows.open();
        rows.edit();
        rows.setValue(u"房租", QStringLiteral("350"));
        db.refuse("UPDATE", "房屋表");
        QVERIFY_THROWS_EXCEPTION(DbError, Rules::saveHouseEdit(*c, rows, "qq", "101"));
        QCOMPARE(c->transactionDepth(), 0);
        QCOMPARE(tableContents(*c, {"房屋表", "日志"}), before);
        QCOMPARE(rows.state(), Query::State::Edit);
        QCOMPARE(rows.text(u"房租"), QStringLiteral("350"));
    }
};

QTEST_GUILESS_MAIN(TestHouseEditRule)
#include "tst_houseedit.moc"
