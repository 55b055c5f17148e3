#include "ListWindow.h"
#include "SysInfoUt.h"

#include <QCheckBox>
#include <QLineEdit>

using ListWindow::Shown;

class TestSysInfo : public QObject
{
    Q_OBJECT

    // de.ini as installed, with the two switches opposite to what the session started with,
    // so a window that reads de.ini instead of the session shows the wrong boxes.
    static QByteArray installedIni()
    {
        return "[part1]\r\n"
               "softname=Quenlor\r\n"
               "RemindYN=0\r\n"
               "abc=a\r\n"
               "ShouFeiHouPrt=1\r\n"
               "csaccess=Provider=SQLite;Data Source=data.db\r\n";
    }

    static QStringList storedDays(TestContext &desk)
    {
        return desk.column(QStringLiteral("select * from 系统表"), QStringLiteral("提前天数"));
    }

private slots:
    void initTestCase() { TestDatabase::engines(); }

    // The boxes show the session values of this run; the days come from 系统表.
    void opening()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        desk.writeIni(installedIni());
        desk.session.remindYN = true;
        desk.session.shouFeiHouPrt = false;
        Shown w(new TSysInfoFm(desk.ctx));
        QCOMPARE(w->windowTitle(), QStringLiteral("系统设置"));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(w.child<QCheckBox>("CheckBox1")->text(), QStringLiteral("是否显示提醒"));
        QCOMPARE(w.child<QCheckBox>("CheckBox2")->text(), QStringLiteral("收费后打印"));
        QVERIFY(w.child<QCheckBox>("CheckBox1")->isChecked());
        QVERIFY(!w.child<QCheckBox>("CheckBox2")->isChecked());
        QCOMPARE(w.child<QLineEdit>("Edit1")->text(), QStringLiteral("3"));
        QVERIFY(desk.prompts.verify());
    }

    // The days box takes digits only, whatever is typed.
    void daysTakeDigitsOnly()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        Shown w(new TSysInfoFm(desk.ctx));
        auto *days = w.child<QLineEdit>("Edit1");
        days->clear();
        QTest::keyClicks(days, QStringLiteral("1a-2 .3"));
        QCOMPARE(days->text(), QStringLiteral("123"));
        QTest::keyClick(days, Qt::Key_Backspace);
        QCOMPARE(days->text(), QStringLiteral("12"));
    }

    // 保存 on every engine and dialect: the statement is unquoted, so it reads the same in all.
    void save_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("remind");
        QTest::addColumn<bool>("print");
        QTest::addColumn<QString>("stored"); // empty: refused with the days message
        for (Engine e : TestDatabase::engines()) {
            for (const QString &kind :
                 {QStringLiteral("a"), QStringLiteral("s"), QStringLiteral("0")}) {
                const QString n =
                    TestDatabase::engineName(e) + QStringLiteral(" abc=") + kind + u' ';
                auto row = [&](const char *name, const char *typed, bool remind, bool print,
                               const char *stored) {
                    QTest::newRow(qPrintable(n + QLatin1String(name)))
                        << e << kind << QString::fromLatin1(typed) << remind << print
                        << QString::fromLatin1(stored);
                };
                row("seven", "7", true, false, "7");
                row("leading zeros", "007", false, true, "7");
                row("double zero passes", "00", true, true, "0");
                row("both off", "30", false, false, "30");
                row("empty", "", true, true, "");
                row("zero", "0", false, false, "");
            }
        }
    }
    void save()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QString, typed);
        QFETCH(bool, remind);
        QFETCH(bool, print);
        QFETCH(QString, stored);
        TestContext desk(engine, dbKind);
        desk.writeIni(installedIni());
        desk.session.remindYN = !remind;
        desk.session.shouFeiHouPrt = !print;
        const SessionValues before = desk.session;
        // A second row: the update has no condition and reaches every row.
        desk.connection->execute(QStringLiteral("insert into 系统表(提前天数) values(5)"));

        Shown w(new TSysInfoFm(desk.ctx));
        auto *days = w.child<QLineEdit>("Edit1");
        days->clear();
        QTest::keyClicks(days, typed);
        if (remind != w.child<QCheckBox>("CheckBox1")->isChecked())
            w.click("CheckBox1");
        if (print != w.child<QCheckBox>("CheckBox2")->isChecked())
            w.click("CheckBox2");

        if (stored.isEmpty()) {
            desk.prompts.expectMessage(QStringLiteral("请填写提前的天数!"));
            w.click("Button1");
            QVERIFY(desk.prompts.verify());
            QVERIFY(w->isVisible());
            QCOMPARE(storedDays(desk), QStringList({QStringLiteral("3"), QStringLiteral("5")}));
            QCOMPARE(desk.iniBytes(), installedIni());
            return;
        }
        desk.prompts.expectMessage(QStringLiteral("成功,下次启动软件后生效!"));
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        QTRY_VERIFY(w.gone());
        QCOMPARE(storedDays(desk), QStringList({stored, stored}));
        // Both keys rewritten in place as 1/0; every other line kept as it was.
        QByteArray expected = installedIni();
        expected.replace("RemindYN=0", remind ? "RemindYN=1" : "RemindYN=0");
        expected.replace("ShouFeiHouPrt=1", print ? "ShouFeiHouPrt=1" : "ShouFeiHouPrt=0");
        QCOMPARE(desk.iniBytes(), expected);
        // The running program goes on with what it started with.
        QCOMPARE(desk.session.remindYN, before.remindYN);
        QCOMPARE(desk.session.shouFeiHouPrt, before.shouFeiHouPrt);
        QCOMPARE(desk.session.remindDays, before.remindDays);
    }

    // Keys missing from de.ini are added to its section.
    void keysAdded()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        desk.writeIni("[part1]\nabc=a\n");
        Shown w(new TSysInfoFm(desk.ctx));
        w.click("CheckBox1");
        desk.prompts.expectMessage(QStringLiteral("成功,下次启动软件后生效!"));
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        QCOMPARE(desk.iniValue("RemindYN"), QStringLiteral("1"));
        QCOMPARE(desk.iniValue("ShouFeiHouPrt"), QStringLiteral("0"));
        QVERIFY(desk.iniBytes().startsWith("[part1]\nabc=a\n"));
    }

    // Reopened in the same run: the boxes as at start-up, the days as saved.
    void reopenAfterSave()
    {
        for (Engine e : TestDatabase::engines()) {
            TestContext desk(e, QStringLiteral("s"));
            desk.writeIni(installedIni());
            desk.session.remindYN = false;
            desk.session.shouFeiHouPrt = false;
            {
                Shown w(new TSysInfoFm(desk.ctx));
                w.child<QLineEdit>("Edit1")->clear();
                QTest::keyClicks(w.child<QLineEdit>("Edit1"), QStringLiteral("12"));
                w.click("CheckBox1");
                w.click("CheckBox2");
                desk.prompts.expectMessage(QStringLiteral("成功,下次启动软件后生效!"));
                w.click("Button1");
                QTRY_VERIFY(w.gone());
            }
            QCOMPARE(desk.iniValue("RemindYN"), QStringLiteral("1"));
            Shown w(new TSysInfoFm(desk.ctx));
            QVERIFY(!w.child<QCheckBox>("CheckBox1")->isChecked());
            QVERIFY(!w.child<QCheckBox>("CheckBox2")->isChecked());
            QCOMPARE(w.child<QLineEdit>("Edit1")->text(), QStringLiteral("12"));
            QVERIFY(desk.prompts.verify());
        }
    }

    // A number the column cannot hold: a message of the window's own, de.ini untouched, window
    // open.
    void updateFails()
    {
        // Just past what the login reads as a number (a file database would store it), and
        // past what any integer column holds.
        for (Engine e : TestDatabase::engines()) {
            for (const char *typed : {"2147483648", "99999999999999999999"}) {
                TestContext desk(e, QStringLiteral("a"));
                desk.writeIni(installedIni());
                Shown w(new TSysInfoFm(desk.ctx));
                w.click("CheckBox1");
                auto *days = w.child<QLineEdit>("Edit1");
                days->clear();
                QTest::keyClicks(days, QString::fromLatin1(typed));
                desk.prompts.expectMessage(QStringLiteral("提前的天数太大,最多2147483647天!"));
                w.click("Button1");
                QVERIFY(desk.prompts.verify());
                QVERIFY(w->isVisible());
                QCOMPARE(desk.iniBytes(), installedIni());
                QCOMPARE(storedDays(desk), QStringList{QStringLiteral("3")});
            }
        }
    }

    void cancelChangesNothing()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        desk.writeIni(installedIni());
        Shown w(new TSysInfoFm(desk.ctx));
        QTest::keyClicks(w.child<QLineEdit>("Edit1"), QStringLiteral("9"));
        w.click("CheckBox1");
        w.click("Button2");
        QTRY_VERIFY(w.gone());
        QCOMPARE(desk.iniBytes(), installedIni());
        QCOMPARE(storedDays(desk), QStringList{QStringLiteral("3")});
        QVERIFY(desk.prompts.verify());
    }
};

QTEST_MAIN(TestSysInfo)
#include "tst_sysinfo.moc"
