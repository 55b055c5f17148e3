#include "Connection.h"
#include "ConnectionString.h"
#include "DbError.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void parse()
    {
        const auto cs = ConnectionString::parse(
            " provider = PostgreSQL ;Password=\"a;b\"\"c\";Persist Security Info=True;User ID=u;"
            "Initial Catalog=house;Data Source=127.0.0.1:5433;");
        QCOMPARE(cs.provider(), QStringLiteral("PostgreSQL"));
        QCOMPARE(cs.value("password"), QStringLiteral("a;b\"c"));
        QCOMPARE(cs.value("USER ID"), QStringLiteral("u"));
        QCOMPARE(cs.value("Data Source"), QStringLiteral("127.0.0.1:5433"));
        QVERIFY(!cs.contains("Server"));
        QCOMPARE(ConnectionString::parse("Provider=SQLite;Data Source=C:\\data\\data.db").value("data source"),
                 QStringLiteral("C:\\data\\data.db"));
    }

    // A provider without an engine here fails with a message naming it; nothing is opened.
    void providers_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("named");
        QTest::newRow("jet") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=data.mdb;Persist Security Info=False"
                             << "Microsoft.Jet.OLEDB.4.0";
        QTest::newRow("sqloledb") << "Provider=SQLOLEDB.1;Password=x;User ID=sa;Initial Catalog=house;Data Source=srv"
                                  << "SQLOLEDB.1";
        QTest::newRow("unknown") << "Provider=Oracle;Data Source=x" << "Oracle";
        QTest::newRow("missing de.ini") << "0" << "Provider";
        QTest::newRow("empty") << "" << "Provider";
    }
    void providers()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, named);
        Connection c;
        try {
            c.open(connectionString);
            QFAIL("opened");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(named), qPrintable(e.message()));
        }
        QVERIFY(!c.isOpen());
    }

    void missingFileIsNotCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("data.db");
        Connection c;
        try {
            c.open("Provider=SQLite;Data Source=" + path);
            QFAIL("opened a file that does not exist");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(u"不存在"));
            QVERIFY(e.message().contains(QDir::toNativeSeparators(path)) || e.message().contains(path));
        }
        QVERIFY(!QFile::exists(path));
        QVERIFY(!c.isOpen());
    }

    // The relative path is taken from the working directory.
    void relativePath()
    {
        TestDatabase db(Engine::SQLite);
        const QString path = ConnectionString::parse(db.connectionString()).value("Data Source");
        const QString old = QDir::currentPath();
        QDir::setCurrent(QFileInfo(path).absolutePath());
        Connection c;
        c.open("Provider=SQLite;Data Source=data.db");
        QDir::setCurrent(old);
        QVERIFY(c.isOpen());
        QCOMPARE(c.execute("update 系统表 set 提前天数=5"), 1);
    }

    void notADatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("data.db");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        Connection c;
        QVERIFY_THROWS_EXCEPTION(DbError, c.open("Provider=SQLite;Data Source=" + path));
        QVERIFY(!c.isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError, c.open("Provider=SQLite;Data Source=" + dir.path()));
    }

    void serverRefusals()
    {
        if (!TestDatabase::engines().contains(Engine::PostgreSQL))
            QSKIP("no PostgreSQL server named by QUENLOR_TEST_PG");
        const auto cs = ConnectionString::parse(TestDatabase::serverConnectionString());
        auto compose = [&](const QString &password, const QString &catalog) {
            return QStringLiteral("Provider=PostgreSQL;Password=%1;Persist Security Info=True;User ID=%2;"
                                  "Initial Catalog=%3;Data Source=%4;")
                .arg(password, cs.value("User ID"), catalog, cs.value("Data Source"));
        };
        Connection c;
        c.open(compose(cs.value("Password"), "postgres"));
        QVERIFY(c.isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError, c.open(compose("wrong", "postgres")));
        QVERIFY(!c.isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError, c.open(compose(cs.value("Password"), "no_such_database")));
        // A closed port answers at once with a refusal.
        Connection::OpenOptions quick;
        quick.timeoutSeconds = 2;
        QVERIFY_THROWS_EXCEPTION(DbError, c.open("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=house;User ID=u;Password=p", quick));
        QVERIFY_THROWS_EXCEPTION(DbError, c.open("Provider=PostgreSQL;Data Source=127.0.0.1:port;Initial Catalog=house"));
    }

    // The server ends our session: the operator is told, nothing is repeated behind their back,
    // and the next operation reconnects.
    void serverWentAway()
    {
        if (!TestDatabase::engines().contains(Engine::PostgreSQL))
            QSKIP("no PostgreSQL server named by QUENLOR_TEST_PG");
        TestDatabase db(Engine::PostgreSQL);
        auto c = db.connect("s");
        auto other = db.connect("s");
        QSqlQuery pid = c->runNative("SELECT pg_backend_pid()");
        QVERIFY(pid.next());
        other->runNative("SELECT pg_terminate_backend(?)", {pid.value(0)});
        try {
            c->execute("update 系统表 set 提前天数=6");
            QFAIL("ran on a dead connection");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(u"连接已断开"), qPrintable(e.message()));
        }
        QCOMPARE(c->execute("update 系统表 set 提前天数=7"), 1);
        QSqlQuery days = other->runNative("SELECT * FROM 系统表");
        QVERIFY(days.next());
        QCOMPARE(days.value(0).toInt(), 7);
    }

    void statementErrorsCarryEngineMessage_data() { TestDatabase::engineRows(); }
    void statementErrorsCarryEngineMessage()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        try {
            c->execute("select * from 没有这个表");
            QFAIL("ran");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(u"没有这个表"));
            QVERIFY(!e.statement().isEmpty());
        }
        // Still usable afterwards.
        QCOMPARE(c->execute("update 系统表 set 提前天数=4"), 1);
        c->close();
        QVERIFY_THROWS_EXCEPTION(DbError, c->execute("update 系统表 set 提前天数=4"));
    }

    // The guard rolls back what was not committed; nested guards act as one unit.
    void transactions_data() { statementErrorsCarryEngineMessage_data(); }
    void transactions()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        auto days = [&] {
            QSqlQuery q = c->runNative("SELECT * FROM " + Schema::engineIdentifier(u"系统表", engine));
            q.next();
            return q.value(0).toInt();
        };
        try {
            Transaction tx(*c);
            c->execute("update 系统表 set 提前天数=7");
            c->execute("insert into 没有这个表 values(1)");
            tx.commit();
        } catch (const DbError &) {
        }
        QCOMPARE(days(), 3);
        {
            Transaction outer(*c);
            c->execute("update 系统表 set 提前天数=8");
            {
                Transaction inner(*c);
                c->execute("update 系统表 set 提前天数=9");
            } // inner rolled back
            QCOMPARE(days(), 8);
            outer.commit();
        }
        QCOMPARE(days(), 8);
        QCOMPARE(c->transactionDepth(), 0);
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
