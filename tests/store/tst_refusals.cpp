#include "Connection.h"
#include "DbError.h"
#include "Money.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QRegularExpression>
#include <QTest>

// What the store refuses rather than run changed, and what it runs as written, on both engines.
class TestRefusals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabase::engines(); }

    void refusedStatements_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("why");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e) + u' ';
            QTest::newRow(qPrintable(n + "NUL cuts the condition"))
                << e
                << QStringLiteral("delete from 朝向 where 名称='东'") + QChar(0) +
                       QStringLiteral(" or 1=1")
                << "空字符";
            QTest::newRow(qPrintable(n + "NUL in a literal"))
                << e << QStringLiteral("update 朝向 set 名称='a") + QChar(0) + QStringLiteral("b'")
                << "空字符";
            QTest::newRow(qPrintable(n + "two statements"))
                << e << QStringLiteral("delete from 朝向; delete from 房屋类型")
                << "一次只能执行一条语句";
            QTest::newRow(qPrintable(n + "two statements, the first fine"))
                << e << QStringLiteral("update 系统表 set 提前天数=9;update 系统表 set 提前天数=8")
                << "一次只能执行一条语句";
            QTest::newRow(qPrintable(n + "lone surrogate in a literal"))
                << e
                << QStringLiteral("update 朝向 set 名称='a") + QChar(0xD800) + QStringLiteral("'")
                << "U+D800";
        }
    }
    // Refused with a Chinese message before the engine sees anything: nothing changes.
    void refusedStatements()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, statement);
        QFETCH(QString, why);
        TestDatabase db(engine);
        auto c = db.connect(QStringLiteral("s"));
        try {
            c->execute(statement);
            QFAIL("ran");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(u"SQL 语句有误") && e.message().contains(why),
                     qPrintable(e.message()));
        }
        QCOMPARE(TestDatabase::rowCount(*c, QStringLiteral("select * from 朝向")), 9);
        QCOMPARE(TestDatabase::rowCount(*c, QStringLiteral("select * from 房屋类型")), 4);
        QCOMPARE(
            TestDatabase::rowCount(*c, QStringLiteral("select * from 系统表 where 提前天数=3")), 1);
        // A statement with its closing semicolon is still one statement.
        QCOMPARE(c->execute(QStringLiteral("update 系统表 set 提前天数=5;")), 1);
    }

    // Each top limits the select it was written in, also before a comment and in a union.
    void topLimits_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("rows");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e) + u' ';
            QTest::newRow(qPrintable(n + "comment after top"))
                << e << QStringLiteral("select top 3 名称 from 朝向 order by 名称 -- x")
                << QStringList({"东", "东北", "东南"});
            // Which two of 东, 东南 and 东北 come first is the engine's choice.
            QTest::newRow(qPrintable(n + "union all of two tops"))
                << e
                << QStringLiteral("select top 2 名称 from 朝向 where 名称 like '东%' union all "
                                  "select top 1 房屋类型 from 房屋类型 "
                                  "where 房屋类型 like '%室一厅'")
                << QStringList({"东*", "东*", "*室一厅"});
        }
    }
    void topLimits()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, statement);
        QFETCH(QStringList, rows);
        TestDatabase db(engine);
        auto c = db.connect(QStringLiteral("s"));
        Query q(*c);
        q.setSql(statement);
        q.open();
        QStringList got;
        for (q.first(); !q.eof(); q.next())
            got << Query::displayText(q.value(q.recNo(), 0));
        // Rows come in no promised order: each pattern takes one row it matches.
        QCOMPARE(got.size(), rows.size());
        QStringList left = got;
        for (const QString &row : rows) {
            const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(row));
            const qsizetype at = left.indexOf(pattern);
            QVERIFY2(at >= 0, qPrintable(got.join(u',')));
            left.removeAt(at);
        }
    }

    // Values a window writes: what no engine keeps as given is refused naming the column, and the
    // limits are the same on both engines.
    void writtenValues_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("stored"); // empty: refused
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e) + u' ';
            auto row = [&](const char *name, const char *table, const char *column,
                           const QVariant &v, const char *stored) {
                QTest::newRow(qPrintable(n + QString::fromUtf8(name)))
                    << e << QString::fromUtf8(table) << QString::fromUtf8(column) << v
                    << QString::fromUtf8(stored);
            };
            row("lone high surrogate", "房屋表", "备注",
                QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"), "");
            row("lone low surrogate at the end", "出租表", "承租人",
                QStringLiteral("张") + QChar(0xDE00), "");
            row("NUL in a text", "房屋表", "朝向",
                QStringLiteral("东") + QChar(0) + QStringLiteral("x"), "");
            row("a pair is fine", "房屋表", "备注", QStringLiteral("😀𠀋"), "😀𠀋");
            row("reading of 2^31", "房屋表", "电数", QStringLiteral("2147483648"), "");
            row("reading of 2^31 as a number", "房屋表", "电数", QVariant(qlonglong(2147483648LL)),
                "");
            row("largest reading", "房屋表", "电数", QStringLiteral("2147483647"), "2147483647");
            row("smallest reading", "房屋表", "水数", QVariant(qlonglong(-2147483648LL)),
                "-2147483648");
            row("largest money amount", "出租表", "押金", QStringLiteral("922337203685477.5807"),
                "");
            row("money past exact storage", "房屋表", "房租",
                QVariant::fromValue(Money::fromUnits(9007199254740992LL)), "");
            row("largest exact amount", "房屋表", "房租", QStringLiteral("-900719925474.0991"),
                "-900719925474.0991");
        }
    }
    void writtenValues()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, stored);
        TestDatabase db(engine);
        auto c = db.connect(QStringLiteral("s"));
        Query q(*c);
        q.setSql(QStringLiteral("select * from ") + table);
        q.open();
        const int before = q.rowCount();
        q.append();
        if (stored.isEmpty()) {
            try {
                q.setValue(column, value);
                QFAIL("taken");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(column), qPrintable(e.message()));
            }
            q.cancel();
            QCOMPARE(TestDatabase::rowCount(*c, QStringLiteral("select * from ") + table), before);
            return;
        }
        q.setValue(column, value);
        q.post();
        Query r(*c);
        r.setSql(QStringLiteral("select * from %1 where %2 is not null").arg(table, column));
        r.open();
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(column), stored);
    }

    // Values bound by the store itself get the same check.
    void boundText_data() { TestDatabase::engineRows(); }
    void boundText()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect(QStringLiteral("s"));
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                                .arg(Schema::engineIdentifier(u"朝向", engine),
                                     Schema::engineIdentifier(u"名称", engine));
        QVERIFY_THROWS_EXCEPTION(DbError, c->runNative(sql, {QString(QChar(0xDC00))}));
        QCOMPARE(TestDatabase::rowCount(*c, QStringLiteral("select * from 朝向")), 9);
    }
};

QTEST_GUILESS_MAIN(TestRefusals)
#include "tst_refusals.moc"
