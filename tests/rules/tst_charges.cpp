/*
 * Tests of the charge rules: collecting a charge and moving its tenancy on, deleting a charge
 * together with its log record, importing spreadsheet rows one savepoint at a time, and tidying
 * imported number text. Most tests run once per engine row, build a fresh TestDatabase, seed it
 * with addTenancy and addCharge, and call one Rules function. Where a write is refused, they take
 * the dumps from everything() before and after the call and compare them, which proves that
 * nothing changed. collectAtOnce has two threads, released together by a latch, race on one
 * charge.
 */
#include "ChargeCollection.h"
#include "ChargeImport.h"
#include "Connection.h"
#include "DbError.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QTest>
#include <latch>
#include <thread>

using Rules::CollectOutcome;

namespace {

// Joins the dumps of the three tables that the charge rules write, each one prefixed with its
// table name. A before/after comparison then catches a change to charges, tenancies or the log.
QStringList everything(const TestDatabase &db)
{
    QStringList all;
    for (const char *table : {"收费表", "出租表", "日志"})
        all << QString::fromUtf8(table) + u':' + db.dump(QString::fromUtf8(table)).join(u'\n');
    return all;
}

// The tenant, item and total are fixed and go through Dialect::str as quoted text. Rent and power
// are spliced in bare, so "null" and plain numbers reach the SQL as literals.
qint64 addCharge(Connection &c, const QString &houseNo, const QString &rent, const QString &power,
                 const QString &state = QStringLiteral("未交"))
{
    const Dialect &d = c.dialect();
    c.execute(QStringLiteral("insert into 收费表(房号,承租人,项目,房租,本次电数,合计,状态) "
                             "values(%1,%2,%3,%4,%5,%6,%7)")
                  .arg(d.str(houseNo), d.str(u"张三"), d.str(u"房租"), rent, power, d.str(u"520.5"),
                       d.str(state)));
    // The id comes from the last row of an unordered select of every charge.
    Query q(c);
    q.setSql(QStringLiteral("select * from 收费表"));
    q.open();
    q.last();
    return q.value(u"id").toLongLong();
}

// Seeds the tenancy the other tests measure against: readings 7 and 8, a period from 2024-03-01 to
// 2024-03-31, and a latest payment on the start date.
void addTenancy(Connection &c, const QString &houseNo)
{
    const Dialect &d = c.dialect();
    c.execute(QStringLiteral("insert into 出租表(房号,承租人,电数,水数,qDate,zDate,最新交费日期) "
                             "values(%1,%2,7,8,%3,%4,%5)")
                  .arg(d.str(houseNo), d.str(u"张三"), d.str(u"2024-03-01"), d.str(u"2024-03-31"),
                       d.str(u"2024-03-01")));
}

// Gives a null QVariant when the select finds no row; otherwise it gives the named column of the
// row the query stands on after open.
QVariant field(Connection &c, const QString &select, const QString &name)
{
    Query q(c);
    q.setSql(select);
    q.open();
    return q.isEmpty() ? QVariant() : q.value(name);
}

// A fixed day, so the payment date and the "next day" of the second collect are known values.
const QDate Today(2024, 4, 2);

} // namespace

class TestChargeRules : public QObject
{
    Q_OBJECT

private slots:
    // Expected results per row. A nonzero rent moves zDate from 2024-03-31 by 30 days to
    // 2024-04-30; rent 0 or null leaves it as it is. A nonzero reading of 120 is taken as the
    // meter value; 0 or null keeps the tenancy's own 7.
    void collect_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("rent");
        QTest::addColumn<QString>("power");
        QTest::addColumn<QDate>("zDate");
        QTest::addColumn<qlonglong>("meter");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e);
            QTest::newRow(qPrintable(n + " rent 500")) << e << "500"
                                                       << "120" << QDate(2024, 4, 30) << 120LL;
            QTest::newRow(qPrintable(n + " rent 0")) << e << "0"
                                                     << "120" << QDate(2024, 3, 31) << 120LL;
            QTest::newRow(qPrintable(n + " reading 0")) << e << "500"
                                                        << "0" << QDate(2024, 4, 30) << 7LL;
            QTest::newRow(qPrintable(n + " nulls")) << e << "null"
                                                    << "null" << QDate(2024, 3, 31) << 7LL;
        }
    }
    // The charge becomes paid by the operator today; the tenancy moves 30 days only for rent
    // and takes the reading only when it is not 0; a second collect is refused.
    void collect()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, rent);
        QFETCH(QString, power);
        QFETCH(QDate, zDate);
        QFETCH(qlonglong, meter);
        TestDatabase db(engine);
        auto c = db.connect();
        addTenancy(*c, "101");
        const qint64 id = addCharge(*c, "101", rent, power);
        QCOMPARE(Rules::collectCharge(*c, id, "qq", Today), CollectOutcome::Collected);
        const QString charge = QStringLiteral("select * from 收费表 where id=%1").arg(id);
        QCOMPARE(field(*c, charge, "状态").toString(), QStringLiteral("已交费"));
        QCOMPARE(field(*c, charge, "登记人").toString(), QStringLiteral("qq"));
        QCOMPARE(field(*c, charge, "交费日期").toDate(), Today);
        const QString tenancy = QStringLiteral("select * from 出租表");
        QCOMPARE(field(*c, tenancy, "zDate").toDate(), zDate);
        QCOMPARE(field(*c, tenancy, "电数").toLongLong(), meter);
        // The water reading and the start date are not touched by a collect; only the power
        // reading, the end date and the latest payment date are.
        QCOMPARE(field(*c, tenancy, "水数").toLongLong(), 8LL);
        QCOMPARE(field(*c, tenancy, "qDate").toDate(), QDate(2024, 3, 1));
        QCOMPARE(field(*c, tenancy, "最新交费日期").toDate(), Today);

        // Snapshot taken after the first collect. A second collect, a day later, must report
        // NotUnpaid and leave all three tables exactly as they were.
        const QStringList before = everything(db);
        QCOMPARE(Rules::collectCharge(*c, id, "qq", Today.addDays(1)), CollectOutcome::NotUnpaid);
        QCOMPARE(everything(db), before);
    }

    void collectAlone_data() { TestDatabase::engineRows(); }
    void collectAlone()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect();
        // The tenancy is for house 102 but the charge is for 101. With no matching tenancy the
        // charge is still paid, the result is CollectedAlone, and the tenancy dump stays the same.
        addTenancy(*c, "102");
        const QStringList tenancies = db.dump("出租表");
        const qint64 id = addCharge(*c, "101", "500", "120");
        QCOMPARE(Rules::collectCharge(*c, id, "qq", Today), CollectOutcome::CollectedAlone);
        QCOMPARE(field(*c, QStringLiteral("select * from 收费表"), "状态").toString(),
                 QStringLiteral("已交费"));
        QCOMPARE(db.dump("出租表"), tenancies);
    }

    void collectRefused_data() { TestDatabase::engineRows(); }
    // The tenancy write refused: the charge stays unpaid, nothing changed.
    void collectRefused()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect();
        addTenancy(*c, "101");
        const qint64 id = addCharge(*c, "101", "500", "120");
        // The tenancy update fails after the charge has been marked paid. The unchanged dumps and
        // a transaction depth of 0 show that the charge update was rolled back and the transaction
        // was closed.
        db.refuse("UPDATE", "出租表");
        const QStringList before = everything(db);
        QVERIFY_THROWS_EXCEPTION(DbError, Rules::collectCharge(*c, id, "qq", Today));
        QCOMPARE(everything(db), before);
        QCOMPARE(c->transactionDepth(), 0);
    }

    void collectAtOnce_data() { TestDatabase::engineRows(); }
    // Two copies collect one charge at the same moment: collected once, the tenancy moved once.
    void collectAtOnce()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        // Five rounds give the race several chances to show up. Each round empties both tables
        // through setup and reseeds one tenancy and one charge.
        for (int round = 0; round < 5; ++round) {
            auto setup = db.connect();
            setup->execute("delete from 出租表");
            setup->execute("delete from 收费表");
            addTenancy(*setup, "101");
            const qint64 id = addCharge(*setup, "101", "500", "120");
            // Both threads open their own connection first and then wait here. That way their
            // collect calls start as close together as the latch allows.
            std::latch start(2);
            CollectOutcome outcome[2];
            auto copy = [&](int i) {
                auto c = db.connect();
                start.arrive_and_wait();
                outcome[i] = Rules::collectCharge(*c, id, i ? "乙" : "甲", Today);
            };
            std::thread a(copy, 0), b(copy, 1);
            a.join();
            b.join();
            // Exactly one thread wins and the other is told NotUnpaid. zDate being 2024-04-30
            // rather than 2024-05-30 shows the tenancy moved once, and the recorder is the
            // winner's name.
            QCOMPARE(int(outcome[0] == CollectOutcome::Collected) +
                         int(outcome[1] == CollectOutcome::Collected),
                     1);
            QCOMPARE(int(outcome[0] == CollectOutcome::NotUnpaid) +
                         int(outcome[1] == CollectOutcome::NotUnpaid),
                     1);
            QCOMPARE(field(*setup, "select * from 出租表", "zDate").toDate(), QDate(2024, 4, 30));
            QCOMPARE(field(*setup, "select * from 收费表", "登记人").toString(),
                     QString::fromUtf8(outcome[0] == CollectOutcome::Collected ? "甲" : "乙"));
        }
    }

    // An empty value means the removal succeeds. "日志" refuses the log INSERT and "收费表" refuses the
    // DELETE, so either half can fail.
    void remove_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("refused");
        for (Engine e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(TestDatabase::engineName(e))) << e << "";
            QTest::newRow(qPrintable(TestDatabase::engineName(e) + " log refused")) << e << "日志";
            QTest::newRow(qPrintable(TestDatabase::engineName(e) + " removal refused"))
                << e << "收费表";
        }
    }
    // Removal and its log record go together or not at all.
    void remove()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, refused);
        TestDatabase db(engine);
        auto c = db.connect();
        addCharge(*c, "101", "500", "120");
        addCharge(*c, "102", "300", "120");
        // The open list, ordered by house number, stands on house 101's charge. That is the row
        // deleteCharge removes, and also the row the list drops.
        Query list(*c);
        list.setSql("select * from 收费表 order by 房号");
        list.open();
        if (!refused.isEmpty()) {
            db.refuse(refused == u"日志" ? "INSERT" : "DELETE", refused);
            const QStringList before = everything(db);
            QVERIFY_THROWS_EXCEPTION(DbError, Rules::deleteCharge(*c, list, "qq"));
            QCOMPARE(everything(db), before);
            // On failure the open list still holds both rows, just as the tables do.
            QCOMPARE(list.rowCount(), 2);
            return;
        }
        // A fixed time, so the log record's timestamp text can be compared exactly.
        Rules::deleteCharge(*c, list, "qq", QDateTime(QDate(2024, 3, 5), QTime(9, 5, 3)));
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(db.dump("收费表").size(), 1);
        QVERIFY(db.dump("收费表").first().contains("|102|"));
        // The log record holds the event, the time, the operator, and the house, item and total of
        // the charge that was removed.
        QCOMPARE(db.dump("日志"),
                 QStringList{QStringLiteral(
                     "删除收费记录|2024-03-05 09:05:03|qq|房号:101 项目:房租 合计:520.5")});
    }

    void importRows_data() { TestDatabase::engineRows(); }
    // Rows in one transaction, a savepoint each: a refused row goes, the others stay, and the
    // transaction goes on (PostgreSQL aborts a transaction on an error unless rolled back to
    // the savepoint).
    void importRows()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect();
        addTenancy(*c, "101");
        // Builds a 16-column import row. Position 0 is the house, 1 the tenant, 6 the heating fee,
        // 9 the total and 15 the person in charge; the other cells are fixed.
        auto row = [](const QString &houseNo, const QString &tenant, const QString &total,
                      const QString &heating = QStringLiteral("5")) {
            return QStringList{houseNo, tenant, "1", "2", "500", "", heating, "",
                               "",      total,  "",  "3", "4",   "", "",      "王"};
        };
        {
            Transaction batch(*c);
            QVERIFY(Rules::importChargeRow(*c, row("101", "", "520"), "qq").imported);
            // A total that is not a number is refused, yet the result still names the house and
            // the item 房租.
            const Rules::ImportResult word =
                Rules::importChargeRow(*c, row("102", "李", "abc"), "qq");
            QVERIFY(!word.imported);
            QCOMPARE(word.houseNo, QStringLiteral("102"));
            QCOMPARE(word.item, QStringLiteral("房租"));
            const Rules::ImportResult bare =
                Rules::importChargeRow(*c, row("103", "李", "1", "5);delete from 收费表;--"), "qq");
            QVERIFY(!bare.imported);
            // The noisy total is accepted and stored tidied as 0.3, as shown below.
            QVERIFY(
                Rules::importChargeRow(*c, row("104", "", "0.30000000000000004"), "qq").imported);
            batch.commit();
        }
        QCOMPARE(c->transactionDepth(), 0);
        Query q(*c);
        q.setSql("select * from 收费表 order by 房号");
        q.open();
        // Only houses 101 and 104 were stored. Ordered by house number, 101 comes first, and its
        // empty tenant cell was filled from its tenancy.
        QCOMPARE(q.rowCount(), 2);
        QCOMPARE(q.text(u"承租人"), QStringLiteral("张三")); // from the tenancy
        QCOMPARE(q.text(u"状态"), QStringLiteral("未交"));
        QCOMPARE(q.text(u"备注"), QStringLiteral("qqexcel导入的"));
        QCOMPARE(q.text(u"项目"), QStringLiteral("房租"));
        QCOMPARE(q.text(u"负责人"), QStringLiteral("王"));
        QCOMPARE(q.text(u"供暖费"), QStringLiteral("5"));
        QCOMPARE(q.text(u"卫生费"), QStringLiteral("0"));
        QCOMPARE(q.text(u"上次水数"), QStringLiteral("0"));
        QVERIFY(q.isNull(u"交费日期"));
        q.next();
        QCOMPARE(q.text(u"房号"), QStringLiteral("104"));
        // House 104 has no tenancy, so its empty tenant cell stays empty.
        QCOMPARE(q.text(u"承租人"), QString());
        QCOMPARE(q.text(u"合计"), QStringLiteral("0.3"));

        // Every insert refused: nothing stored, the batch still commits.
        db.refuse("INSERT", "收费表");
        const QStringList before = everything(db);
        {
            Transaction batch(*c);
            QVERIFY(!Rules::importChargeRow(*c, row("105", "李", "1"), "qq").imported);
            QVERIFY(!Rules::importChargeRow(*c, row("106", "李", "1"), "qq").imported);
            batch.commit();
        }
        QCOMPARE(everything(db), before);
    }

    // Numbers are rounded to four decimals, with ties going to the even digit. For example 0.00005
    // gives 0 and 0.00015 gives 0.0002, while 1E-05 (0.00001) gives 0. Signs, leading zeros,
    // trailing zeros and blanks are dropped. Text that is not a finite plain number, such as
    // words, statements or "inf", comes back unchanged.
    void numberText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("noise") << "0.30000000000000004"
                               << "0.3";
        QTest::newRow("exponent") << "1E-05"
                                  << "0";
        QTest::newRow("exponent big") << "1.5e3"
                                      << "1500";
        QTest::newRow("half even down") << "0.00005"
                                        << "0";
        QTest::newRow("half even up") << "0.00015"
                                      << "0.0002";
        QTest::newRow("plain") << "12.50"
                               << "12.5";
        QTest::newRow("already plain") << "-12.5"
                                       << "-12.5";
        QTest::newRow("negative zero") << "-0"
                                       << "0";
        QTest::newRow("leading zeros") << "007.25"
                                       << "7.25";
        QTest::newRow("plus sign") << "+3"
                                   << "3";
        QTest::newRow("point without decimals") << "3."
                                                << "3";
        QTest::newRow("five decimals") << "1.23456"
                                       << "1.2346";
        QTest::newRow("blanks") << " 8 "
                                << "8";
        QTest::newRow("word") << "abc"
                              << "abc";
        QTest::newRow("statement") << "1);drop table 收费表;--"
                                   << "1);drop table 收费表;--";
        QTest::newRow("infinity") << "inf"
                                  << "inf";
    }
    void numberText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Rules::importNumberText(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestChargeRules)
#include "tst_charges.moc"
