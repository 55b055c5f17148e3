/*
 * Checks Rules::addHouse on each engine and on both connection kinds. A first insert reports
 * Added, and the same number again reports DuplicateNo without a second row. Text with quotes and
 * # is stored as typed. A rejected insert leaves the table as it was, and the connection is still
 * usable afterwards.
 */
#include "DbError.h"
#include "HouseEntry.h"
#include "TableContents.h"
#include "TestDatabase.h"

#include <QTest>

using Rules::HouseAdded;

class TestHouseEntry : public QObject
{
    Q_OBJECT

    static Rules::NewHouse house(const QString &no)
    {
        // The facilities text holds ', " and # to check they are stored as typed on every engine;
        // 450.5 checks a rent with decimals.
        return {no,
                QStringLiteral("单间"),
                QStringLiteral("12"),
                QStringLiteral("3"),
                QStringLiteral("2"),
                QStringLiteral("南"),
                QStringLiteral("床'\"#"),
                QStringLiteral("0"),
                QStringLiteral("备注"),
                QStringLiteral("450.5")};
    }

private slots:
    void addsOnceThenRefusesTheNumber_data() { TestDatabase::engineRows(); }
    void addsOnceThenRefusesTheNumber()
    {
        QFETCH(Engine, engine);
        // Each kind gets a fresh TestDatabase, so the duplicate check runs against an empty table
        // both times.
        for (const QString &kind : {QStringLiteral("a"), QStringLiteral("s")}) {
            TestDatabase db(engine);
            auto c = db.connect(kind);
            QCOMPARE(Rules::addHouse(*c, house("A-1")), HouseAdded::Added);
            QCOMPARE(Rules::addHouse(*c, house("A-1")), HouseAdded::DuplicateNo);
            QCOMPARE(TestDatabase::rowCount(*c, "select * from 房屋表"), 1);
            const QStringList rows = tableContents(*c, {"房屋表"});
            QVERIFY2(rows.join('\n').contains(u"配套设施=床'\"#"), qPrintable(rows.join('\n')));
            // The new house is stored as 待租, a state that addHouse sets itself, since none of the
            // given fields carries it.
            QVERIFY(rows.join('\n').contains(u"状态=待租"));
            QVERIFY(rows.join('\n').contains(u"房租=450.5"));
            QCOMPARE(c->transactionDepth(), 0);
        }
    }

    // The insert refused: the database is as before and no transaction stays open.
    void refusedInsertChangesNothing_data() { TestDatabase::engineRows(); }
    void refusedInsertChangesNothing()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect();
        Rules::addHouse(*c, house("1"));
        const QStringList before = tableContents(*c, {"房屋表"});
        db.refuse("INSERT", "房屋表");
        QVERIFY_THROWS_EXCEPTION(DbError, Rules::addHouse(*c, house("2")));
        QCOMPARE(c->transactionDepth(), 0);
        QCOMPARE(tableContents(*c, {"房屋表"}), before);
        // The connection still works after the rollback.
        QCOMPARE(Rules::addHouse(*c, house("1")), HouseAdded::DuplicateNo);
    }
};

QTEST_GUILESS_MAIN(TestHouseEntry)
#include "tst_houseentry.moc"
