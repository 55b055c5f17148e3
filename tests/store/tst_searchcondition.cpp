/*
 * Tests how operator-typed text becomes part of a search statement. Schema::typedColumn turns
 * typed text into a 出租表 column name or refuses it with an InputError that quotes both the text and
 * the table. Dialect::contains builds the condition that contains() runs against rows inserted
 * into 退款表, for each engine and for the "a" and "s" dialects, so percent, underscore, the escape
 * character and quotes match only themselves. plainText checks the exact text the conditions
 * produce.
 */
#include "Connection.h"
#include "Dialect.h"
#include "InputError.h"
#include "Query.h"
#include "Schema.h"
#include "TestDatabase.h"

#include <QTest>

// Search conditions on a column the operator typed: only a column of the table reaches the
// statement, and a contains search takes the typed text literally on both engines.
class TestSearchCondition : public QObject
{
    Q_OBJECT
private slots:
    void typedColumn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("canonical"); // empty: refused
        QTest::newRow("plain") << "房号"
                               << "房号";
        QTest::newRow("blanks around") << "  承租人 "
                                       << "承租人";
        QTest::newRow("folded case") << "QDATE"
                                     << "qDate";
        QTest::newRow("other table's column") << "金额"
                                              << "";
        QTest::newRow("injection") << "房号=房号 or 1=1 --"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("bracketed") << "[房号]"
                                   << "";
    }
    void typedColumn()
    {
        QFETCH(QString, typed);
        QFETCH(QString, canonical);
        // A row with an empty canonical name must be refused.
        if (canonical.isEmpty()) {
            try {
                Schema::typedColumn(u"出租表", typed);
                QFAIL("accepted a text that is no column");
            } catch (const InputError &e) {
                // The message must quote the typed text and name the table.
                QVERIFY2(e.message().contains(typed), qPrintable(e.message()));
                QVERIFY(e.message().contains(QStringLiteral("出租表")));
            }
        } else {
            QCOMPARE(Schema::typedColumn(u"出租表", typed), canonical);
        }
    }

    void contains_data()
    {
        // The engine is carried as an int and cast back in contains().
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        const QStringList kinds = {QStringLiteral("a"), QStringLiteral("s")};
        for (Engine e : TestDatabase::engines()) {
            for (const QString &k : kinds) {
                const QByteArray tag = TestDatabase::engineName(e).toUtf8() + ' ' + k.toUtf8();
                QTest::newRow(tag + " percent is itself")
                    << int(e) << k << "50%" << QStringList{"退50%押金"};
                QTest::newRow(tag + " underscore is itself")
                    << int(e) << k << "a_b" << QStringList{"a_b"};
                QTest::newRow(tag + " escape character is itself")
                    << int(e) << k << "x!y" << QStringList{"x!y"};
                QTest::newRow(tag + " both quotes")
                    << int(e) << k << "O'N\"" << QStringList{"O'N\"x"};
                // An empty value matches every inserted row.
                QTest::newRow(tag + " empty matches all")
                    << int(e) << k << ""
                    << QStringList{"O'N\"x", "a_b", "axb", "x!y", "退500元", "退50%押金"};
            }
        }
    }
    void contains()
    {
        QFETCH(int, engine);
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        TestDatabase db(static_cast<Engine>(engine));
        auto c = db.connect(kind);
        const Dialect &d = c->dialect();
        // Values are quoted through the dialect's str, so the quotes in O'N"x reach the table
        // intact.
        for (const char *item : {"退50%押金", "退500元", "a_b", "axb", "x!y", "O'N\"x"})
            c->execute(QStringLiteral("insert into 退款表(项目,金额) values(%1,1)")
                           .arg(d.str(QString::fromUtf8(item))));
        Query q(*c);
        q.setSql(QStringLiteral("select 项目 from 退款表 where ") +
                 d.contains(u"退款表", QStringLiteral("项目"), value));
        q.open();
        QStringList got;
        for (q.first(); !q.eof(); q.next())
            got.append(q.text(u"项目"));
        // Both lists are sorted, since the select gives no order.
        got.sort();
        found.sort();
        QCOMPARE(got, found);
    }

    // Without wildcards the condition reads as the program always wrote it.
    void plainText()
    {
        // Plain text yields a bare like with percent on each side.
        QCOMPARE(Dialect(QStringLiteral("s")).contains(u"出租表", QStringLiteral("房号"), u"101"),
                 QStringLiteral("房号 like '%101%'"));
        // equals drops the leading blank and doubles the embedded double quote under the "a"
        // dialect.
        QCOMPARE(
            Dialect(QStringLiteral("a")).equals(u"出租表", QStringLiteral(" 承租人"), u"张\"三"),
            QStringLiteral("承租人=\"张\"\"三\""));
    }
};

QTEST_GUILESS_MAIN(TestSearchCondition)
#include "tst_searchcondition.moc"
