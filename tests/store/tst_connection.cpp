/*
 * Tests opening, failure handling and transactions of Connection, plus ConnectionString parsing.
 * Most tests build a TestDatabase for one engine, open connections to it with db.connect("s") or a
 * Connection on Dialect("s"), run statements, and then check the DbError text and what a second
 * connection reads back. Data functions add one row per engine that TestDatabase::engines()
 * reports, and the PostgreSQL-only tests skip themselves when no server is configured. Several
 * tests reset 系统表.提前天数 or expect it to start at 3, so each one relies on a freshly seeded
 * database.
 */
#include "Connection.h"
#include "ConnectionString.h"
#include "DbError.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Two sessions of the program on one server database; endFirst() has the second end the
// first's session, as a server restart or an administrator would.
struct TwoSessions
{
    // Opens both sessions on one PostgreSQL test database, then asks the server for the first
    // session's backend pid. If no row comes back, pid stays an invalid QVariant, and the tests
    // check for that before going on.
    TwoSessions() : db(Engine::PostgreSQL), c(db.connect("s")), other(db.connect("s"))
    {
        QSqlQuery q = c->runNative("SELECT pg_backend_pid()");
        if (q.next())
            pid = q.value(0);
    }
    // The second session ends the first on the server side. The first connection only finds out
    // when it next sends a statement.
    void endFirst() { other->runNative("SELECT pg_terminate_backend(?)", {pid}); }

    // Members are built in declaration order, so db has to stay ahead of c and other, which the
    // constructor opens from it.
    TestDatabase db;
    std::unique_ptr<Connection> c, other;
    QVariant pid;
};

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT

    static int leadDays(Connection &c)
    {
        // Returns the first column of the first row of 系统表, with the table name quoted for the
        // connection's engine. The tests below expect a fresh database to hold 3 there.
        QSqlQuery q =
            c.runNative("SELECT * FROM " + Schema::engineIdentifier(u"系统表", c.engine()));
        q.next();
        return q.value(0).toInt();
    }

private slots:
    void parse()
    {
        // Keys match case-insensitively and spaces around them are trimmed. A double-quoted value
        // may contain ';', and a doubled quote inside it stands for one quote, so "a;b""c" becomes
        // a;b"c.
        const auto cs = ConnectionString::parse(
            " provider = PostgreSQL ;Password=\"a;b\"\"c\";Persist Security Info=True;User ID=u;"
            "Initial Catalog=house;Data Source=127.0.0.1:5433;");
        QCOMPARE(cs.provider(), QStringLiteral("PostgreSQL"));
        QCOMPARE(cs.value("password"), QStringLiteral("a;b\"c"));
        QCOMPARE(cs.value("USER ID"), QStringLiteral("u"));
        QCOMPARE(cs.value("Data Source"), QStringLiteral("127.0.0.1:5433"));
        // Data Source is not mirrored under the key Server.
        QVERIFY(!cs.contains("Server"));
        // Backslashes in a Windows path are kept exactly as written.
        QCOMPARE(ConnectionString::parse("Provider=SQLite;Data Source=C:\\data\\data.db")
                     .value("data source"),
                 QStringLiteral("C:\\data\\data.db"));
    }

    // A provider without an engine here fails with a message naming it; nothing is opened.
    void providers_data()
    {
        QTest::addColumn<QString>("connectionString");
        // The text that the error message has to contain.
        QTest::addColumn<QString>("named");
        QTest::newRow("jet")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=data.mdb;Persist Security Info=False"
            << "Microsoft.Jet.OLEDB.4.0";
        QTest::newRow("sqloledb")
            << "Provider=SQLOLEDB.1;Password=x;User ID=sa;Initial Catalog=house;Data Source=srv"
            << "SQLOLEDB.1";
        QTest::newRow("unknown") << "Provider=Oracle;Data Source=x"
                                 << "Oracle";
        // Without a Provider key, the message must name that key.
        QTest::newRow("missing de.ini") << "0"
                                        << "Provider";
        QTest::newRow("empty") << ""
                               << "Provider";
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
        // A failed open leaves the connection closed.
        QVERIFY(!c.isOpen());
    }

    void missingFileIsNotCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("data.db");
        Connection c;
        try {
            // The SQLite file is missing. Opening must fail with 不存在 and the path in either
            // separator style, and must not create the file.
            c.open("Provider=SQLite;Data Source=" + path);
            QFAIL("opened a file that does not exist");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(u"不存在"));
            QVERIFY(e.message().contains(QDir::toNativeSeparators(path)) ||
                    e.message().contains(path));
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
        // Runs from the test database's folder so that the relative name resolves to it. The old
        // directory is restored before any check can fail and return early.
        QDir::setCurrent(QFileInfo(path).absolutePath());
        Connection c;
        c.open("Provider=SQLite;Data Source=data.db");
        QDir::setCurrent(old);
        QVERIFY(c.isOpen());
        // One row changed shows that the real seeded file was opened, not a new empty one.
        QCOMPARE(c.execute("update 系统表 set 提前天数=5"), 1);
    }

    void notADatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("data.db");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A file of 4096 'x' bytes exists but is no SQLite database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        Connection c;
        QVERIFY_THROWS_EXCEPTION(DbError, c.open("Provider=SQLite;Data Source=" + path));
        QVERIFY(!c.isOpen());
        // A directory given as the data source is refused as well.
        QVERIFY_THROWS_EXCEPTION(DbError, c.open("Provider=SQLite;Data Source=" + dir.path()));
    }

    void serverRefusals()
    {
        if (!TestDatabase::engines().contains(Engine::PostgreSQL))
            QSKIP("no PostgreSQL server named by QUENLOR_TEST_PG");
        const auto cs = ConnectionString::parse(TestDatabase::serverConnectionString());
        // Builds a server string from the configured user and host, with the chosen password and
        // catalog.
        auto compose = [&](const QString &password, const QString &catalog) {
            return QStringLiteral(
                       "Provider=PostgreSQL;Password=%1;Persist Security Info=True;User ID=%2;"
                       "Initial Catalog=%3;Data Source=%4;")
                .arg(password, cs.value("User ID"), catalog, cs.value("Data Source"));
        };
        Connection c;
        c.open(compose(cs.value("Password"), "postgres"));
        QVERIFY(c.isOpen());
        // Opening with a wrong password throws and leaves closed a connection that was open just
        // before.
        QVERIFY_THROWS_EXCEPTION(DbError, c.open(compose("wrong", "postgres")));
        QVERIFY(!c.isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 c.open(compose(cs.value("Password"), "no_such_database")));
        // A closed port answers at once with a refusal.
        Connection::OpenOptions quick;
        // Keeps the refused connection attempt from waiting long.
        quick.timeoutSeconds = 2;
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 c.open("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial "
                                        "Catalog=house;User ID=u;Password=p",
                                        quick));
        // A port that is not a number must also be refused.
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            c.open("Provider=PostgreSQL;Data Source=127.0.0.1:port;Initial Catalog=house"));
    }

    // A refused string is shown to the operator, but never its password.
    void refusedStringHidesThePassword()
    {
        Connection c;
        // Neither string names a provider, so both fail. The second quotes a value containing ';',
        // so the mask must cover the whole quoted value, and "heim" must not leak after the
        // semicolon.
        for (const char *cs :
             {"Data Source=x;Password=geheim;User ID=u", "User ID=u;password = 'ge;heim'"}) {
            try {
                c.open(QString::fromUtf8(cs));
                QFAIL("opened");
            } catch (const DbError &e) {
                QVERIFY2(!e.message().contains(u"geheim") && !e.message().contains(u"heim"),
                         qPrintable(e.message()));
                QVERIFY2(e.message().contains(u"****") && e.message().contains(u"User ID=u"),
                         qPrintable(e.message()));
            }
        }
    }

    // The server ends our session: the operator is told, nothing is repeated behind their back,
    // and the next operation reconnects.
    void serverWentAway()
    {
        if (!TestDatabase::engines().contains(Engine::PostgreSQL))
            QSKIP("no PostgreSQL server named by QUENLOR_TEST_PG");
        TwoSessions s;
        QVERIFY(s.pid.isValid());
        s.endFirst();
        try {
            // The first statement after the session ends fails and is not retried silently on a
            // new session.
            s.c->execute("update 系统表 set 提前天数=6");
            QFAIL("ran on a dead connection");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(u"连接已断开"), qPrintable(e.message()));
        }
        // The next call reconnects, and the other session sees its write.
        QCOMPARE(s.c->execute("update 系统表 set 提前天数=7"), 1);
        QSqlQuery days = s.other->runNative("SELECT * FROM 系统表");
        QVERIFY(days.next());
        QCOMPARE(days.value(0).toInt(), 7);
    }

    // The server goes away inside a transaction: no later statement of it runs on its own and
    // commits, the guard's end leaves the depth at zero, and the next operation reconnects.
    void lostInsideTransaction()
    {
        if (!TestDatabase::engines().contains(Engine::PostgreSQL))
            QSKIP("no PostgreSQL server named by QUENLOR_TEST_PG");
        TwoSessions s;
        QVERIFY(s.pid.isValid());
        int failures = 0;
        try {
            Transaction outer(*s.c);
            s.c->execute("update 系统表 set 提前天数=6");
            s.endFirst();
            // After the break, each of the three statements must fail. None may run in autocommit
            // on a fresh session.
            for (const char *later : {"update 系统表 set 提前天数=7",
                                      "insert into 朝向(名称) values('上')", "delete from 朝向"}) {
                try {
                    s.c->execute(QString::fromUtf8(later));
                } catch (const DbError &e) {
                    ++failures;
                    QVERIFY2(e.message().contains(u"断开"), qPrintable(e.message()));
                }
            }
            // Nor can a nested guard start inside it.
            QVERIFY_THROWS_EXCEPTION(DbError, Transaction{*s.c});
            // The failed nested guard did not change the depth, which still counts only the outer
            // guard.
            QCOMPARE(s.c->transactionDepth(), 1);
            outer.commit();
            QFAIL("the broken transaction committed");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(u"没有保存"), qPrintable(e.message()));
        }
        QCOMPARE(failures, 3);
        QCOMPARE(s.c->transactionDepth(), 0);
        // The update to 6 made before the break died with the session, so the seeded 3 remains,
        // and 朝向 keeps its nine seeded rows.
        QCOMPARE(TestDatabase::rowCount(*s.other, "select * from 系统表 where 提前天数=3"), 1);
        QCOMPARE(TestDatabase::rowCount(*s.other, "select * from 朝向"), 9);
        // After the guard, the connection comes back.
        QCOMPARE(s.c->execute("update 系统表 set 提前天数=9"), 1);
        QCOMPARE(TestDatabase::rowCount(*s.other, "select * from 系统表 where 提前天数=9"), 1);
    }

    // A refused COMMIT (a deferred check) ends the transaction: nothing of it stays pending, the
    // depth is right and the next transaction starts cleanly.
    void failedCommitRollsBack_data() { TestDatabase::engineRows(); }
    void failedCommitRollsBack()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        if (engine == Engine::SQLite) {
            // SQLite checks foreign keys only when this is switched on for the connection. The
            // deferred reference lets the bad insert through and refuses only at COMMIT.
            c->runNative("PRAGMA foreign_keys = ON");
            c->runNative("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
            c->runNative("CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY "
                         "DEFERRED)");
        } else {
            c->runNative("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
            c->runNative("CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY "
                         "DEFERRED)");
        }
        // The first pass puts the bad insert straight in the outer guard, the second puts it
        // inside a nested guard. Either way the whole unit must end with nothing kept.
        for (int nested : {0, 1}) {
            try {
                Transaction tx(*c);
                c->execute("update 系统表 set 提前天数=6");
                if (nested) {
                    Transaction inner(*c);
                    c->runNative("INSERT INTO child (p) VALUES (42)");
                    inner.commit();
                } else {
                    c->runNative("INSERT INTO child (p) VALUES (42)");
                }
                tx.commit();
                QFAIL("committed");
            } catch (const DbError &e) {
                QVERIFY(!e.message().isEmpty());
            }
            QCOMPARE(c->transactionDepth(), 0);
            QCOMPARE(TestDatabase::rowCount(*c, "select * from 系统表 where 提前天数=3"), 1);
            QCOMPARE(TestDatabase::rowCount(*c, "select * from child"), 0);
            {
                // A fresh transaction on the same connection commits, and a new connection sees
                // it.
                Transaction next(*c);
                c->execute("update 系统表 set 提前天数=4");
                next.commit();
            }
            QCOMPARE(
                TestDatabase::rowCount(*db.connect("s"), "select * from 系统表 where 提前天数=4"),
                1);
            // Puts the seeded value back so the second pass checks against 3 again.
            c->execute("update 系统表 set 提前天数=3");
        }
    }

    // The common refusals say in Chinese what was refused, with the engine's text below.
    void refusalMessages_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("named");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e) + u' ';
            // Each named part must appear on the message's first line.
            QTest::newRow(qPrintable(n + "check of an integer"))
                << e << "update 系统表 set 提前天数='三'"
                << QStringList{"\"提前天数\" 列不能保存值 \"三\""};
            QTest::newRow(qPrintable(n + "check of an insert"))
                << e << "insert into 收费表(房号,上次电数,本次电数) values('1','5','x5')"
                << QStringList{"\"本次电数\" 列不能保存值 \"x5\""};
            QTest::newRow(qPrintable(n + "check of an amount"))
                << e << "update 房屋表 set 房租=1000000000000"
                << QStringList{"\"房租\" 列不能保存"};
            QTest::newRow(qPrintable(n + "no such column"))
                << e << "select 没有的列 from 房屋表" << QStringList{"没有 \"没有的列\" 列"};
            QTest::newRow(qPrintable(n + "no such table"))
                << e << "select * from 没有的表" << QStringList{"没有 \"没有的表\" 表"};
        }
    }
    void refusalMessages()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, statement);
        QFETCH(QStringList, named);
        TestDatabase db(engine);
        auto c = db.connect("s");
        // Gives 房屋表 a row, so the update of 房租 has something to refuse.
        c->execute("insert into 房屋表(房号) values('1')");
        try {
            c->execute(statement);
            QFAIL("ran");
        } catch (const DbError &e) {
            const QStringList lines = e.message().split(u'\n');
            // The message has exactly two lines: the Chinese summary, then the engine's own text.
            QCOMPARE(lines.size(), 2);
            for (const QString &part : named)
                QVERIFY2(lines[0].contains(part), qPrintable(e.message()));
            // The engine's own text follows, for whoever helps the operator.
            QVERIFY2(!lines[1].isEmpty() && lines[1] != lines[0], qPrintable(e.message()));
        }
    }

    void readOnlyFileIsNamed()
    {
        TestDatabase db(Engine::SQLite);
        auto c = db.connect("s");
        // Makes SQLite refuse writes with its readonly error. The message must say 只读 first, name
        // the file's absolute path, and keep the engine's wording.
        c->runNative("PRAGMA query_only = ON");
        try {
            c->execute("update 系统表 set 提前天数=4");
            QFAIL("wrote");
        } catch (const DbError &e) {
            const QString file =
                ConnectionString::parse(db.connectionString()).value("Data Source");
            QVERIFY2(e.message().section(u'\n', 0, 0).contains(u"只读"), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QFileInfo(file).absoluteFilePath()),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(u"readonly"), qPrintable(e.message()));
        }
    }

    // Another copy holds the write lock: the windows are told while the statement waits, and after
    // the busy time-out the operator learns that another desk is writing.
    void waitingForAnotherCopy_data() { TestDatabase::engineRows(); }
    void waitingForAnotherCopy()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto holder = db.connect("s");
        Connection c{Dialect("s")};
        Connection::OpenOptions options;
        // The wait for a held lock gives up after about one second.
        options.busySeconds = 1;
        c.open(db.connectionString(), options);
        QList<bool> told;
        // The observer records true when a wait starts and false when it ends.
        c.setWaitObserver([&](bool waiting) { told << waiting; });
        QCOMPARE(c.execute("update 系统表 set 提前天数=4"), 1); // nobody holds it: no wait
        QVERIFY(told.isEmpty());
        // The holder's open transaction keeps the lock until it commits.
        holder->begin();
        holder->execute("update 系统表 set 提前天数=5");
        try {
            c.execute("update 系统表 set 提前天数=6");
            QFAIL("wrote past the lock");
        } catch (const DbError &e) {
            QVERIFY2(e.message().section(u'\n', 0, 0).contains(u"另一台电脑正在写入"),
                     qPrintable(e.message()));
        }
        // Even though the statement failed, exactly one wait was reported, both its start and its
        // end.
        QCOMPARE(told, QList<bool>({true, false}));
        if (engine == Engine::SQLite) {
            // The file's write lock is taken when the transaction begins.
            QVERIFY_THROWS_EXCEPTION(DbError, Transaction{c});
        } else {
            // The server's row lock is met by the write inside the transaction, which then fails
            // whole: nothing of it commits.
            told.clear();
            try {
                Transaction t(c);
                // This insert runs before the blocked update. The empty 日志 below shows that it was
                // rolled back with the rest.
                c.execute("insert into 日志 (事件,管理员) values ('甲','乙')");
                c.execute("update 系统表 set 提前天数=6");
                t.commit();
                QFAIL("wrote past the lock");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(u"另一台电脑正在写入"), qPrintable(e.message()));
            }
            QCOMPARE(told, QList<bool>({true, false}));
            QCOMPARE(TestDatabase::rowCount(c, "select * from 日志"), 0);
        }
        // Both engines leave no guard counted after the failure.
        QCOMPARE(c.transactionDepth(), 0);
        holder->commit();
        told.clear();
        // Once the holder commits, the write goes through with no wait reported.
        QCOMPARE(c.execute("update 系统表 set 提前天数=7"), 1);
        QVERIFY(told.isEmpty());
    }

    // The other copy commits while ours waits: the statement then runs, once, and a transaction
    // it is part of keeps what it wrote before the wait.
    void waitEndsWhenTheOtherCopyCommits_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("inTransaction");
        for (Engine engine : TestDatabase::engines()) {
            const QString name = TestDatabase::engineName(engine);
            QTest::newRow(qPrintable(name)) << engine << false;
            QTest::newRow(qPrintable(name + " transaction")) << engine << true;
        }
    }
    void waitEndsWhenTheOtherCopyCommits()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, inTransaction);
        TestDatabase db(engine);
        Connection c{Dialect("s")};
        c.open(db.connectionString());
        QList<bool> told;
        c.setWaitObserver([&](bool waiting) { told << waiting; });
        // Released only once the other thread holds the lock, so our statement is sure to meet it.
        QSemaphore locked;
        const QString cs = db.connectionString();
        std::unique_ptr<QThread> other(QThread::create([&] {
            Connection holder{Dialect("s")};
            holder.open(cs);
            holder.begin();
            holder.execute("update 系统表 set 提前天数=5");
            locked.release();
            // Holds the lock for 1.2 s. With default options our wait has to outlast this.
            QThread::msleep(1200);
            holder.commit();
        }));
        other->start();
        locked.acquire();
        if (inTransaction) {
            Transaction t(c);
            c.execute("insert into 日志 (事件,管理员) values ('甲','乙')");
            // The other copy committed 5 and this adds one, so 6 shows that the update ran after
            // the commit and only once; running twice would give 7.
            QCOMPARE(c.execute("update 系统表 set 提前天数=提前天数+1"), 1);
            c.execute("insert into 日志 (事件,管理员) values ('丙','乙')");
            t.commit();
        } else {
            QCOMPARE(c.execute("update 系统表 set 提前天数=提前天数+1"), 1);
        }
        QVERIFY(other->wait());
        QCOMPARE(told, QList<bool>({true, false}));
        QCOMPARE(TestDatabase::rowCount(c, "select * from 系统表 where 提前天数=6"), 1);
        // In the transaction case, both log rows around the wait are kept.
        QCOMPARE(TestDatabase::rowCount(c, "select * from 日志"), inTransaction ? 2 : 0);
        QCOMPARE(c.transactionDepth(), 0);
    }

    // A stuck server statement is cancelled after the time limit, unless the limit is lifted.
    void serverStatementTimeLimit()
    {
        if (!TestDatabase::engines().contains(Engine::PostgreSQL))
            QSKIP("no PostgreSQL server named by QUENLOR_TEST_PG");
        TestDatabase db(Engine::PostgreSQL);
        Connection c{Dialect("s")};
        Connection::OpenOptions options;
        // Server statements are cancelled after one second.
        options.statementSeconds = 1;
        c.open(db.connectionString(), options);
        auto holder = db.connect("s");
        holder->begin();
        holder->execute("update 系统表 set 提前天数=5");
        try {
            // The holder's row lock stalls this update until the one-second limit cancels it with
            // 秒内没有完成.
            c.execute("update 系统表 set 提前天数=6");
            QFAIL("waited for ever");
        } catch (const DbError &e) {
            QVERIFY2(e.message().section(u'\n', 0, 0).contains(u"秒内没有完成"),
                     qPrintable(e.message()));
        }
        // Releases the row lock so the later update can run.
        holder->rollback();
        {
            // For this scope the guard sets the limit to 0, so a 1.5 s sleep completes.
            StatementTimeLimitLifted longer(c);
            QCOMPARE(c.statementTimeLimit(), 0);
            QSqlQuery q = c.runNative("SELECT pg_sleep(1.5)");
            QVERIFY(q.next());
        }
        // Leaving the scope restores the one-second limit, so the same sleep fails again.
        QCOMPARE(c.statementTimeLimit(), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, c.runNative("SELECT pg_sleep(1.5)"));
        // The limit holds again after a reconnect.
        QCOMPARE(c.execute("update 系统表 set 提前天数=6"), 1);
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
            // The error carries the missing table's name and the statement that failed.
            QVERIFY(e.message().contains(u"没有这个表"));
            QVERIFY(!e.statement().isEmpty());
        }
        // Still usable afterwards.
        QCOMPARE(c->execute("update 系统表 set 提前天数=4"), 1);
        c->close();
        // After an explicit close, execute throws instead of reopening.
        QVERIFY_THROWS_EXCEPTION(DbError, c->execute("update 系统表 set 提前天数=4"));
    }

    // The guard rolls back what was not committed; nested guards act as one unit.
    void transactions_data() { statementErrorsCarryEngineMessage_data(); }
    void transactions()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        auto days = [&] { return leadDays(*c); };
        try {
            Transaction tx(*c);
            // The failing insert throws before commit, and the guard's end undoes the update to 7.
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
            // The inner guard's rollback undid only its own 9. The outer's 8 stays, and the outer
            // can still commit.
            QCOMPARE(days(), 8);
            outer.commit();
        }
        QCOMPARE(days(), 8);
        QCOMPARE(c->transactionDepth(), 0);
    }

    // A read snapshot keeps seeing the state of its first read while another copy writes and
    // commits, and does not hold that copy up; after it ends the new state shows.
    void readSnapshot_data() { statementErrorsCarryEngineMessage_data(); }
    void readSnapshot()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        auto other = db.connect("s");
        auto days = [&] { return leadDays(*c); };
        {
            // Reads inside this guard keep seeing the state of the first read.
            Transaction snapshot(*c, Transaction::ReadSnapshot);
            QCOMPARE(days(), 3);
            // The other copy's update returns at once with one row, so the snapshot does not block
            // writers.
            QCOMPARE(other->execute("update 系统表 set 提前天数=9"), 1);
            QCOMPARE(days(), 3);
            snapshot.commit();
        }
        QCOMPARE(days(), 9);
        QCOMPARE(c->transactionDepth(), 0);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
