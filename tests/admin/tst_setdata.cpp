#include "ConnectionString.h"
#include "DbError.h"
#include "ListWindow.h"
#include "SetDataUt.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using ListWindow::Shown;

namespace {

const QString restartMessage = QStringLiteral("软件重启后生效!");
const QString initialCs = QStringLiteral(
    "Provider=PostgreSQL;Persist Security Info=False;User ID=sa;Initial Catalog=book;"
    "Data Source=localhost");

QByteArray installedIni()
{
    return "[part1]\n"
           "abc=a\n"
           "csaccess=Provider=SQLite;Data Source=data.db\n"
           "ServerName=srv1\n"
           "DataBaseName=house\n"
           "UserName=sa\n"
           "PassWord=secret\n"
           "cs=Provider=PostgreSQL;Data Source=srv1;Initial Catalog=house\n";
}

QString composed(const QString &server, const QString &database, const QString &user,
                 const QString &password)
{
    return QStringLiteral("Provider=PostgreSQL;Password=%1;Persist Security Info=True;User ID=%2;"
                          "Initial Catalog=%3;Data Source=%4;")
        .arg(password, user, database, server);
}

// What 测试 shows of that string: the password never.
QString shown(const QString &server, const QString &database, const QString &user)
{
    return composed(server, database, user, QStringLiteral("******"));
}

bool serverAvailable()
{
    return TestDatabase::engines().contains(Engine::PostgreSQL);
}

} // namespace

class TestSetData : public QObject
{
    Q_OBJECT

    static void fill(const Shown<TSetDataFm> &w, const QString &server, const QString &database,
                     const QString &user, const QString &password)
    {
        QLineEdit *edits[] = {w.child<QComboBox>("ComboBox1")->lineEdit(),
                              w.child<QLineEdit>("Edit1"), w.child<QLineEdit>("Edit2"),
                              w.child<QLineEdit>("Edit3")};
        const QString texts[] = {server, database, user, password};
        for (int i = 0; i < 4; ++i) {
            edits[i]->clear();
            QTest::keyClicks(edits[i], texts[i]);
            QCOMPARE(edits[i]->text(), texts[i]);
        }
    }

    // Types the four fields and clicks 测试, which shows the string tried (the password masked;
    // any text when shownText is null), then "连接成功!" or 连接失败 with the engine's reason.
    static void testServerFields(TestContext &desk, const Shown<TSetDataFm> &w,
                                 const QString &server, const QString &database,
                                 const QString &user, const QString &password, bool reached,
                                 const QString &shownText = QString())
    {
        fill(w, server, database, user, password);
        if (shownText.isNull())
            desk.prompts.expectMessage();
        else
            desk.prompts.expectMessage(shownText);
        if (reached)
            desk.prompts.expectMessage(QStringLiteral("连接成功!"));
        else
            desk.prompts.expectMessage(); // 连接失败, then the engine's reason
        w.click("Button2");
        QVERIFY(desk.prompts.verify());
        if (!reached)
            QVERIFY(desk.prompts.messages().last().startsWith(QStringLiteral("连接失败\n")));
    }

    // The window over the de.ini an installation leaves.
    static TSetDataFm *installed(TestContext &desk)
    {
        desk.writeIni(installedIni());
        return new TSetDataFm(desk.ctx);
    }

    static void expectHiddenNotFreed(const Shown<TSetDataFm> &w)
    {
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w.gone());
        QVERIFY(!w->isVisible());
    }

    // The server of the test run, split into the four fields the operator would type.
    struct Server
    {
        QString address, user, password;
    };
    static Server testServer()
    {
        const ConnectionString cs = ConnectionString::parse(TestDatabase::serverConnectionString());
        return {cs.value(QStringLiteral("Data Source")), cs.value(QStringLiteral("User ID")),
                cs.value(QStringLiteral("Password"))};
    }
    static QString catalogOf(const TestDatabase &db)
    {
        return ConnectionString::parse(db.connectionString())
            .value(QStringLiteral("Initial Catalog"));
    }

private slots:
    void initTestCase() { TestDatabase::engines(); }

    // Each opening applies the dialect code of this run.
    void opening_data()
    {
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("server");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("saveEnabled");
        QTest::addColumn<bool>("groupVisible");
        QTest::addColumn<bool>("groupEnabled");
        QTest::newRow("a") << "a" << true << false << 164 << true << false << false;
        QTest::newRow("s") << "s" << false << true << 434 << false << true << true;
        QTest::newRow("0") << "0" << false << false << 434 << false << true << false;
        QTest::newRow("upper S") << "S" << false << false << 434 << false << true << false;
        QTest::newRow("empty") << "" << false << false << 434 << false << true << false;
    }
    void opening()
    {
        QFETCH(QString, dbKind);
        QFETCH(bool, file);
        QFETCH(bool, server);
        QFETCH(int, height);
        QFETCH(bool, saveEnabled);
        QFETCH(bool, groupVisible);
        QFETCH(bool, groupEnabled);
        TestContext desk(Engine::SQLite, dbKind);
        Shown w(installed(desk));
        QCOMPARE(w->windowTitle(), QStringLiteral("数据库设置"));
        QVERIFY(!w->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w.child<QRadioButton>("RadioButton1")->isChecked(), file);
        QCOMPARE(w.child<QRadioButton>("RadioButton2")->isChecked(), server);
        QCOMPARE(w->height(), height);
        QCOMPARE(w.child<QPushButton>("Button1")->isEnabled(), saveEnabled);
        QCOMPARE(w.child<QGroupBox>("GroupBox2")->isVisible(), groupVisible);
        QCOMPARE(w.child<QGroupBox>("GroupBox2")->isEnabled(), groupEnabled);
        QCOMPARE(w.child<QComboBox>("ComboBox1")->currentText(), QStringLiteral("srv1"));
        QCOMPARE(w.child<QComboBox>("ComboBox1")->count(), 0);
        QCOMPARE(w.child<QLineEdit>("Edit1")->text(), QStringLiteral("house"));
        QCOMPARE(w.child<QLineEdit>("Edit2")->text(), QStringLiteral("sa"));
        QCOMPARE(w.child<QLineEdit>("Edit3")->text(), QStringLiteral("secret"));
        QCOMPARE(w.child<QLineEdit>("Edit3")->echoMode(), QLineEdit::Password);
        QCOMPARE(w.child<QLineEdit>("Edit4")->text(),
                 QStringLiteral("Provider=PostgreSQL;Data Source=srv1;Initial Catalog=house"));
        QVERIFY(!w.child<QLineEdit>("Edit4")->isVisible());
        // Whatever the opening, picking a database sets the window up for it.
        w.click("RadioButton2");
        QCOMPARE(w->height(), TSetDataFm::ServerHeight);
        QVERIFY(!w.child<QPushButton>("Button1")->isEnabled());
        QVERIFY(w.child<QGroupBox>("GroupBox2")->isVisible());
        QVERIFY(w.child<QGroupBox>("GroupBox2")->isEnabled());
        w.click("RadioButton1");
        QCOMPARE(w->height(), TSetDataFm::FileHeight);
        QVERIFY(w.child<QPushButton>("Button1")->isEnabled());
        QVERIFY(!w.child<QGroupBox>("GroupBox2")->isVisible());
        QVERIFY(!w.child<QGroupBox>("GroupBox2")->isEnabled());
        QVERIFY(desk.prompts.verify());
    }

    // The file database saved at once: abc=a, the four server keys as loaded, and the test
    // connection's string as it was before any test. csaccess is never written.
    void fileSavedAtOnce()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        Shown w(installed(desk));
        desk.prompts.expectMessage(restartMessage);
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        expectHiddenNotFreed(w);
        QCOMPARE(desk.iniValue("abc"), QStringLiteral("a"));
        QCOMPARE(desk.iniValue("ServerName"), QStringLiteral("srv1"));
        QCOMPARE(desk.iniValue("DataBaseName"), QStringLiteral("house"));
        QCOMPARE(desk.iniValue("UserName"), QStringLiteral("sa"));
        QCOMPARE(desk.iniValue("PassWord"), QStringLiteral("secret"));
        QCOMPARE(desk.iniValue("cs"), initialCs);
        QCOMPARE(desk.iniValue("csaccess"), QStringLiteral("Provider=SQLite;Data Source=data.db"));
    }

    // Fields typed for the server, then the file database chosen: the fields are saved without
    // their surrounding blanks (empty ones empty), and cs is the string last tried.
    void fieldsTrimmedOnSave()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("s"));
        Shown w(installed(desk));
        testServerFields(desk, w, QStringLiteral("  127.0.0.1:1  "), QStringLiteral(" rent "),
                         QString(), QStringLiteral(" p w "), false);
        w.click("RadioButton1");
        desk.prompts.expectMessage(restartMessage);
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        QCOMPARE(desk.iniValue("abc"), QStringLiteral("a"));
        QCOMPARE(desk.iniValue("ServerName"), QStringLiteral("127.0.0.1:1"));
        QCOMPARE(desk.iniValue("DataBaseName"), QStringLiteral("rent"));
        QCOMPARE(desk.iniValue("UserName"), QString());
        QCOMPARE(desk.iniValue("PassWord"), QStringLiteral("p w"));
        QCOMPARE(desk.iniValue("cs"),
                 composed(QStringLiteral("  127.0.0.1:1  "), QStringLiteral(" rent "), QString(),
                          QStringLiteral(" p w ")));
    }

    // 退出 tells the operator and writes nothing; the close box does neither. Both only hide.
    void exitAndCloseWriteNothing()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        Shown w(installed(desk));
        w.click("RadioButton2");
        fill(w, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("w"));
        desk.prompts.expectMessage(restartMessage);
        w.click("Button3");
        QVERIFY(desk.prompts.verify());
        expectHiddenNotFreed(w);
        QCOMPARE(desk.iniBytes(), installedIni());

        w->show();
        w->close();
        QVERIFY(desk.prompts.verify());
        expectHiddenNotFreed(w);
        QCOMPARE(desk.iniBytes(), installedIni());
    }

    // A failed test shows the string with the fields as typed (blanks kept, the password
    // masked), then "连接失败" only; 保存 stays disabled.
    void testFails()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("s"));
        Shown w(installed(desk));
        // Port 1 on loopback refuses at once.
        const QString server = QStringLiteral(" 127.0.0.1:1 "), database = QStringLiteral("house"),
                      user = QStringLiteral("u"), password = QStringLiteral("p w");
        testServerFields(desk, w, server, database, user, password, false,
                         shown(server, database, user));
        const QString cs = composed(server, database, user, password);
        QVERIFY(!w.child<QPushButton>("Button1")->isEnabled());
        QVERIFY(!w->isTestConnectionOpen());
        QCOMPARE(w->testConnectionString(), cs);
        w.click("Button1"); // disabled: nothing happens
        QVERIFY(desk.prompts.verify());
        QCOMPARE(desk.iniBytes(), installedIni());
    }

    // The end-to-end path on the real server: 测试 reaches it, 保存 writes abc=s and the tested
    // string, and a program started from that de.ini reaches the same database.
    void serverTestAndSave()
    {
        if (!serverAvailable())
            QSKIP("no PostgreSQL server (QUENLOR_TEST_PG)");
        TestDatabase target(Engine::PostgreSQL);
        const Server srv = testServer();
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        Shown w(installed(desk));
        QCOMPARE(w->height(), TSetDataFm::FileHeight);
        w.click("RadioButton2");
        QVERIFY(!w.child<QPushButton>("Button1")->isEnabled());
        // Blanks around the server name reach the test, not de.ini.
        const QString typedServer = u' ' + srv.address + u' ';
        testServerFields(desk, w, typedServer, catalogOf(target), srv.user, srv.password, true,
                         shown(typedServer, catalogOf(target), srv.user));
        const QString cs = composed(typedServer, catalogOf(target), srv.user, srv.password);
        QVERIFY(w.child<QPushButton>("Button1")->isEnabled());
        QVERIFY(w->isTestConnectionOpen());
        // The program's own connection is not switched.
        QVERIFY(desk.connection->isOpen());
        QCOMPARE(desk.connection->engine(), Engine::SQLite);

        desk.prompts.expectMessage(restartMessage);
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        expectHiddenNotFreed(w);
        QCOMPARE(desk.iniValue("abc"), QStringLiteral("s"));
        QCOMPARE(desk.iniValue("cs"), cs);
        QCOMPARE(desk.iniValue("ServerName"), srv.address);
        QCOMPARE(desk.iniValue("DataBaseName"), catalogOf(target));
        QCOMPARE(desk.iniValue("UserName"), srv.user);
        QCOMPARE(desk.iniValue("PassWord"), srv.password);

        // The next start reads the server string and finds the program's tables there.
        const SessionValues next = SessionValues::fromIni(desk.ini);
        QCOMPARE(next.dbKind, QStringLiteral("s"));
        QCOMPARE(next.connStr, cs);
        Connection c(Dialect(next.dbKind));
        c.open(next.connStr);
        Query q(c);
        q.setSql(QStringLiteral("select * from admin where 用户名='qq'"));
        q.open();
        QCOMPARE(q.rowCount(), 1);
    }

    // After a successful test: a changed field is saved as typed while cs keeps the tested
    // string; choosing the file database keeps that string too. The window keeps 保存 and the
    // open test connection between openings, and reloads the fields from de.ini.
    void testedStringKept()
    {
        if (!serverAvailable())
            QSKIP("no PostgreSQL server (QUENLOR_TEST_PG)");
        TestDatabase target(Engine::PostgreSQL);
        const Server srv = testServer();
        TestContext desk(Engine::SQLite, QStringLiteral("s"));
        Shown w(installed(desk));
        testServerFields(desk, w, srv.address, catalogOf(target), srv.user, srv.password, true,
                         shown(srv.address, catalogOf(target), srv.user));
        const QString cs = composed(srv.address, catalogOf(target), srv.user, srv.password);

        w->close();
        w->show();
        QVERIFY(w.child<QPushButton>("Button1")->isEnabled());
        QVERIFY(w->isTestConnectionOpen());
        QCOMPARE(w->height(), TSetDataFm::ServerHeight);
        QCOMPARE(w.child<QComboBox>("ComboBox1")->currentText(), QStringLiteral("srv1"));

        fill(w, QStringLiteral("elsewhere"), QStringLiteral("other"), srv.user, srv.password);
        desk.prompts.expectMessage(restartMessage);
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        QCOMPARE(desk.iniValue("abc"), QStringLiteral("s"));
        QCOMPARE(desk.iniValue("ServerName"), QStringLiteral("elsewhere"));
        QCOMPARE(desk.iniValue("DataBaseName"), QStringLiteral("other"));
        QCOMPARE(desk.iniValue("cs"), cs);

        w->show();
        w.click("RadioButton1");
        desk.prompts.expectMessage(restartMessage);
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        QCOMPARE(desk.iniValue("abc"), QStringLiteral("a"));
        QCOMPARE(desk.iniValue("cs"), cs);
    }

    // Whatever a field holds, the tested string reads back as the four fields typed: a ';' or
    // quote in a password neither cuts it nor smuggles in another key. The message masks it.
    void fieldsKeptWhole_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected"); // the string, password masked
        const QString tail = QStringLiteral(";Initial Catalog=house;Data Source=127.0.0.1:1;");
        const QString plainUser = QStringLiteral(";Persist Security Info=True;User ID=u") + tail;
        const QString head = QStringLiteral("Provider=PostgreSQL;Password=******");
        QTest::newRow("semicolon") << "u"
                                   << "a;b" << head + plainUser;
        QTest::newRow("user id after a semicolon") << "u"
                                                   << "x;User ID=postgres" << head + plainUser;
        QTest::newRow("equals") << "u"
                                << "p=w;" << head + plainUser;
        QTest::newRow("double quotes") << "u"
                                       << "\"q\";x" << head + plainUser;
        QTest::newRow("single quotes") << "u"
                                       << "'s';x" << head + plainUser;
        QTest::newRow("both quotes") << "u"
                                     << "\"a'b'" << head + plainUser;
        QTest::newRow("password key in the user")
            << "u;Password=guess"
            << "pw"
            << head + QStringLiteral(";Persist Security Info=True;User ID=\"u;Password=guess\"") +
                   tail;
        QTest::newRow("quote in the user")
            << "'u\""
            << "pw"
            << head + QStringLiteral(";Persist Security Info=True;User ID=\"'u\"\"\"") + tail;
    }
    void fieldsKeptWhole()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        TestContext desk(Engine::SQLite, QStringLiteral("s"));
        Shown w(new TSetDataFm(desk.ctx));
        testServerFields(desk, w, QStringLiteral("127.0.0.1:1"), QStringLiteral("house"), user,
                         password, false, expected);
        const ConnectionString cs = ConnectionString::parse(w->testConnectionString());
        QCOMPARE(cs.value(QStringLiteral("Password")), password);
        QCOMPARE(cs.value(QStringLiteral("User ID")), user);
        QCOMPARE(cs.value(QStringLiteral("Initial Catalog")), QStringLiteral("house"));
        QCOMPARE(cs.value(QStringLiteral("Data Source")), QStringLiteral("127.0.0.1:1"));
        QCOMPARE(cs.provider(), QStringLiteral("PostgreSQL"));
    }

    // 保存 writes all its keys at once: a value de.ini cannot hold refuses the whole save and
    // leaves the file as it was, not half of the new choice.
    void saveIsOneWrite()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("s"));
        const QByteArray serverIni = installedIni().replace("abc=a", "abc=s");
        desk.writeIni(serverIni);
        Shown w(new TSetDataFm(desk.ctx));
        w.click("RadioButton1");
        w.child<QLineEdit>("Edit1")->setText(QStringLiteral("other"));
        w.child<QLineEdit>("Edit3")->setText(QStringLiteral("a\nb"));
        desk.prompts.expectMessage(); // the file's refusal
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        QCOMPARE(desk.iniBytes(), serverIni);
    }

    // A wrong password on a reachable server fails like an unreachable one.
    void serverRefusesLogin()
    {
        if (!serverAvailable())
            QSKIP("no PostgreSQL server (QUENLOR_TEST_PG)");
        const Server srv = testServer();
        TestContext desk(Engine::SQLite, QStringLiteral("s"));
        Shown w(new TSetDataFm(desk.ctx));
        testServerFields(desk, w, srv.address, QStringLiteral("postgres"), srv.user,
                         srv.password + u'x', false);
        QVERIFY(!w.child<QPushButton>("Button1")->isEnabled());
    }

    // Reached when the configured database could not be opened at start-up: no de.ini, the
    // shared connection closed. The window still works and writes a usable de.ini.
    void startupFailurePath()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("0"), false);
        Shown w(new TSetDataFm(desk.ctx));
        QCOMPARE(w.child<QComboBox>("ComboBox1")->currentText(), QStringLiteral("0"));
        QCOMPARE(w.child<QLineEdit>("Edit3")->text(), QStringLiteral("0"));
        QVERIFY(!w.child<QPushButton>("Button1")->isEnabled());
        w.click("RadioButton1");
        desk.prompts.expectMessage(restartMessage);
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        QCOMPARE(desk.iniValue("abc"), QStringLiteral("a"));
        QCOMPARE(desk.iniValue("ServerName"), QStringLiteral("0"));
        QCOMPARE(desk.iniValue("cs"), initialCs);
        QCOMPARE(desk.iniValue("csaccess"), QStringLiteral("<missing>"));
    }

    // 重启电脑 shows its statement, then the number of server sessions on the database house.
    void processCount_data()
    {
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<QString>("statement");
        QTest::newRow("a")
            << "a"
            << "SELECT count(*) AS counts  FROM pg_stat_activity  WHERE (datname = \"house\")";
        QTest::newRow("s")
            << "s"
            << "SELECT count(*) AS counts  FROM pg_stat_activity  WHERE (datname = 'house')";
    }
    void processCount()
    {
        if (!serverAvailable())
            QSKIP("no PostgreSQL server (QUENLOR_TEST_PG)");
        QFETCH(QString, dbKind);
        QFETCH(QString, statement);
        const Server srv = testServer();
        const QString house =
            QStringLiteral("Provider=PostgreSQL;Data Source=%1;Initial Catalog=house;"
                           "User ID=%2;Password=%3")
                .arg(srv.address, srv.user, srv.password);
        {
            Connection admin;
            admin.open(QStringLiteral("Provider=PostgreSQL;Data Source=%1;Initial Catalog=postgres;"
                                      "User ID=%2;Password=%3")
                           .arg(srv.address, srv.user, srv.password));
            if (admin.runNative(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = 'house'"))
                    .next() == false) {
                try {
                    admin.runNative(QStringLiteral("CREATE DATABASE house"));
                } catch (const DbError &) {
                    // Another test made it meanwhile.
                }
            }
        }
        TestContext desk(Engine::PostgreSQL, dbKind);
        // Three sessions of other copies on house; the desk's own is on its test database.
        Connection others[3];
        for (Connection &c : others)
            c.open(house);
        Shown w(new TSetDataFm(desk.ctx));
        if (dbKind == u"a")
            w.click("RadioButton2"); // the button is in the server group
        desk.prompts.expectMessage(statement);
        desk.prompts.expectMessage();
        w.click("Button4");
        QVERIFY(desk.prompts.verify());
        bool ok = false;
        const int counted = desk.prompts.messages().last().toInt(&ok);
        QVERIFY2(ok, qPrintable(desk.prompts.messages().last()));
        QVERIFY2(counted >= 3, qPrintable(QString::number(counted)));
        QVERIFY(w->isVisible());
    }

    // On the file database, or without a connection, the statement is shown and then a
    // message that says why there is nothing to count.
    void processCountWithoutServer_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file database") << true << QStringLiteral("本地数据库文件");
        QTest::newRow("not connected") << false << QStringLiteral("数据库没有连接");
    }
    void processCountWithoutServer()
    {
        QFETCH(bool, connected);
        QFETCH(QString, reason);
        TestContext desk(Engine::SQLite, QStringLiteral("a"), connected);
        Shown w(new TSetDataFm(desk.ctx));
        w.click("RadioButton2"); // the button is in the server group
        desk.prompts.expectMessage(QStringLiteral(
            "SELECT count(*) AS counts  FROM pg_stat_activity  WHERE (datname = \"house\")"));
        desk.prompts.expectMessage();
        w.click("Button4");
        QVERIFY(desk.prompts.verify());
        QVERIFY2(desk.prompts.messages().last().contains(reason),
                 qPrintable(desk.prompts.messages().last()));
        QVERIFY(w->isVisible());
    }
};

QTEST_MAIN(TestSetData)
#include "tst_setdata.moc"
