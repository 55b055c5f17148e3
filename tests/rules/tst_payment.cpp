#include "DbError.h"
#include "Payment.h"
#include "Query.h"
#include "TestContext.h"

#include <QTest>

// A payment moves its tenancy on and records the charge as one unit, and lands only on a
// tenancy still as it was read.
class TestPayment : public QObject
{
    Q_OBJECT

    static void addTenancy(Connection &c, const QString &houseNo, const QString &zDate, int power,
                           int water)
    {
        const Dialect &d = c.dialect();
        c.execute(QStringLiteral(
                      "insert into 出租表(房号,承租人,房屋类型,房租,电数,水数,供暖费,卫生费,停车费,"
                      "qDate,zDate,最新交费日期) values(%1,%2,%3,800,%4,%5,30,5,20,%6,%7,%6)")
                      .arg(d.str(houseNo), d.str(u"张三"), d.str(u"单间"))
                      .arg(power)
                      .arg(water)
                      .arg(d.str(u"2024-01-01"), d.str(zDate)));
    }

    // The tenancy of 101 as the window reads it, paid for February with new readings.
    static Rules::PayRequest request()
    {
        Rules::PayRequest r;
        r.houseNo = QStringLiteral("101");
        r.readPaidUntil = QDate(2024, 1, 31);
        r.readPower = 100;
        r.readWater = 20;
        r.from = QDate(2024, 2, 1);
        r.to = QDate(2024, 2, 29);
        r.paidOn = QDate(2024, 2, 3);
        r.powerReading = QStringLiteral("120");
        r.waterReading = QStringLiteral("23");
        r.item = QStringLiteral("房租");
        r.kind = QStringLiteral("单间");
        r.tenant = QStringLiteral("张三");
        r.previousPower = QStringLiteral("100");
        r.waterCharge = QStringLiteral("12");
        r.powerCharge = QStringLiteral("10.4");
        r.rent = QStringLiteral("800");
        r.other = QStringLiteral("0");
        r.total = QStringLiteral("877.4");
        r.remarks = QStringLiteral("第一行\n第二行 \"'#");
        r.operatorName = QStringLiteral("qq");
        return r;
    }

    static QStringList rows(Connection &c, const QString &select, const QStringList &columns)
    {
        return TestDatabase::rowTexts(c, select, columns);
    }
    static QStringList tenancies(Connection &c)
    {
        return rows(c, QStringLiteral("select * from 出租表 order by 房号, zDate"),
                    {"房号", "qDate", "zDate", "最新交费日期", "电数", "水数", "房租"});
    }
    static QStringList charges(Connection &c)
    {
        return rows(c, QStringLiteral("select * from 收费表"),
                    {"房号",     "项目",     "房屋类型", "承租人",   "qDate",    "zDate",
                     "交费日期", "上次电数", "本次电数", "上次水数", "本次水数", "水费",
                     "电费",     "房租",     "其他费",   "供暖费",   "卫生费",   "停车费",
                     "合计",     "备注",     "登记人",   "状态",     "负责人"});
    }

private slots:
    void pay_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QStringList>("houses"); // one tenancy each, read as request() has it
        QTest::addColumn<QStringList>("after");  // 出租表 after the payment
        const QString unpaid = QStringLiteral("|2024-01-01|2024-01-31|2024-01-01|100|20|800");
        const QString paid = QStringLiteral("|2024-02-01|2024-02-29|2024-02-03|120|23|800");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e);
            QTest::newRow(qPrintable(n + " another house untouched"))
                << e << QStringList{"101", "102"} << QStringList{"101" + paid, "102" + unpaid};
            // A house let twice by mistake: one tenancy moves on, as the lookup showed one.
            QTest::newRow(qPrintable(n + " house let twice"))
                << e << QStringList{"101", "101"} << QStringList{"101" + unpaid, "101" + paid};
        }
    }
    void pay()
    {
        QFETCH(Engine, engine);
        QFETCH(QStringList, houses);
        QFETCH(QStringList, after);
        TestContext t(engine);
        for (const QString &house : houses)
            addTenancy(*t.connection, house, "2024-01-31", 100, 20);
        QVERIFY(Rules::pay(*t.connection, request()));
        QCOMPARE(tenancies(*t.connection), after);
        // Exactly the columns of a payment; heating, sanitation and parking are in the total only.
        QCOMPARE(charges(*t.connection),
                 QStringList{
                     "101|房租|单间|张三|2024-02-01|2024-02-29|2024-02-03|100|120|<null>|<null>|12|"
                     "10.4|800|0|<null>|<null>|<null>|877.4|第一行\n第二行 \"'#|qq|已交费|<null>"});
    }

    void emptyAmountIsNull_data() { TestDatabase::engineRows(); }
    // An emptied rent is stored empty; the total is the one the window last computed.
    void emptyAmountIsNull()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        addTenancy(*t.connection, "101", "2024-01-31", 100, 20);
        Rules::PayRequest r = request();
        r.rent.clear();
        QVERIFY(Rules::pay(*t.connection, r));
        QCOMPARE(rows(*t.connection, "select * from 收费表", {"房租", "合计"}),
                 QStringList{"<null>|877.4"});
    }

    void refusedCharge_data() { TestDatabase::engineRows(); }
    // The charge the engine refuses takes the tenancy's move with it.
    void refusedCharge()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        addTenancy(*t.connection, "101", "2024-01-31", 100, 20);
        const QStringList before = tenancies(*t.connection);
        t.db.refuse("INSERT", "收费表");
        QVERIFY_THROWS_EXCEPTION(DbError, Rules::pay(*t.connection, request()));
        QCOMPARE(tenancies(*t.connection), before);
        QCOMPARE(charges(*t.connection), QStringList());
        QCOMPARE(t.connection->transactionDepth(), 0);
    }

    void twoCopies_data() { TestDatabase::engineRows(); }
    // Two copies read the same tenancy and both take its payment: the first lands, the second is
    // told and writes nothing, so the period is not paid twice.
    void twoCopies()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        addTenancy(*t.connection, "101", "2024-01-31", 100, 20);
        std::unique_ptr<Connection> other = t.db.connect("s");
        Rules::PayRequest second = request();
        second.powerReading = "130";
        second.total = "900";
        QVERIFY(Rules::pay(*t.connection, request()));
        try {
            Rules::pay(*other, second);
            QFAIL("the second payment landed");
        } catch (const Rules::PaymentConflict &e) {
            QVERIFY(e.message().contains(QStringLiteral("房号101的出租信息在您查找之后已被修改")));
        }
        QCOMPARE(tenancies(*other), QStringList{"101|2024-02-01|2024-02-29|2024-02-03|120|23|800"});
        QCOMPARE(rows(*other, "select * from 收费表", {"本次电数", "合计"}),
                 QStringList{"120|877.4"});
        QCOMPARE(other->transactionDepth(), 0);
    }

    void unchangedElsewhere_data() { TestDatabase::engineRows(); }
    // A change that does not move the tenancy on (its rent, say) does not stop the payment; one
    // of its readings changed does.
    void unchangedElsewhere()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        addTenancy(*t.connection, "101", "2024-01-31", 100, 20);
        t.execute("update 出租表 set 房租=900");
        QVERIFY(Rules::pay(*t.connection, request()));
        addTenancy(*t.connection, "201", "2024-01-31", 100, 20);
        t.execute(QStringLiteral("update 出租表 set 水数=21 where 房号=") +
                  t.ctx.dialect().str(u"201"));
        Rules::PayRequest r = request();
        r.houseNo = "201";
        QVERIFY_THROWS_EXCEPTION(Rules::PaymentConflict, Rules::pay(*t.connection, r));
        QCOMPARE(charges(*t.connection).size(), 1);
    }

    void checkedOut_data() { TestDatabase::engineRows(); }
    // A tenancy checked out meanwhile is not brought back; the payment taken is still recorded.
    void checkedOut()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        QVERIFY(!Rules::pay(*t.connection, request()));
        QCOMPARE(tenancies(*t.connection), QStringList());
        QCOMPARE(rows(*t.connection, "select * from 收费表", {"房号", "合计"}),
                 QStringList{"101|877.4"});
    }

    void badInput_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e);
            QTest::newRow(qPrintable(n + " letters in water reading"))
                << e << "water"
                << "2a" << QStringLiteral("本次水表数“2a”不是整数,请改正后再保存。");
            QTest::newRow(qPrintable(n + " empty power reading"))
                << e << "power"
                << "" << QStringLiteral("本次电表数“”不是整数,请改正后再保存。");
            QTest::newRow(qPrintable(n + " a lone point for 电费"))
                << e << "powerCharge"
                << "." << QStringLiteral("电费“.”不是有效的金额,请改正后再保存。");
        }
    }
    // What cannot be stored is named before anything is written.
    void badInput()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestContext t(engine);
        addTenancy(*t.connection, "101", "2024-01-31", 100, 20);
        const QStringList before = tenancies(*t.connection);
        Rules::PayRequest r = request();
        if (field == "water")
            r.waterReading = text;
        else if (field == "power")
            r.powerReading = text;
        else
            r.powerCharge = text;
        try {
            Rules::pay(*t.connection, r);
            QFAIL("saved");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(tenancies(*t.connection), before);
        QCOMPARE(charges(*t.connection), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPayment)
#include "tst_payment.moc"
