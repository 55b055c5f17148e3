/*
 * Checks how Dialect writes text and dates as SQL literals and how EventLog composes its insert
 * statement. The engine-bound tests build a TestDatabase for each engine and dialect row and add
 * rows to 出租表 through Query. They then run composed where clauses and compare the sorted values
 * read back. The other tests compare the composed strings directly. Each engine test connects
 * before creating any Query, and opens a query before appending and posting to it.
 */
#include "Connection.h"
#include "Dates.h"
#include "Dialect.h"
#include "EventLog.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QTest>

class TestSqlText : public QObject
{
    Q_OBJECT
private slots:
    // Each data row supplies an engine and a dialect code, so quotes runs once for each pair.
    void quotes_data() { TestDatabase::engineDialectRows(); }
    // What a composed statement finds on the engine: a text literal matches exactly its value
    // whatever delimiters it holds, a date literal compares as a date, a like pattern matches
    // the values containing it.
    void quotes()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestDatabase db(engine);
        auto c = db.connect(dbKind);
        const Dialect &d = c->dialect();
        // The values hold apostrophes, double quotes, hashes and doubled delimiters, so either
        // dialect's quoting is exercised. "101" also appears inside "x1015" and "[101]", which the
        // like checks rely on.
        const QStringList houses = {"A'1", "B\"2", "C#3#", "''", "\"\"", "101", "x1015", "[101]"};
        Query q(*c);
        q.setSql(QStringLiteral("select * from 出租表"));
        q.open();
        for (int i = 0; i < houses.size(); ++i) {
            q.append();
            q.setValue(u"房号", houses[i]);
            // Row i gets 2008-03-04 plus i days: "A'1" is 03-04, "B\"2" 03-05, "C#3#" 03-06, "''"
            // 03-07, "\"\"" 03-08 and "101" 03-09.
            q.setValue(u"zDate", QDate(2008, 3, 4).addDays(i)); // 2008-03-04 ...
            q.post();
        }
        // Runs the condition in a fresh Query and returns the 房号 values sorted, so the expected
        // lists do not depend on the order in which the engine returns rows.
        auto found = [&](const QString &condition) {
            Query f(*c);
            f.setSql(QStringLiteral("select * from 出租表 where ") + condition);
            f.open();
            QStringList out;
            for (f.first(); !f.eof(); f.next())
                out << f.text(u"房号");
            out.sort();
            return out;
        };
        for (const QString &h : houses)
            QCOMPARE(found(QStringLiteral("房号=") + d.str(h)), QStringList{h});
        // "A" is a prefix of "A'1" but finds nothing, since = compares whole values.
        QCOMPARE(found(QStringLiteral("房号=") + d.str(u"A")), QStringList());
        // Today 2008-03-05 plus three days: the first five rows.
        QCOMPARE(found(QStringLiteral("zDate<=") + d.date(Dates::addDays(QDate(2008, 3, 5), 3))),
                 (QStringList{"\"\"", "''", "A'1", "B\"2", "C#3#"}));
        // Only the row with index 2 is dated 2008-03-06.
        QCOMPARE(found(QStringLiteral("zDate=") + d.date(QDate(2008, 3, 6))), QStringList{"C#3#"});
        // The pattern finds the three values containing 101 at the start, middle or end. Sorted,
        // '1' precedes '[' and '[' precedes 'x'.
        QCOMPARE(found(QStringLiteral("房号 like ") + d.str(u"%101%")),
                 (QStringList{"101", "[101]", "x1015"}));
        // An apostrophe inside the pattern must reach the engine as a plain character, matching
        // only the two values that hold one.
        QCOMPARE(found(QStringLiteral("房号 like ") + d.str(u"%'%")), (QStringList{"''", "A'1"}));
        QCOMPARE(found(QStringLiteral("房号 like ") + d.str(u"%\"%")),
                 (QStringList{"\"\"", "B\"2"}));
    }

    // Each row gives a dialect code, a raw value and the exact literal expected from Dialect::str.
    // Code "s" wraps in apostrophes and doubles each apostrophe. The others wrap in double quotes
    // and double each double quote, leaving the other delimiter as it is. For example, O'Neil
    // under "s" becomes 'O''Neil'.
    void literals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("s plain") << "s"
                                 << "101"
                                 << "'101'";
        QTest::newRow("s apostrophe doubled") << "s"
                                              << "O'Neil"
                                              << "'O''Neil'";
        QTest::newRow("s double quote kept") << "s"
                                             << "a\"b"
                                             << "'a\"b'";
        QTest::newRow("a double quote doubled") << "a"
                                                << "a\"b\""
                                                << "\"a\"\"b\"\"\"";
        QTest::newRow("a apostrophe kept") << "a"
                                           << "O'Neil"
                                           << "\"O'Neil\"";
        QTest::newRow("a empty") << "a"
                                 << ""
                                 << "\"\"";
        // Code "x" quotes as "a" does: the apostrophe is kept and the double quote is doubled.
        QTest::newRow("x as the file") << "x"
                                       << "a'b\"c"
                                       << "\"a'b\"\"c\"";
        // The whole value, including "=" and "--", stays inside one double-quoted literal.
        QTest::newRow("zero: an injection stays text") << "0"
                                                       << "1 or 1=1 --"
                                                       << "\"1 or 1=1 --\"";
    }
    void literals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, literal);
        QCOMPARE(Dialect(kind).str(value), literal);
    }

    // The date example: today 2008-03-05 plus three days in each dialect.
    void dateLiterals()
    {
        // 2008-03-05 plus three days is 2008-03-08.
        const QDate d = Dates::addDays(QDate(2008, 3, 5), 3);
        auto stmt = [&](const char *kind) {
            const Dialect dl{QString::fromLatin1(kind)};
            return QStringLiteral("select * from 出租表 where zDate<=") + dl.date(d);
        };
        // Only lowercase "s" writes the date between apostrophes; "a", "0" and uppercase "S" all
        // use hashes.
        QCOMPARE(stmt("a"), QStringLiteral("select * from 出租表 where zDate<=#2008-03-08#"));
        QCOMPARE(stmt("s"), QStringLiteral("select * from 出租表 where zDate<='2008-03-08'"));
        QCOMPARE(stmt("0"), QStringLiteral("select * from 出租表 where zDate<=#2008-03-08#"));
        QCOMPARE(stmt("S"), QStringLiteral("select * from 出租表 where zDate<=#2008-03-08#"));
    }

    // statementLines splits the insert into three lines: the columns, then the event and
    // timestamp, then the operator and remark. The time is padded to two digits, so 9:05:03
    // becomes 09:05:03.
    void logStatement()
    {
        const QDateTime when(QDate(2008, 3, 5), QTime(9, 5, 3));
        const QStringList lines =
            EventLog::statementLines(Dialect("s"), EventLog::Event::TenancyDeleted, when, "qq",
                                     EventLog::tenancyRemark("101", "张三"));
        QCOMPARE(lines, QStringList({"insert into 日志(事件,日期,管理员,备注) ",
                                     "values('删除出租记录','2008-03-05 09:05:03',",
                                     "'qq','房号:101 承租人:张三')"}));
        // houseRemark leaves the apostrophe unescaped; quoting happens only in statementLines.
        QCOMPARE(EventLog::houseRemark("A'1"), QStringLiteral("房号:A'1"));
        const QStringList a =
            EventLog::statementLines(Dialect("a"), EventLog::Event::HouseEdited, when, "q\"q", "r");
        QCOMPARE(a.value(1), QStringLiteral("values(\"房屋管理修改\",\"2008-03-05 09:05:03\","));
        QCOMPARE(a.value(2), QStringLiteral("\"q\"\"q\",\"r\")"));
    }

    // Written through a window's query object; the time reads back to the second on both engines.
    void logWritten_data() { TestDatabase::engineDialectRows(); }
    // Writes one event with both delimiters in the operator name and the remark, then reads 日志
    // back. The leap-day time one second before 23:59:59 checks that date and seconds survive on
    // each engine.
    void logWritten()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestDatabase db(engine);
        auto c = db.connect(dbKind);
        Query q(*c);
        const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
        EventLog::write(q, c->dialect(), EventLog::Event::TenancyEdited, "o'\"k",
                        EventLog::tenancyRemark("1#1", "李'四"), when);
        // The three statement lines are joined by exactly two CRLF pairs.
        QCOMPARE(q.sql().count(QStringLiteral("\r\n")), 2);
        q.setSql(QStringLiteral("select * from 日志"));
        q.open();
        // A single write leaves exactly one row.
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.text(u"事件"), QStringLiteral("出租管理修改"));
        // Comparing with a QDateTime that has seconds shows the engine kept the seconds.
        QCOMPARE(q.value(u"日期").toDateTime(), when);
        QCOMPARE(q.text(u"管理员"), QStringLiteral("o'\"k"));
        QCOMPARE(q.text(u"备注"), QStringLiteral("房号:1#1 承租人:李'四"));
    }
};

QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
