#include "JiaoFeiUt.h"
#include "ListWindow.h"
#include "PdfText.h"
#include "Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace ListWindow;

// The fee collection window driven as the operator drives it, on every engine in both dialects.
class TestJiaoFei : public QObject
{
    Q_OBJECT

    // A tenancy of house kind 单间 (0.52 a unit of power, 3.5 of water), paid up to zDate.
    static void addTenancy(TestContext &t, const QString &houseNo,
                           const QString &zDate = "2024-01-30", const QString &kind = "单间",
                           const QString &tenant = "张三")
    {
        const Dialect &d = t.ctx.dialect();
        t.execute(QStringLiteral(
                      "insert into 出租表(房号,承租人,房屋类型,房租,电数,水数,供暖费,卫生费,停车费,"
                      "qDate,zDate,最新交费日期) values(%1,%2,%3,800,100,20,30,5,20,%4,%5,%4)")
                      .arg(d.str(houseNo), d.str(tenant), d.str(kind), d.str(u"2024-01-01"),
                           d.str(zDate)));
    }

    static TJiaoFeiFm *openWindow(TestContext &t, const QString &passed = QString())
    {
        auto *w = new TJiaoFeiFm(t.ctx);
        if (!passed.isNull())
            w->setPassedHouseNo(passed);
        w->show();
        return w;
    }
    // Types over what the box holds, as one edit: an amount box emptied on the way becomes "0".
    static void overtype(QWidget *w, const char *name, const QString &text)
    {
        box(w, name)->selectAll();
        typeIn(box(w, name), text);
    }
    static QString text(QWidget *w, const char *name) { return box(w, name)->text(); }
    static void lookUp(QWidget *w, const QString &typed)
    {
        retype(box(w, "Edit1"), typed);
        QTest::keyClick(box(w, "Edit1"), Qt::Key_Return);
    }
    // The texts of the fields a lookup fills, "name=text" in a fixed order.
    static QString shown(QWidget *w)
    {
        QStringList out;
        for (const char *name : {"Edit12", "Edit2", "Edit3", "Edit15", "Edit16", "Edit5", "Edit13",
                                 "Edit6", "Edit14", "Edit8", "Edit7", "Edit11", "Edit9", "Edit17",
                                 "Edit18", "Edit20", "Edit19", "Edit10"})
            out << text(w, name);
        out << child<QDateEdit>(w, "DateTimePicker1")->date().toString(Qt::ISODate)
            << child<QDateEdit>(w, "DateTimePicker2")->date().toString(Qt::ISODate);
        return out.join(u' ');
    }
    static QStringList rows(TestContext &t, const QString &select, const QStringList &columns)
    {
        return TestDatabase::rowTexts(*t.connection, select, columns);
    }
    static QStringList tenancies(TestContext &t)
    {
        return rows(t, "select * from 出租表 order by 房号",
                    {"房号", "qDate", "zDate", "最新交费日期", "电数", "水数"});
    }
    static QStringList charges(TestContext &t)
    {
        return rows(t, "select * from 收费表",
                    {"房号",     "项目",     "房屋类型", "承租人",   "qDate",    "zDate",
                     "交费日期", "上次电数", "本次电数", "上次水数", "本次水数", "水费",
                     "电费",     "房租",     "其他费",   "供暖费",   "卫生费",   "停车费",
                     "合计",     "备注",     "登记人",   "状态"});
    }

private slots:
    void lookup_data() { engineDialectRows(); }
    // A typed number is trimmed and looked up; the window shows the tenancy, its kind's prices and
    // one month from the day after the period paid; the total adds the eight amounts.
    void lookup()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        addTenancy(t, "1\"0'1", "2024-01-30");
        addTenancy(t, "102", "2024-03-31", "没有的类型", "李四");
        TJiaoFeiFm *w = openWindow(t);
        QCOMPARE(w->size(), QSize(554, 665));
        QCOMPARE(w->windowTitle(), QStringLiteral("交费"));
        QCOMPARE(shown(w), QStringLiteral(" "
                                          "  1 4 0 0 0 0 0 0 0 0 0 0 0 0 0 ") +
                               shown(w).right(21)); // the dates are not set before a lookup
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("房租"));
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->count(), 7);
        QCOMPARE(text(w, "Edit21"), QStringLiteral("1"));
        QCOMPARE(child<QDateEdit>(w, "DateTimePicker3")->date(), QDate::currentDate());

        overtype(w, "Edit20", "15"); // 网费 is kept by a lookup
        lookUp(w, "  1\"0'1 ");
        QCOMPARE(text(w, "Edit1"), QStringLiteral("1\"0'1"));
        QCOMPARE(shown(w),
                 QStringLiteral("1\"0'1 张三 单间 0.52 3.5 100 20 100 20 0 0 800 0 30 5 15 20 870 "
                                "2024-01-31 2024-02-28"));
        // A kind that is gone leaves the prices of the house before.
        overtype(w, "Edit21", "3");
        lookUp(w, "102");
        QCOMPARE(
            shown(w),
            QStringLiteral("102 李四 没有的类型 0.52 3.5 100 20 100 20 0 0 800 0 30 5 15 20 870 "
                           "2024-04-01 2024-04-30"));
        QCOMPARE(text(w, "Edit21"), QStringLiteral("3")); // untouched, and not used by the lookup
        // An unknown house is said so, and the tenancy loaded stays.
        t.prompts.expectMessage("没有找到改房屋的出租信息!");
        lookUp(w, "999");
        QVERIFY(t.prompts.verify());
        QCOMPARE(text(w, "Edit12"), QStringLiteral("102"));
        delete w;
    }

    // What the operator cannot change is disabled or read-only, and its label greyed.
    void layout()
    {
        TestContext t(Engine::SQLite);
        TJiaoFeiFm *w = openWindow(t);
        QStringList disabled, greyed;
        for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
            if (!e->isEnabled())
                disabled << e->objectName();
        }
        for (QLabel *l : w->findChildren<QLabel *>()) {
            if (!l->isEnabled())
                greyed << l->text();
        }
        disabled.sort();
        greyed.sort();
        QCOMPARE(disabled,
                 sorted({"Edit10", "Edit13", "Edit15", "Edit16", "Edit2", "Edit3", "Edit5"}));
        QCOMPARE(greyed, sorted({"承租人", "房屋类型", "房号", "上次电表数", "上次水表数",
                                 "电费(每度)", "水费(每吨)"}));
        QVERIFY(box(w, "Edit12")->isReadOnly());
        QVERIFY(child<QComboBox>(w, "ComboBox1")->lineEdit()->isReadOnly());
        delete w;
    }

    void passedHouse_data() { engineDialectRows(); }
    // The tenancy browser's house number is in the box and looked up as the window shows; the
    // button beside the box looks up too.
    void passedHouse()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        t.session.shouFeiHouPrt = true;
        addTenancy(t, "101");
        addTenancy(t, "102", "2024-05-31", "单间", "李四");
        TJiaoFeiFm *w = openWindow(t, "101");
        QCOMPARE(text(w, "Edit1"), QStringLiteral("101"));
        QCOMPARE(text(w, "Edit2"), QStringLiteral("张三"));
        QVERIFY(child<QCheckBox>(w, "CheckBox1")->isChecked());
        QVERIFY(box(w, "Edit1")->hasFocus() || QApplication::focusWidget() == nullptr);
        overtype(w, "Edit1", "102");
        click(w, "Button3");
        QCOMPARE(text(w, "Edit2"), QStringLiteral("李四"));
        delete w;
    }

    void nullColumn_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("column");
        for (Engine e : TestDatabase::engines()) {
            for (const char *c : {"承租人", "电数", "卫生费", "zDate"})
                QTest::newRow(qPrintable(TestDatabase::engineName(e) + u' ' + QString::fromUtf8(c)))
                    << e << QString::fromUtf8(c);
        }
    }
    // A tenancy with a hole is named and fills nothing: the one shown before stays whole.
    void nullColumn()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, column);
        TestContext t(engine);
        addTenancy(t, "101");
        addTenancy(t, "102", "2024-05-31", "单间", "李四");
        t.execute(QStringLiteral("update 出租表 set %1=null where 房号=%2")
                      .arg(column, t.ctx.dialect().str(u"102")));
        TJiaoFeiFm *w = openWindow(t, "101");
        const QString before = shown(w);
        t.prompts.expectMessage(
            QStringLiteral(
                "该房屋出租信息中的“%1”是空的,无法交费。\n请先在出租管理中补上,再来交费。")
                .arg(column));
        lookUp(w, "102");
        QVERIFY(t.prompts.verify());
        QCOMPARE(shown(w), before);
        delete w;
    }

    void charges_data() { engineDialectRows(); }
    // New readings become charges at the kind's prices, and the total follows at once.
    void charges()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        addTenancy(t, "101");
        TJiaoFeiFm *w = openWindow(t, "101");
        QCOMPARE(text(w, "Edit10"), QStringLiteral("855"));
        overtype(w, "Edit6", "120");
        QCOMPARE(text(w, "Edit8"), QStringLiteral("10.4"));
        QCOMPARE(text(w, "Edit10"), QStringLiteral("865.4"));
        overtype(w, "Edit14", "23");
        QCOMPARE(text(w, "Edit7"), QStringLiteral("10.5"));
        QCOMPARE(text(w, "Edit10"), QStringLiteral("875.9"));
        // A lower reading charges less than nothing.
        overtype(w, "Edit6", "90");
        QCOMPARE(text(w, "Edit8"), QStringLiteral("-5.2"));
        QCOMPARE(text(w, "Edit10"), QStringLiteral("860.3"));
        // A reading that is no number keeps the charge shown.
        box(w, "Edit14")->end(false);
        typeIn(box(w, "Edit14"), "x");
        QCOMPARE(text(w, "Edit14"), QStringLiteral("23x"));
        QCOMPARE(text(w, "Edit7"), QStringLiteral("10.5"));
        // An amount emptied becomes 0; an emptied rent leaves the total as it was.
        retype(box(w, "Edit17"), "");
        QCOMPARE(text(w, "Edit17"), QStringLiteral("0"));
        QCOMPARE(text(w, "Edit10"), QStringLiteral("830.3"));
        retype(box(w, "Edit11"), "");
        QCOMPARE(text(w, "Edit11"), QString());
        QCOMPARE(text(w, "Edit10"), QStringLiteral("830.3"));
        overtype(w, "Edit11", "700.25");
        QCOMPARE(text(w, "Edit10"), QStringLiteral("730.55"));
        overtype(w, "Edit9", "1.5");
        QCOMPARE(text(w, "Edit10"), QStringLiteral("732.05"));
        // Letters in 卫生费 stop the total.
        overtype(w, "Edit18", "a");
        QCOMPARE(text(w, "Edit10"), QStringLiteral("732.05"));
        delete w;
    }

    void months_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QDate>("to");
        QTest::newRow("3") << "3"
                           << "3" << QDate(2024, 4, 29);
        QTest::newRow("03") << "03"
                            << "3" << QDate(2024, 4, 29);
        QTest::newRow("0: the day before") << "0"
                                           << "0" << QDate(2024, 1, 30);
        QTest::newRow("empty: one month") << ""
                                          << "1" << QDate(2024, 2, 28);
    }
    // Enter in 月数 sets 止期 from 起期; 起期 changed by hand moves 止期 only at the next Enter.
    void months()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(QDate, to);
        TestContext t(Engine::SQLite);
        addTenancy(t, "101", "2024-01-30");
        TJiaoFeiFm *w = openWindow(t, "101");
        QCOMPARE(child<QDateEdit>(w, "DateTimePicker2")->date(), QDate(2024, 2, 28));
        overtype(w, "Edit21", typed);
        QTest::keyClick(box(w, "Edit21"), Qt::Key_Return);
        QCOMPARE(text(w, "Edit21"), after);
        QCOMPARE(child<QDateEdit>(w, "DateTimePicker2")->date(), to);
        delete w;
    }

    void keyFilters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shows");
        for (const char *amount : {"Edit8", "Edit7", "Edit11", "Edit9", "Edit17", "Edit20"}) {
            QTest::newRow(qPrintable(QLatin1String(amount) + " decimal")) << amount << "12.5"
                                                                          << "12.5";
            QTest::newRow(qPrintable(QLatin1String(amount) + " letters, sign, second point"))
                << amount << "1a-2.3.4"
                << "12.34";
            QTest::newRow(qPrintable(QLatin1String(amount) + " fifth decimal"))
                << amount << "0.123456"
                << "0.1234";
        }
        QTest::newRow("本次电表数 digits") << "Edit6"
                                           << "12.5a"
                                           << "125";
        QTest::newRow("月数 digits") << "Edit21"
                                     << "-2.x"
                                     << "2";
        QTest::newRow("本次水表数 any") << "Edit14"
                                        << "1a"
                                        << "1a";
        QTest::newRow("卫生费 any") << "Edit18"
                                    << "x"
                                    << "x";
    }
    void keyFilters()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, shows);
        TestContext t(Engine::SQLite);
        TJiaoFeiFm *w = openWindow(t);
        overtype(w, qPrintable(name), typed);
        QCOMPARE(text(w, qPrintable(name)), shows);
        delete w;
    }

    // The item is chosen from the list; keys typed into it are dropped.
    void itemBox()
    {
        TestContext t(Engine::SQLite);
        TJiaoFeiFm *w = openWindow(t);
        auto *item = child<QComboBox>(w, "ComboBox1");
        typeIn(item->lineEdit(), "xyz");
        QCOMPARE(item->currentText(), QStringLiteral("房租"));
        item->setFocus();
        QTest::keyClick(item, Qt::Key_Down);
        QVERIFY(item->currentText() != QStringLiteral("xyz"));
        QCOMPARE(item->findText(item->currentText()) >= 0, true);
        delete w;
    }

    void save_data() { engineDialectRows(); }
    // 确定 asks, moves the tenancy on, records the charge with exactly its columns, says 完成!,
    // prints when asked and closes. The 交费日期 box is the day paid.
    void save()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        t.session.shouFeiHouPrt = true;
        addTenancy(t, "101", "2024-01-30");
        addTenancy(t, "102", "2024-01-30", "单间", "李四");
        QPointer<TJiaoFeiFm> w = openWindow(t, "101");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
        overtype(w, "Edit6", "120");
        overtype(w, "Edit14", "23");
        overtype(w, "Edit20", "10");
        overtype(w, "Edit9", "2");
        auto *item = child<QComboBox>(w, "ComboBox1");
        item->setCurrentIndex(item->findText("水电费"));
        child<QPlainTextEdit>(w, "Memo1")->setPlainText("第一行\n\"'#");
        child<QDateEdit>(w, "DateTimePicker3")->setDate(QDate(2024, 2, 2));
        overtype(w, "Edit21", "2");
        QTest::keyClick(box(w, "Edit21"), Qt::Key_Return);
        QCOMPARE(text(w, "Edit10"), QStringLiteral("887.9"));

        t.prompts.expectQuestion(QStringLiteral("下次交费日期(zDate)是(\"2024-03-30\") ,请您确认!"),
                                 true);
        t.prompts.expectMessage("完成!");
        t.prompts.expectPreview(QString(), pdf); // 收费后打印 is ticked
        click(w, "Button1");
        QVERIFY(t.prompts.verify());
        QTRY_VERIFY(!w);
        QCOMPARE(tenancies(t), (QStringList{"101|2024-01-31|2024-03-30|2024-02-02|120|23",
                                            "102|2024-01-01|2024-01-30|2024-01-01|100|20"}));
        QCOMPARE(charges(t),
                 QStringList{"101|水电费|单间|张三|2024-01-31|2024-03-30|2024-02-02|100|120|<null>|"
                             "<null>|10.5|10.4|800|2|<null>|<null>|<null>|887.9|第一行\n\"'#|qq|"
                             "已交费"});
        // The receipt printed after the save shows the fields as saved.
        const QString printed = PdfText::blanksFolded(PdfText::extract(pdf));
        for (const char *shown : {"合计:887.9", "起期: 2024-01-31止期: 2024-03-30", "项目:水电费",
                                  "本次水数:23", "房号:101", "承租人:张三", "收款人:qq"})
            QVERIFY2(printed.contains(QString::fromUtf8(shown)), shown);
    }

    void refusals_data() { engineDialectRows(); }
    // Nothing loaded, a total of 0, a No: each stops before anything is written, window open.
    void refusals()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        addTenancy(t, "101");
        TJiaoFeiFm *w = openWindow(t);
        t.prompts.expectMessage("请先输入房号后安回车键,确定出租信息,然后再输入实收租金!");
        click(w, "Button1");
        QVERIFY(t.prompts.verify());
        lookUp(w, "101");
        for (const char *name : {"Edit11", "Edit17", "Edit18", "Edit19"})
            overtype(w, name, "0");
        QCOMPARE(text(w, "Edit10"), QStringLiteral("0"));
        t.prompts.expectMessage("请输入实收租金!");
        click(w, "Button1");
        QVERIFY(t.prompts.verify());
        overtype(w, "Edit6", "90"); // a negative total may be saved; No keeps it unsaved
        t.prompts.expectQuestion(QStringLiteral("下次交费日期(zDate)是(\"2024-02-28\") ,请您确认!"),
                                 false);
        click(w, "Button1");
        QVERIFY(t.prompts.verify());
        QCOMPARE(charges(t), QStringList());
        QCOMPARE(tenancies(t), QStringList{"101|2024-01-01|2024-01-30|2024-01-01|100|20"});
        QVERIFY(w->isVisible());
        t.prompts.expectPreview(); // 打印 at any moment
        click(w, "Button4");
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void paidElsewhere_data() { engineDialectRows(); }
    // Another copy took the payment after this window looked the tenancy up: told, nothing written,
    // the window stays; looked up again, the next period is paid.
    void paidElsewhere()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        addTenancy(t, "101", "2024-01-30");
        TJiaoFeiFm *w = openWindow(t, "101");
        overtype(w, "Edit6", "120");

        // The other copy: a connection of its own, the same operator.
        std::unique_ptr<Connection> otherConnection = t.db.connect(dbKind);
        AppContext otherCtx{*otherConnection, t.session, t.prompts, t.ini, t.windows};
        QPointer<TJiaoFeiFm> first = new TJiaoFeiFm(otherCtx);
        first->setPassedHouseNo("101");
        first->show();
        t.prompts.expectQuestion(QStringLiteral("下次交费日期(zDate)是(\"2024-02-28\") ,请您确认!"),
                                 true);
        t.prompts.expectMessage("完成!");
        click(first, "Button1");
        QTRY_VERIFY(!first);

        t.prompts.expectQuestion(QStringLiteral("下次交费日期(zDate)是(\"2024-02-28\") ,请您确认!"),
                                 true);
        t.prompts.expectMessage(QStringLiteral(
            "房号101的出租信息在您查找之后已被修改(可能已在别处交费),这次交费没有保存。\n"
            "请重新查找该房屋后再交费。"));
        click(w, "Button1");
        QVERIFY(t.prompts.verify());
        QVERIFY(w->isVisible());
        QCOMPARE(tenancies(t), QStringList{"101|2024-01-31|2024-02-28|" +
                                           QDate::currentDate().toString(Qt::ISODate) + "|100|20"});
        QCOMPARE(rows(t, "select * from 收费表", {"本次电数", "合计"}), QStringList{"100|855"});

        lookUp(w, "101");
        QCOMPARE(child<QDateEdit>(w, "DateTimePicker1")->date(), QDate(2024, 2, 29));
        QCOMPARE(child<QDateEdit>(w, "DateTimePicker2")->date(), QDate(2024, 3, 28));
        delete w;
    }

    void refusedCharge_data() { engineDialectRows(); }
    // The engine refuses the charge: the operator is told why and the tenancy is as it was.
    void refusedCharge()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        addTenancy(t, "101");
        TJiaoFeiFm *w = openWindow(t, "101");
        overtype(w, "Edit6", "120");
        t.db.refuse("INSERT", "收费表");
        t.prompts.expectQuestion(QString(), true);
        t.prompts.expectMessage();
        click(w, "Button1");
        QVERIFY(t.prompts.verify());
        QVERIFY(t.prompts.messages().value(0).startsWith(
            QStringLiteral("交费没有保存,什么也没有改动。\n")));
        QCOMPARE(tenancies(t), QStringList{"101|2024-01-01|2024-01-30|2024-01-01|100|20"});
        QCOMPARE(charges(t), QStringList());
        QVERIFY(w->isVisible());
        delete w;
    }

    // Letters in 本次水表数 cannot be stored as a reading: named, nothing written.
    void letteredReading()
    {
        TestContext t(Engine::SQLite);
        addTenancy(t, "101");
        TJiaoFeiFm *w = openWindow(t, "101");
        overtype(w, "Edit14", "2x");
        t.prompts.expectQuestion(QString(), true);
        t.prompts.expectMessage(QStringLiteral("本次水表数“2x”不是整数,请改正后再保存。"));
        click(w, "Button1");
        QVERIFY(t.prompts.verify());
        QCOMPARE(charges(t), QStringList());
        QCOMPARE(tenancies(t), QStringList{"101|2024-01-01|2024-01-30|2024-01-01|100|20"});
        delete w;
    }
};

QTEST_MAIN(TestJiaoFei)
#include "tst_jiaofei.moc"
