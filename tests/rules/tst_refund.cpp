/*
 * Tests the refund rules on every engine. refundAmount must turn typed text into a decimal or
 * refuse it with an InputError. recordRefund must lower a tenancy's deposit and add a refund row
 * as one unit, so a database refusal of either step leaves both tables untouched and no
 * transaction open. The helpers write and read rows with plain SQL built from the connection's
 * Dialect. request fills a fixed RefundRequest in which only the id and the amount vary, and each
 * test builds its own TestDatabase.
 */
#include "Connection.h"
#include "DbError.h"
#include "InputError.h"
#include "Query.h"
#include "Refund.h"
#include "TestDatabase.h"

#include <QTest>

// A refund is one unit with the deposit it lowers: stored together or not at all.
class TestRefund : public QObject
{
    Q_OBJECT

    static void addTenancy(Connection &c, const QString &house, const QString &idNumber,
                           const QString &deposit)
    {
        // Every value goes through d.str, so the id passed in with quotes and # becomes a literal
        // for this connection's engine rather than breaking the statement.
        const Dialect &d = c.dialect();
        c.execute(
            QStringLiteral("insert into 出租表(房号,承租人,证件号码,押金) values(%1,%2,%3,%4)")
                .arg(d.str(house), d.str(u"张三"), d.str(idNumber), d.str(deposit)));
    }
    static QString deposit(Connection &c, const QString &house)
    {
        Query q(c);
        q.setSql(QStringLiteral("select 押金 from 出租表 where 房号=") + c.dialect().str(house));
        q.open();
        // House numbers are unique within each test, so the one row the query finds is the one
        // read.
        return q.text(u"押金");
    }
    // House 101, tenant 张三, the date and the recorder are fixed so that deposit() can compare them
    // as stored; callers choose only the id and the amount.
    static Rules::RefundRequest request(const QString &idNumber, const QString &amount)
    {
        Rules::RefundRequest r;
        r.item = Rules::depositRefundItem();
        r.houseNo = QStringLiteral("101");
        r.name = QStringLiteral("张三");
        r.idNumber = idNumber;
        r.amount = amount;
        r.date = QDate(2008, 3, 5);
        r.recordedBy = QStringLiteral("qq");
        return r;
    }

private slots:
    void amount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("amount"); // empty: refused
        QTest::newRow("whole") << "300"
                               << "300";
        QTest::newRow("decimals") << "12.5"
                                  << "12.5";
        // A trailing point is accepted, and the decimal's toString drops the empty fraction,
        // giving "5".
        QTest::newRow("trailing point") << "5."
                                        << "5";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << "  "
                               << "";
        QTest::newRow("lone point") << "."
                                    << "";
        QTest::newRow("two points") << "1.2.3"
                                    << "";
        // Twenty digits are refused as well, and like every refusal here the message must name 金额.
        QTest::newRow("too large") << "99999999999999999999"
                                   << "";
    }
    void amount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, amount);
        // An empty expected amount means refundAmount must throw InputError; returning at all
        // fails the row.
        if (amount.isEmpty()) {
            try {
                Rules::refundAmount(typed);
                QFAIL("accepted an amount that is no number");
            } catch (const InputError &e) {
                QVERIFY(e.message().contains(QStringLiteral("金额")));
            }
        } else {
            QCOMPARE(Rules::refundAmount(typed).toString(), amount);
        }
    }

    void deposit_data()
    {
        QTest::addColumn<Engine>("engine");
        for (Engine e : TestDatabase::engines())
            QTest::newRow(qPrintable(TestDatabase::engineName(e))) << e;
    }
    // The deposit goes down by the amount; the row carries every value handed over.
    void deposit()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        // Both connection kinds share one database, so each pass first clears the tenancies and
        // refunds the previous pass stored.
        for (const char *kind : {"a", "s"}) {
            auto c = db.connect(QString::fromLatin1(kind));
            c->execute(QStringLiteral("delete from 出租表"));
            c->execute(QStringLiteral("delete from 退款表"));
            // Double quote, single quote and # check that the id reaches the refund row unchanged
            // through quoting.
            const QString id = QStringLiteral("1'2\"3#");
            addTenancy(*c, QStringLiteral("101"), id, QStringLiteral("1000"));
            const Rules::RefundOutcome out = Rules::recordRefund(*c, request(id, "300.25"));
            QVERIFY(out.depositLowered);
            // 1000 − 300.25 = 699.75, both in the returned outcome and in the stored tenancy.
            QCOMPARE(out.depositAfter.toString(), QStringLiteral("699.75"));
            QCOMPARE(deposit(*c, "101"), QStringLiteral("699.75"));
            Query q(*c);
            q.setSql(QStringLiteral("select * from 退款表"));
            q.open();
            QCOMPARE(q.rowCount(), 1);
            QCOMPARE(q.text(u"证件号码"), id);
            QCOMPARE(q.text(u"金额"), QStringLiteral("300.25"));
            QCOMPARE(q.value(u"日期").toDate(), QDate(2008, 3, 5));
            QCOMPARE(q.text(u"登记人"), QStringLiteral("qq"));
        }
    }

    void refused_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("table");
        for (Engine e : TestDatabase::engines()) {
            const QString name = TestDatabase::engineName(e);
            // Per engine, one row refuses the deposit step (UPDATE on 出租表) and one refuses the
            // refund row (INSERT on 退款表).
            QTest::newRow(qPrintable(name + " deposit")) << e << "UPDATE"
                                                         << "出租表";
            QTest::newRow(qPrintable(name + " refund row")) << e << "INSERT"
                                                            << "退款表";
        }
    }
    // Either step refused: the engine's refusal comes back and nothing is stored.
    void refused()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, operation);
        QFETCH(QString, table);
        TestDatabase db(engine);
        auto c = db.connect(QStringLiteral("s"));
        addTenancy(*c, QStringLiteral("101"), QStringLiteral("110"), QStringLiteral("1000"));
        db.refuse(operation, table);
        // The refusal comes back as DbError; afterwards there is no refund row, the deposit is
        // still 1000 and the transaction depth is back to 0.
        QVERIFY_THROWS_EXCEPTION(DbError, Rules::recordRefund(*c, request("110", "300")));
        QCOMPARE(TestDatabase::rowCount(*c, QStringLiteral("select * from 退款表")), 0);
        QCOMPARE(deposit(*c, "101"), QStringLiteral("1000"));
        QCOMPARE(c->transactionDepth(), 0);
        // The connection goes on working after the refusal.
        addTenancy(*c, QStringLiteral("102"), QStringLiteral("120"), QStringLiteral("50"));
        // The tenancy from before plus the new one: 2 rows.
        QCOMPARE(TestDatabase::rowCount(*c, QStringLiteral("select * from 出租表")), 2);
    }
};

QTEST_GUILESS_MAIN(TestRefund)
#include "tst_refund.moc"
