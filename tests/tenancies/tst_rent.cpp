/*
 * Drives the letting window through the operator's steps and checks what reaches the database.
 * Houses come from the TenancyDesk helpers with 电数 7, 水数 8 and a 900 rent unless given, and the
 * window's today is pinned to 2024-01-31 so every computed date is fixed. The main scenario looks
 * a house up, changes pay type and dates, types through the input filters, confirms, and reads the
 * stored 出租表 row and house state back. The refused cases check that a rejected 确定 leaves all four
 * tenancy tables unchanged and the window open; two smaller tests cover equal contract dates and a
 * pay type without a month count.
 */
#include "HouseManageUt.h"
#include "RentUt.h"
#include "TenancyDesk.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

using namespace ListWindow;
using namespace TenancyDesk;

namespace {

const QDate Jan31(2024, 1, 31);
const QString NotFree = QStringLiteral("该房屋状态不是待租,请选择其他房屋");
const QString PressEnter =
    QStringLiteral("请先在房号框中输入房号并按回车键查找房屋,然后再点击确定。");

TRentFm *openRent(TestContext &t)
{
    // setToday comes before show, and the checks that follow expect dates counted from 2024-01-31.
    auto *w = new TRentFm(t.ctx);
    w->setToday(Jan31);
    w->show();
    return w;
}

void lookUp(TRentFm *w, const QString &houseNo)
{
    // Enter in Edit1 starts the lookup; typing alone does not, which the "no lookup" case relies
    // on.
    QLineEdit *e = box(w, "Edit1");
    retype(e, houseNo);
    QTest::keyClick(e, Qt::Key_Return);
}

QDate date(QWidget *w, const char *name)
{
    return child<QDateEdit>(w, name)->date();
}

// The tenant's boxes an operator must fill, and the house looked up.
void fillTenant(TRentFm *w, const QString &tenant)
{
    retype(box(w, "Edit10"), tenant);
    retype(box(w, "Edit13"), QStringLiteral("110101"));
}

} // namespace

class TestRent : public QObject
{
    Q_OBJECT

private slots:
    void letHouse_data() { engineDialectRows(); }
    // The operator's whole road: lookup (trimmed, refusals first), the dates, the filters, the
    // delimiters of both dialects, confirm; the register's 已租 list shows the house.
    void letHouse()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        // 101 is free with a fractional rent; 102 is stored with a tenant name as its state, so
        // its lookup must be refused.
        addHouse(t, "101", "待租", "900.5");
        addHouse(t, "102", "李四");
        TRentFm *w = openRent(t);
        QCOMPARE(w->windowTitle(), QStringLiteral("出租"));
        // Before any lookup Edit4 shows "0" and Edit3 is empty; the lookup later fills them with
        // the house's 电数 7 and 水数 8.
        QCOMPARE(box(w, "Edit4")->text(), QStringLiteral("0"));
        QCOMPARE(box(w, "Edit3")->text(), QString());
        QCOMPARE(date(w, "DateTimePicker1"), Jan31);
        // After the lookup DateTimePicker2 moves on to 2024-02-29.
        QCOMPARE(date(w, "DateTimePicker2"), QDate(2024, 2, 28));
        QCOMPARE(date(w, "DateTimePicker4"), QDate(2025, 1, 29));
        auto *payType = child<QComboBox>(w, "ComboBox1");
        QCOMPARE(payType->currentText(), QStringLiteral("普通"));
        QCOMPARE(child<QComboBox>(w, "ComboBox2")->currentText(), QStringLiteral("男"));
        QCOMPARE(child<QComboBox>(w, "ComboBox3")->currentText(), QStringLiteral("身份证"));

        t.prompts.expectMessage(NotFree);
        // Padding is trimmed, so " 102 " still finds house 102 and is refused as not free, while
        // 999 finds nothing; after both no house is held and Edit2 stays empty.
        lookUp(w, " 102 ");
        t.prompts.expectMessage(QStringLiteral("没有找到改房屋的出租信息!"));
        lookUp(w, "999");
        QVERIFY(t.prompts.verify());
        QCOMPARE(box(w, "Edit2")->text(), QString());
        QCOMPARE(w->heldHouseNo(), QString());

        // A successful lookup raises no prompt, so verify passes with nothing announced.
        lookUp(w, "  101 ");
        QVERIFY(t.prompts.verify());
        QCOMPARE(w->heldHouseNo(), QStringLiteral("101"));
        QCOMPARE(box(w, "Edit2")->text(), QStringLiteral("单间"));
        QCOMPARE(box(w, "Edit3")->text(), QStringLiteral("7"));
        QCOMPARE(box(w, "Edit4")->text(), QStringLiteral("8"));
        QCOMPARE(box(w, "Edit5")->text(), QStringLiteral("900.5"));
        QCOMPARE(date(w, "DateTimePicker2"), QDate(2024, 2, 29));

        // Choosing 季付 (3 months) from the list counts from today; a new 起期 counts from it.
        payType->setFocus();
        // One Down step moves from 普通 to 季付; three months from 2024-01-31 give 2024-04-30 because
        // April has no 31st, and a start of 2024-03-15 gives 2024-04-15.
        QTest::keyClick(payType, Qt::Key_Down);
        QCOMPARE(payType->currentText(), QStringLiteral("季付"));
        QCOMPARE(date(w, "DateTimePicker2"), QDate(2024, 4, 30));
        child<QDateEdit>(w, "DateTimePicker1")->setDate(QDate(2024, 3, 15));
        QCOMPARE(date(w, "DateTimePicker2"), QDate(2024, 4, 15));

        // Filters: amounts keep one point and four decimals, meters digits only.
        retype(box(w, "Edit7"), "8a00.5.55");
        QCOMPARE(box(w, "Edit7")->text(), QStringLiteral("800.555"));
        retype(box(w, "Edit6"), "12.34567");
        QCOMPARE(box(w, "Edit6")->text(), QStringLiteral("12.3456"));
        retype(box(w, "Edit3"), "1.2x3");
        QCOMPARE(box(w, "Edit3")->text(), QStringLiteral("123"));
        // An emptied Edit9 is stored as 0 in 停车费.
        retype(box(w, "Edit9"), "");
        // Quotes and # in tenant and memo exercise the string delimiters of both dialects; the
        // surrounding spaces must be trimmed before storing.
        const QString tenant = QStringLiteral("张\"三'#");
        fillTenant(w, QStringLiteral("  ") + tenant + QStringLiteral(" "));
        child<QPlainTextEdit>(w, "Memo1")->setPlainText(QStringLiteral("备\"注'#"));
        QPointer<TRentFm> guard(w);
        t.prompts.expectMessage(QStringLiteral("ok"));
        // Confirming shows "ok" and then closes the window, which the guard then observes.
        click(w, "Button1");
        QVERIFY(t.prompts.verify());
        QTRY_VERIFY(!guard);

        // The house's state becomes the tenant's name.
        QCOMPARE(houseState(t, "101"), tenant);
        const auto let = rows(t, "select * from 出租表");
        QCOMPARE(let.size(), 1);
        const auto &r = let.first();
        QCOMPARE(r.value("房号"), QStringLiteral("101"));
        QCOMPARE(r.value("承租人"), tenant);
        QCOMPARE(r.value("付费类型"), QStringLiteral("季付"));
        QCOMPARE(r.value("房租"), QStringLiteral("900.5"));
        QCOMPARE(r.value("押金"), QStringLiteral("800.555"));
        QCOMPARE(r.value("卫生费"), QStringLiteral("12.3456"));
        QCOMPARE(r.value("停车费"), QStringLiteral("0"));
        QCOMPARE(r.value("电数"), QStringLiteral("123"));
        QCOMPARE(r.value("qDate"), QStringLiteral("2024-03-15"));
        QCOMPARE(r.value("zDate"), QStringLiteral("2024-04-15"));
        // 最新交费日期 is today, 2024-01-31, not the chosen start date.
        QCOMPARE(r.value("最新交费日期"), QStringLiteral("2024-01-31"));
        QCOMPARE(r.value("备注"), QStringLiteral("备\"注'#"));
        QCOMPARE(r.value("证件"), QStringLiteral("身份证"));

        // The register's 已租 choice lists it.
        auto *reg = new THouseManageFm(t.ctx);
        reg->show();
        click(reg, "RadioButton3");
        // Two rows: 102, stored with a tenant name from the start, and 101, let just now.
        QCOMPARE(reg->query()->rowCount(), 2);
        QVERIFY(pickText(reg->grid(), "房号", "101"));
        delete reg;
    }

    void refused_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<QString>("kase");
        QTest::addColumn<QString>("message");
        const QStringList cases{"reversed contract", "empty deposit", "no lookup",
                                "box changed",       "let meanwhile", "insert refused"};
        const QStringList messages{"合同时间设置逻辑错误!",
                                   "字体加黑的项目必须填写!",
                                   PressEnter,
                                   PressEnter,
                                   NotFree,
                                   ""};
        // Each case runs in every engine and both dialects; the empty message for "insert refused"
        // matches whatever error text the engine gives.
        for (Engine e : TestDatabase::engines()) {
            for (const char *kind : {"a", "s"}) {
                for (int i = 0; i < cases.size(); ++i)
                    QTest::newRow(qPrintable(TestDatabase::engineName(e) + u' ' +
                                             QLatin1String(kind) + u' ' + cases[i]))
                        << e << QString::fromLatin1(kind) << cases[i] << messages[i];
            }
        }
    }
    // Each way 确定 can be refused: its message, nothing written, the window still open.
    void refused()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QString, kase);
        QFETCH(QString, message);
        TestContext t(engine, dbKind);
        addHouse(t, "101", "待租");
        addHouse(t, "102", "待租");
        TRentFm *w = openRent(t);
        // Every case but "no lookup" starts from house 101 being held, so the refusal comes from
        // the one change made afterwards.
        if (kase != u"no lookup")
            lookUp(w, "101");
        fillTenant(w, QStringLiteral("张三"));
        if (kase == u"reversed contract")
            child<QDateEdit>(w, "DateTimePicker4")->setDate(Jan31.addDays(-1));
        else if (kase == u"empty deposit")
            retype(box(w, "Edit7"), "");
        else if (kase == u"no lookup") { // every required box filled, no Enter pressed
            // Edit3 is filled by hand because the lookup would normally fill it, leaving the
            // missing Enter as the only reason to refuse.
            retype(box(w, "Edit1"), "101");
            retype(box(w, "Edit3"), "5");
        } else if (kase == u"box changed")
            retype(box(w, "Edit1"), "102");
        else if (kase == u"let meanwhile")
            t.db.connect(dbKind)->execute(QStringLiteral("update 房屋表 set 状态=") +
                                          t.ctx.dialect().str(u"李四"));
        else if (kase == u"insert refused")
            t.db.refuse("INSERT", "出租表");
        // Taken after the setup writes, so only what 确定 writes, including 日志 rows, would show up
        // as a difference.
        const QString before = everything(t);
        t.prompts.expectMessage(message);
        click(w, "Button1");
        QVERIFY(t.prompts.verify());
        QCOMPARE(everything(t), before);
        QVERIFY(w->isVisible());
        delete w;
    }

    void equalContractDates()
    {
        TestContext t(Engine::SQLite);
        addHouse(t, "101", "待租");
        TRentFm *w = openRent(t);
        lookUp(w, "101");
        fillTenant(w, QStringLiteral("张三"));
        // A contract ending on its start date, 2024-01-31, is accepted and stored as is.
        child<QDateEdit>(w, "DateTimePicker4")->setDate(Jan31);
        t.prompts.expectMessage(QStringLiteral("ok"));
        click(w, "Button1");
        QVERIFY(t.prompts.verify());
        QCOMPARE(rows(t, "select * from 出租表").first().value("合同结束日期"),
                 QStringLiteral("2024-01-31"));
    }

    // A payment type without a month count leaves 止期 as the one before set it.
    void monthsMissing()
    {
        TestContext t(Engine::SQLite);
        // The new pay type has 天数 but no month count, so choosing it must not move 止期.
        t.execute(QStringLiteral("insert into 付费类型(付费类型,天数) values(\"月缺\",365)"));
        TRentFm *w = openRent(t);
        auto *payType = child<QComboBox>(w, "ComboBox1");
        payType->setFocus();
        // Three Down steps reach 年付, a year from 2024-01-31; a fourth reaches 月缺 and
        // DateTimePicker2 keeps 2025-01-31.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(payType, Qt::Key_Down);
        QCOMPARE(payType->currentText(), QStringLiteral("年付"));
        QCOMPARE(date(w, "DateTimePicker2"), QDate(2025, 1, 31));
        QTest::keyClick(payType, Qt::Key_Down);
        QCOMPARE(payType->currentText(), QStringLiteral("月缺"));
        QCOMPARE(date(w, "DateTimePicker2"), QDate(2025, 1, 31));
        QVERIFY(t.prompts.verify());
        delete w;
    }
};

QTEST_MAIN(TestRent)
#include "tst_rent.moc"
