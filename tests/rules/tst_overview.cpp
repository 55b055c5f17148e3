/*
 * Builds a small fixture of houses, tenancies and charges on each engine and checks
 * Rules::overviewFigures against it. The figures cover let and free houses per kind, rents overdue
 * or due within a lead time, and unpaid charges with their sum. They also cover paid income per
 * item over a window of months ending with today's month. The helpers insert raw rows through the
 * connection's Dialect, so nulls and dates are written as each engine expects. monthIncome
 * flattens one item's figures into a string that can be compared.
 */
#include "Connection.h"
#include "Overview.h"
#include "TestDatabase.h"

#include <QTest>

using Rules::OverviewFigures;

namespace {

// A value as the dialect writes it; an empty text stays null.
QString literal(const Dialect &d, const QString &text)
{
    return text.isEmpty() ? QStringLiteral("null") : d.str(text);
}

void addHouse(Connection &c, const QString &houseNo, const QString &kind, const QString &state)
{
    const Dialect &d = c.dialect();
    // Only number, kind and state are set, and an empty kind or state is stored as null; this is
    // how 301 gets no kind and 401 no state.
    c.execute(QStringLiteral("insert into 房屋表(房号,房屋类型,状态) values(%1,%2,%3)")
                  .arg(d.str(houseNo), literal(d, kind), literal(d, state)));
}

void addTenancy(Connection &c, const QString &houseNo, const QDate &paidUntil)
{
    const Dialect &d = c.dialect();
    c.execute(QStringLiteral("insert into 出租表(房号,承租人,zDate) values(%1,%2,%3)")
                  .arg(d.str(houseNo), d.str(u"张三"),
                       paidUntil.isValid() ? d.date(paidUntil) : QStringLiteral("null")));
}

void addCharge(Connection &c, const QString &item, const QString &total, const QString &state,
               const QDate &paidOn)
{
    const Dialect &d = c.dialect();
    // The total is put in as raw, unquoted text, so an amount is stored as a number, and an empty
    // one becomes null.
    c.execute(QStringLiteral("insert into 收费表(房号,项目,合计,状态,交费日期) "
                             "values(%1,%2,%3,%4,%5)")
                  .arg(d.str(u"101"), literal(d, item), total.isEmpty() ? "null" : total,
                       literal(d, state), paidOn.isValid() ? d.date(paidOn) : "null"));
}

const QString Paid = QStringLiteral("已交费");

// Houses of two kinds and none; tenancies around a lead time of 3 days from 2024-03-15; paid
// charges on the edges of months (2024-02-29 is the last day of a leap February), amounts whose
// binary sum is inexact (0.1 + 0.2), and unpaid ones.
void addFixture(Connection &c)
{
    addHouse(c, "101", "单间", "张三");
    addHouse(c, "102", "单间", "待租");
    addHouse(c, "103", "单间", "待租");
    addHouse(c, "201", "一室一厅", "李四");
    addHouse(c, "202", "一室一厅", "王五");
    addHouse(c, "301", "", "待租");
    addHouse(c, "401", "单间", ""); // no state: neither let nor free

    addTenancy(c, "a", QDate(2024, 2, 29));
    addTenancy(c, "b", QDate(2024, 3, 14)); // yesterday: overdue
    addTenancy(c, "c", QDate(2024, 3, 15)); // today: due, not overdue
    addTenancy(c, "d", QDate(2024, 3, 18)); // the lead time's last day
    addTenancy(c, "e", QDate(2024, 3, 19));
    addTenancy(c, "f", QDate());

    // Paid in March 2024: 1000 + 0.1 + 12.3456 + 0.1 + 0.2 + 50 = 1062.7456, the month's income
    // for 2024-03-15. The 2024-03-31 charge counts even though it is after today.
    addCharge(c, "房租", "1000", Paid, QDate(2024, 3, 1));
    addCharge(c, "房租", "0.1", Paid, QDate(2024, 3, 31));
    addCharge(c, "水电费", "12.3456", Paid, QDate(2024, 3, 15));
    addCharge(c, "供暖费", "0.1", Paid, QDate(2024, 3, 2));
    addCharge(c, "供暖费", "0.2", Paid, QDate(2024, 3, 3));
    addCharge(c, "", "50", Paid, QDate(2024, 3, 10));
    addCharge(c, "房租", "500.5", Paid, QDate(2024, 2, 29));
    addCharge(c, "水电费", "0.0001", Paid, QDate(2024, 2, 1));
    addCharge(c, "房租", "200", Paid, QDate(2024, 1, 31));
    // The twelve-month window for March 2024 starts on 2023-04-01, so 300 is inside it and 999 on
    // 2023-03-31 is not; 777 on 2024-04-01 falls after it.
    addCharge(c, "房租", "300", Paid, QDate(2023, 4, 1));
    addCharge(c, "房租", "999", Paid, QDate(2023, 3, 31));
    addCharge(c, "房租", "777", Paid, QDate(2024, 4, 1));
    // Unpaid means any state other than 已交费, empty included. That gives three rows, summing 800.25
    // + 0.7501 = 801.0001; the null total counts as a row but adds nothing.
    addCharge(c, "房租", "800.25", "未交", QDate(2024, 3, 10));
    addCharge(c, "房租", "0.7501", "", QDate());
    addCharge(c, "其他", "", "未交", QDate());
}

Money money(const char *text)
{
    // The parsed amount is taken without a check, so only valid amounts are passed in.
    return *Money::parse(QString::fromLatin1(text));
}

QString monthIncome(const OverviewFigures &f, const QString &item)
{
    for (const Rules::ItemIncome &i : f.income) {
        if (i.item == item) {
            QStringList months;
            for (int m = 0; m < i.perMonth.size(); ++m) {
                // Months with no income are left out, giving strings such as 2024-02=0.0001
                // 2024-03=12.3456 total=12.3457. An item that is not listed gives <absent>.
                if (!i.perMonth[m].isZero())
                    months << f.months[m].toString("yyyy-MM") + u'=' + i.perMonth[m].toString();
            }
            return months.join(u' ') + QStringLiteral(" total=") + i.total.toString();
        }
    }
    return QStringLiteral("<absent>");
}

} // namespace

class TestOverview : public QObject
{
    Q_OBJECT

private slots:
    void figures_data() { TestDatabase::engineDialectRows(); }
    void figures()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestDatabase db(engine);
        auto c = db.connect(dbKind);
        addFixture(*c);

        const OverviewFigures f = Rules::overviewFigures(*c, QDate(2024, 3, 15), 3);
        // Let means any non-empty state other than 待租 (101, 201, 202), and free means 待租 (102,
        // 103, 301); 401, with no state, is neither.
        QCOMPARE(f.housesLet, 3);
        QCOMPARE(f.housesFree, 3);
        QStringList kinds;
        for (const Rules::KindOccupancy &k : f.kinds)
            kinds << QStringLiteral("%1:%2/%3").arg(k.kind).arg(k.let).arg(k.free);
        QCOMPARE(kinds, QStringList({"单间:1/2", "一室一厅:2/0", ":0/1"})); // most houses first

        // Overdue is paid until before today: a and b. Due soon runs from today to three days on,
        // inclusive: c and d. e, on the fourth day, and f, with no date, are in neither.
        QCOMPARE(f.rentOverdue, 2);
        QCOMPARE(f.rentDueSoon, 2);

        QCOMPARE(f.unpaidCharges, 3);
        QCOMPARE(f.unpaidSum, money("801.0001"));

        QCOMPARE(f.incomeThisMonth, money("1062.7456"));
        QCOMPARE(f.incomeLastMonth, money("500.5001"));
        QCOMPARE(f.months.size(), Rules::OverviewMonths);
        QCOMPARE(f.months.first(), QDate(2023, 4, 1));
        QCOMPARE(f.months.last(), QDate(2024, 3, 1));
        QStringList items;
        for (const Rules::ItemIncome &i : f.income)
            items << i.item;
        // 房租 leads with 300 + 200 + 500.5 + 1000.1 = 2000.6, followed by the charge with no item
        // at 50, then 12.3457 and 0.3.
        QCOMPARE(items, QStringList({"房租", "", "水电费", "供暖费"})); // largest total first
        QCOMPARE(monthIncome(f, "房租"),
                 "2023-04=300 2024-01=200 2024-02=500.5 2024-03=1000.1 total=2000.6");
        QCOMPARE(monthIncome(f, "水电费"), "2024-02=0.0001 2024-03=12.3456 total=12.3457");
        QCOMPARE(monthIncome(f, "供暖费"), "2024-03=0.3 total=0.3");
        QCOMPARE(monthIncome(f, ""), "2024-03=50 total=50");
    }

    // Which month a day belongs to, across a year's end and the window's twelve months.
    void monthBoundaries_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("thisMonth");
        QTest::addColumn<QString>("lastMonth");
        QTest::addColumn<QString>("twelveMonths");
        for (Engine e : TestDatabase::engines()) {
            const QString name = TestDatabase::engineName(e) + u' ';
            // On 2024-03-31 the window sums to 2000.6 + 50 + 12.3457 + 0.3 = 2063.2457. Moving to
            // April drops the 300 of 2023-04 and adds 777, giving 2540.2457.
            QTest::newRow(qPrintable(name + "month's last day"))
                << e << QDate(2024, 3, 31) << "1062.7456"
                << "500.5001"
                << "2063.2457";
            QTest::newRow(qPrintable(name + "next month's first day"))
                << e << QDate(2024, 4, 1) << "777"
                << "1062.7456"
                << "2540.2457";
            // In January 2024 the window starts at 2023-02, so 999 and 300 count along with 200,
            // making 1499. December 2023 has nothing, so last month is 0.
            QTest::newRow(qPrintable(name + "January")) << e << QDate(2024, 1, 15) << "200"
                                                        << "0"
                                                        << "1499";
        }
    }
    void monthBoundaries()
    {
        QFETCH(Engine, engine);
        QFETCH(QDate, today);
        QFETCH(QString, thisMonth);
        QFETCH(QString, lastMonth);
        QFETCH(QString, twelveMonths);
        TestDatabase db(engine);
        auto c = db.connect();
        addFixture(*c);
        const OverviewFigures f = Rules::overviewFigures(*c, today, 3);
        QCOMPARE(f.incomeThisMonth.toString(), thisMonth);
        QCOMPARE(f.incomeLastMonth.toString(), lastMonth);
        Money sum;
        for (const Rules::ItemIncome &i : f.income)
            sum += i.total;
        QCOMPARE(sum.toString(), twelveMonths);
        // The window's last month is the first day of today's month.
        QCOMPARE(f.months.last(), QDate(today.year(), today.month(), 1));
    }

    // An empty database: every figure zero, nothing listed.
    void empty_data() { TestDatabase::engineRows(); }
    void empty()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect();
        const OverviewFigures f = Rules::overviewFigures(*c, QDate(2024, 3, 15), 3);
        QCOMPARE(f.housesLet + f.housesFree + f.rentDueSoon + f.rentOverdue + f.unpaidCharges, 0);
        QVERIFY(f.unpaidSum.isZero());
        QVERIFY(f.incomeThisMonth.isZero());
        QVERIFY(f.income.isEmpty());
        QVERIFY(f.kinds.isEmpty());
        QCOMPARE(f.months.size(), Rules::OverviewMonths);
        // Reading the figures leaves no transaction open even when every table is empty.
        QCOMPARE(c->transactionDepth(), 0);
    }
};

QTEST_GUILESS_MAIN(TestOverview)
#include "tst_overview.moc"
