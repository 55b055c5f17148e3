/*
 * Tests the closing count. dayTakings gives per-item lines and totals of one day's paid charges
 * and refunds, optionally for one operator, and takingsOperators lists who recorded something on a
 * day. The test also checks that rows written by collectCharge and pay are counted. fixture writes
 * a ledger whose fourth-decimal amounts would show any rounding, plus unpaid rows and rows on
 * other days that must be left out. lines() flattens a breakdown into "item count sum" text so
 * that a whole list compares in one QCOMPARE, and every case runs per engine and connection kind.
 */
#include "ChargeCollection.h"
#include "Connection.h"
#include "Ledger.h"
#include "Payment.h"
#include "Query.h"
#include "Takings.h"
#include "TestDatabase.h"

#include <QTest>

namespace {

const QDate Day(2026, 3, 5);
// Quotes and # in an operator name check that the operator filter is quoted, not spliced into the
// SQL.
const QString Odd = QStringLiteral("王\"五'#");

using Ledger::addCharge;
using Ledger::addRefund;

// The day: paid charges of two operators with fourth-decimal amounts, one without an item, one
// without a total; around it rows that must not count (unpaid, another day).
void fixture(Connection &c)
{
    const QString paid = QStringLiteral("已交费");
    addCharge(c, QStringLiteral("房租"), QStringLiteral("500.0001"), paid, Day, "qq");
    addCharge(c, QStringLiteral("房租"), QStringLiteral("300.0001"), paid, Day, Odd);
    addCharge(c, QStringLiteral("水电费"), QStringLiteral("0.1"), paid, Day, "qq");
    addCharge(c, QStringLiteral("水电费"), QStringLiteral("0.2"), paid, Day, "qq");
    addCharge(c, QStringLiteral("水电费"), QStringLiteral("0.0001"), paid, Day, "qq");
    // A null item is counted under (无项目) in the expected lines.
    addCharge(c, QVariant(), QStringLiteral("12.5"), paid, Day, "qq");
    // A null total still counts as a charge, with sum 0 (网费 1 0).
    addCharge(c, QStringLiteral("网费"), QVariant(), paid, Day, "qq");
    // Unpaid, the day before and the day after: none of these three may appear in Day's figures.
    addCharge(c, QStringLiteral("房租"), QStringLiteral("1000"), QStringLiteral("未交"), Day, "qq");
    addCharge(c, QStringLiteral("房租"), QStringLiteral("700"), paid, Day.addDays(-1), "qq");
    addCharge(c, QStringLiteral("房租"), QStringLiteral("900"), paid, Day.addDays(1), "李四");
    addRefund(c, QStringLiteral("退押金"), QStringLiteral("300.25"), Day, "qq");
    addRefund(c, QStringLiteral("退押金"), QStringLiteral("0.0001"), Day, Odd);
    addRefund(c, QStringLiteral("退房租"), QStringLiteral("50"), Day.addDays(1), "qq");
}

// An empty list gives an empty string, which is what the "nobody that day" row expects.
QString lines(const QList<Rules::TakingsLine> &lines)
{
    QStringList out;
    for (const Rules::TakingsLine &l : lines)
        out << QStringLiteral("%1 %2 %3").arg(l.item).arg(l.count).arg(l.sum.toString());
    return out.join(QStringLiteral("; "));
}

} // namespace

// The closing count: exact sums of the day's paid charges and refunds, per operator.
class TestTakings : public QObject
{
    Q_OBJECT

private slots:
    void figures_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("charges");
        QTest::addColumn<QString>("refunds");
        QTest::addColumn<QString>("totals"); // charge count and sum, refund count and sum, net
        for (Engine e : TestDatabase::engines()) {
            for (const char *kind : {"a", "s"}) {
                const QString row = TestDatabase::engineName(e) + u' ' + QLatin1String(kind);
                // An empty operator takes the whole day: charges 1+2+3+1 = 7 summing
                // 12.5+800.0002+0.3001+0 = 812.8003, refunds 300.25+0.0001 = 300.2501, net
                // 812.8003−300.2501 = 512.5502.
                QTest::newRow(qPrintable(row + " all"))
                    << e << kind << ""
                    << "(无项目) 1 12.5; 房租 2 800.0002; 水电费 3 0.3001; 网费 1 0"
                    << "退押金 2 300.2501"
                    << "7 812.8003 2 300.2501 512.5502";
                // For qq only: 12.5+500.0001+0.3001 = 512.8002 in 6 charges, less the 300.25
                // refund, gives 212.5502.
                QTest::newRow(qPrintable(row + " qq"))
                    << e << kind << "qq"
                    << "(无项目) 1 12.5; 房租 1 500.0001; 水电费 3 0.3001; 网费 1 0"
                    << "退押金 1 300.25"
                    << "6 512.8002 1 300.25 212.5502";
                // 300.0001 − 0.0001 = 300, with the decimal printing no trailing zeros.
                QTest::newRow(qPrintable(row + " quoted name"))
                    << e << kind << Odd << "房租 1 300.0001"
                    << "退押金 1 0.0001"
                    << "1 300.0001 1 0.0001 300";
                // 李四's only charge is on the next day, so both lists are empty and every total is
                // 0.
                QTest::newRow(qPrintable(row + " nobody that day")) << e << kind << "李四"
                                                                    << ""
                                                                    << ""
                                                                    << "0 0 0 0 0";
            }
        }
    }
    void figures()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QString, who);
        QFETCH(QString, charges);
        QFETCH(QString, refunds);
        QFETCH(QString, totals);
        TestDatabase db(engine);
        auto c = db.connect(dbKind);
        fixture(*c);
        const Rules::Takings t = Rules::dayTakings(*c, Day, who);
        QCOMPARE(lines(t.charges), charges);
        QCOMPARE(lines(t.refunds), refunds);
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(t.chargeCount())
                     .arg(t.chargeSum().toString())
                     .arg(t.refundCount())
                     .arg(t.refundSum().toString(), t.net().toString()),
                 totals);
        // Reading the figures must leave no transaction open.
        QCOMPARE(c->transactionDepth(), 0);
    }

    void operators_data() { TestDatabase::engineDialectRows(); }
    // The program's operators and whoever recorded something that day; not those of other days.
    void operators()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestDatabase db(engine);
        auto c = db.connect(dbKind);
        fixture(*c);
        // Someone whose only record that day is a refund must still be listed.
        addRefund(*c, QStringLiteral("其他"), QStringLiteral("1"), Day, QStringLiteral("赵六"));
        QStringList expected{QStringLiteral("qq"), Odd, QStringLiteral("赵六")};
        // Sorted, because the result is compared as an ordered list.
        expected.sort();
        QCOMPARE(Rules::takingsOperators(*c, Day), expected);
        // On the next day: qq through the 退房租 refund and 李四 through the 900 charge.
        QCOMPARE(Rules::takingsOperators(*c, Day.addDays(1)),
                 QStringList({QStringLiteral("qq"), QStringLiteral("李四")}));
    }

    void fromCollectionAndPayment_data() { TestDatabase::engineDialectRows(); }
    // What the fee collection window and the collection of an imported charge write is what the
    // day counts: each paid row once, with its total, under its item.
    void fromCollectionAndPayment()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestDatabase db(engine);
        auto c = db.connect(dbKind);
        // An imported, unpaid charge with no date; collecting it makes it Odd's paid charge on
        // Day.
        addCharge(*c, QStringLiteral("水电费"), QStringLiteral("20.55"), QStringLiteral("未交"),
                  QDate(), QStringLiteral("导入"));
        Query imported(*c);
        // The database is fresh, so the only row in 收费表 is the imported one.
        imported.setSql(QStringLiteral("select id from 收费表"));
        imported.open();
        QCOMPARE(Rules::collectCharge(*c, imported.value(u"id").toLongLong(), Odd, Day),
                 Rules::CollectOutcome::CollectedAlone);

        Rules::PayRequest pay;
        pay.houseNo = QStringLiteral("102");
        pay.from = Day;
        pay.to = Day.addDays(30);
        pay.paidOn = Day;
        pay.powerReading = pay.waterReading = pay.previousPower = QStringLiteral("0");
        pay.item = QStringLiteral("房租");
        pay.rent = QStringLiteral("1300");
        pay.powerCharge = QStringLiteral("12.0001");
        // The total is rent 1300 plus power 12.0001, and it is the total that the takings count.
        pay.total = QStringLiteral("1312.0001");
        pay.operatorName = Odd;
        Rules::pay(*c, pay);

        const Rules::Takings t = Rules::dayTakings(*c, Day, Odd);
        QCOMPARE(lines(t.charges), QStringLiteral("房租 1 1312.0001; 水电费 1 20.55"));
        // 1312.0001 + 20.55 = 1332.5501, with no refunds to subtract.
        QCOMPARE(t.net().toString(), QStringLiteral("1332.5501"));
        // Both rows belong to Odd, so qq gets none of them.
        QCOMPARE(Rules::dayTakings(*c, Day, QStringLiteral("qq")).chargeCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTakings)
#include "tst_takings.moc"
