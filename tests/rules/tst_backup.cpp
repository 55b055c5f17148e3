#include "Backup.h"
#include "DbError.h"
#include "InputError.h"
#include "Query.h"
#include "TableContents.h"
#include "TestDatabase.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

namespace {

QStringList allTables()
{
    QStringList names;
    for (const TableDef &t : Schema::tables())
        names << t.name;
    return names;
}

std::unique_ptr<Connection> openFile(const QString &path)
{
    auto c = std::make_unique<Connection>(Dialect(QStringLiteral("a")));
    c->open(QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(path));
    return c;
}

QString single(Connection &c, const QString &sql)
{
    QSqlQuery q = c.runNative(sql);
    return q.next() ? q.value(0).toString() : QString();
}

// Rows in every table, some keys given away and taken back, so a copy that is not the same to
// the last row or key shows.
void fill(Connection &c)
{
    for (const char *sql :
         {"insert into 房屋表(房号,房屋类型,状态,房租) values('101','单间','张三','500')",
          "insert into 房屋表(房号,房屋类型,状态,房租) values('102','单间','待租','500')",
          "insert into 出租表(房号,承租人,zDate) values('101','张三',#2026-03-01#)",
          "insert into del出租表(房号,承租人) values('103','李四')",
          "insert into 收费表(房号,合计,状态) values('101','500.25','已交费')",
          "insert into 收费表(房号,合计,状态) values('101','20','未交')",
          "insert into 收费表(房号,合计,状态) values('102','30','未交')",
          "delete from 收费表 where 房号='102'",
          "insert into 退款表(房号,金额) values('103','100')",
          "insert into 日志(事件,管理员) values('退房','qq')",
          "insert into 日志(事件,管理员) values('修改房屋','qq')"})
        c.execute(QString::fromUtf8(sql));
}

// What another day's work does to the same database.
void change(Connection &c)
{
    for (const char *sql : {"delete from 收费表", "insert into 收费表(房号,合计) values('201','9')",
                            "update 房屋表 set 状态='待租'", "delete from 日志",
                            "insert into admin(用户名,密码,管理员设置,修改,导入excel,删除出租记录,"
                            "数据初始化) values('新人','1',0,0,0,0,0)"})
        c.execute(QString::fromUtf8(sql));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    // Another copy of the program commits batches of charges while copies are taken: every copy
    // is a sound database holding whole batches only, none of them missing.
    void backupWhileAnotherCopyWrites()
    {
        TestDatabase db(Engine::SQLite);
        auto c = db.connect();
        {
            // Enough data that a copy takes a while and the writer gets in meanwhile.
            Transaction tx(*c);
            for (int i = 0; i < 3000; ++i)
                c->runPrepared(QStringLiteral("INSERT INTO 退款表 (房号, 备注) VALUES (?, ?)"),
                               {QString::number(i), QString(200, u'备')});
            tx.commit();
        }
        QTemporaryDir dir;
        constexpr int batch = 5;
        QAtomicInt committed = 0;
        QAtomicInt stop = 0;
        QString writerError;
        std::unique_ptr<QThread> writer(QThread::create([&] {
            try {
                Connection w;
                w.open(db.connectionString());
                for (int n = 0; !stop.loadAcquire();) {
                    Transaction tx(w);
                    for (int i = 0; i < batch; ++i)
                        w.runPrepared(QStringLiteral("INSERT INTO 收费表 (房号) VALUES (?)"),
                                      {QString::number(++n)});
                    tx.commit();
                    committed.storeRelease(n);
                }
            } catch (const DbError &e) {
                writerError = e.message();
            }
        }));
        writer->start();
        // However the test leaves, the writer stops first.
        const auto stopWriter = qScopeGuard([&] {
            stop.storeRelease(1);
            writer->wait();
        });
        QTRY_VERIFY(committed.loadAcquire() >= 4 * batch);

        int firstStart = 0;
        for (int i = 0; i < 6; ++i) {
            const int before = committed.loadAcquire();
            if (i == 0)
                firstStart = before;
            const QString path = dir.filePath(QStringLiteral("copy%1.db").arg(i));
            Rules::backUp(*c, path);
            // One file on its own: nothing of it waits in a log beside it.
            QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
            Rules::checkBackup(*c, path);
            auto copy = openFile(path);
            QCOMPARE(single(*copy, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            const int rows = single(*copy, QStringLiteral("SELECT count(*) FROM 收费表")).toInt();
            const int top = single(*copy, QStringLiteral("SELECT max(id) FROM 收费表")).toInt();
            QVERIFY2(rows >= before, qPrintable(QStringLiteral("%1 < %2").arg(rows).arg(before)));
            QCOMPARE(rows % batch, 0);
            QCOMPARE(top, rows); // no committed row missing in between
            QCOMPARE(single(*copy, QStringLiteral("SELECT count(*) FROM 退款表")).toInt(), 3000);
        }
        QVERIFY(committed.loadAcquire() > firstStart); // the writer really went on meanwhile
        stop.storeRelease(1);
        writer->wait();
        QCOMPARE(writerError, QString());
    }

    // A transaction still open in another copy is not in the copy, and does not hold it up.
    void uncommittedRowsStayOut()
    {
        TestDatabase db(Engine::SQLite);
        auto c = db.connect();
        auto other = db.connect();
        QTemporaryDir dir;
        other->execute(QStringLiteral("insert into 收费表(房号) values('1')"));
        other->begin();
        for (int i = 2; i <= 50; ++i)
            other->execute(QStringLiteral("insert into 收费表(房号) values('%1')").arg(i));
        Rules::backUp(*c, dir.filePath(QStringLiteral("during.db")));
        other->commit();
        Rules::backUp(*c, dir.filePath(QStringLiteral("after.db")));

        auto during = openFile(dir.filePath(QStringLiteral("during.db")));
        QCOMPARE(TestDatabase::rowCount(*during, QStringLiteral("select * from 收费表")), 1);
        auto after = openFile(dir.filePath(QStringLiteral("after.db")));
        QCOMPARE(TestDatabase::rowCount(*after, QStringLiteral("select * from 收费表")), 50);
    }

    // The database's own files are never a copy's target; a file the operator agreed to replace
    // is replaced by a whole copy.
    void backupTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the database") << QString() << true;
        QTest::newRow("its write-ahead log") << QStringLiteral("-wal") << true;
        QTest::newRow("its shared memory") << QStringLiteral("-shm") << true;
        QTest::newRow("a folder") << QStringLiteral("/") << true;
        QTest::newRow("an old file") << QStringLiteral("old") << false;
    }
    void backupTarget()
    {
        QFETCH(QString, target);
        QFETCH(bool, refused);
        TestDatabase db(Engine::SQLite);
        auto c = db.connect();
        fill(*c);
        const QString database = Rules::databaseFile(*c);
        QString path = database + target;
        QTemporaryDir dir;
        if (target == u"/")
            path = dir.path();
        if (target == u"old") {
            path = dir.filePath(QStringLiteral("old.db"));
            writeFile(path, "an older copy");
        }
        QVERIFY(QFileInfo::exists(path));
        const QStringList before = tableContents(*c, allTables());
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(InputError, Rules::backUp(*c, path));
        } else {
            Rules::backUp(*c, path);
            auto copy = openFile(path);
            QCOMPARE(tableContents(*copy, allTables()), before);
        }
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(tableContents(*c, allTables()), before);
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(QFileInfo(database).absolutePath())
                     .entryList({QStringLiteral("*.part-*")}, QDir::Files),
                 QStringList());
    }

    // At most one automatic copy a day; the newest thirty stay and nothing else in the folder
    // is touched, however much it looks like one.
    void dailyBackupOncePerDayKeepsThirty()
    {
        TestDatabase db(Engine::SQLite);
        auto c = db.connect();
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList others{QStringLiteral("备份-20251201-080000.db"),
                                 QStringLiteral("恢复前-20251201-080000.db"),
                                 QStringLiteral("notes.txt"),
                                 QStringLiteral("自动备份-旧的.db"),
                                 QStringLiteral("自动备份-20251201-080000.txt"),
                                 QStringLiteral("自动备份-2025.db")};
        for (const QString &name : others)
            writeFile(QDir(folder).filePath(name), "keep me");
        // Automatic copies from before, older than all the new ones: the first to go.
        const QStringList older{QStringLiteral("自动备份-20251130-080000.db"),
                                QStringLiteral("自动备份-20251130-080000-2.db")};
        for (const QString &name : older)
            writeFile(QDir(folder).filePath(name), "old copy");

        const QDateTime first(QDate(2026, 1, 1), QTime(8, 0));
        QStringList made;
        for (int day = 0; day < 35; ++day) {
            const QDateTime morning = first.addDays(day);
            const QString path = Rules::dailyBackup(*c, folder, morning);
            QCOMPARE(QFileInfo(path).fileName(),
                     QStringLiteral("自动备份-%1.db")
                         .arg(morning.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
            made << QFileInfo(path).fileName();
            // Later starts the same day, up to its last second, make none.
            QCOMPARE(Rules::dailyBackup(*c, folder, morning.addSecs(3600)), QString());
            QCOMPARE(Rules::dailyBackup(*c, folder, QDateTime(morning.date(), QTime(23, 59, 59))),
                     QString());
            if (day == 29) {
                QStringList expected = others + made;
                expected.sort();
                QStringList present = QDir(folder).entryList(QDir::Files);
                present.sort();
                QCOMPARE(present, expected); // thirty new ones pushed out both older ones
            }
        }
        QStringList expected = others + made.mid(5);
        expected.sort();
        QStringList present = QDir(folder).entryList(QDir::Files);
        present.sort();
        QCOMPARE(present, expected);
        for (const QString &name : others) {
            QFile f(QDir(folder).filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("keep me"));
        }
    }

    // A folder that cannot be made stops the copy with a reason, leaving what is there.
    void dailyBackupWithoutFolder()
    {
        TestDatabase db(Engine::SQLite);
        auto c = db.connect();
        QTemporaryDir dir;
        const QString blocked = dir.filePath(QStringLiteral("backups"));
        writeFile(blocked, "a file where the folder should be");
        try {
            Rules::dailyBackup(*c, blocked, QDateTime::currentDateTime());
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("没有备份")), qPrintable(e.message()));
        }
        QVERIFY(QFileInfo(blocked).isFile());
    }

    // The copy's rows come back whole, keys and the next key included, and another copy of
    // the program sees them; the database as it was is kept.
    void restoreBringsBackTheCopy()
    {
        TestDatabase db(Engine::SQLite);
        auto c = db.connect();
        auto other = db.connect();
        QTemporaryDir dir;
        fill(*c);
        const QStringList saved = tableContents(*c, allTables());
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        Rules::backUp(*c, copy);
        change(*c);
        const QStringList changed = tableContents(*c, allTables());
        QVERIFY(changed != saved);

        const QString kept = Rules::restore(*c, copy, dir.filePath(QStringLiteral("kept")),
                                            QDateTime(QDate(2026, 5, 4), QTime(10, 11, 12)));
        QCOMPARE(QFileInfo(kept).fileName(), QStringLiteral("恢复前-20260504-101112.db"));
        QCOMPARE(tableContents(*c, allTables()), saved);
        QCOMPARE(tableContents(*other, allTables()), saved);
        QCOMPARE(tableContents(*openFile(kept), allTables()), changed);
        QCOMPARE(single(*c, QStringLiteral("SELECT count(*) FROM pragma_database_list")),
                 QStringLiteral("1")); // the copy is no longer attached

        // Started again, the program meets the copy's data, and its keys go on from the copy's.
        c.reset();
        other.reset();
        auto again = db.connect();
        QCOMPARE(tableContents(*again, allTables()), saved);
        again->execute(QStringLiteral("insert into 收费表(房号) values('301')"));
        QCOMPARE(single(*again, QStringLiteral("SELECT id FROM 收费表 WHERE 房号 = '301'")),
                 QStringLiteral("4"));
    }

    // The copy's rows go in table by table as one unit: a refused write late in it leaves every
    // table as it was.
    void refusedRestoreChangesNothing()
    {
        TestDatabase db(Engine::SQLite);
        auto c = db.connect();
        QTemporaryDir dir;
        fill(*c);
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        Rules::backUp(*c, copy);
        change(*c);
        c->execute(QStringLiteral("insert into 日志(事件,管理员) values('今天','qq')"));
        const QStringList before = tableContents(*c, allTables());
        db.refuse(QStringLiteral("INSERT"), QStringLiteral("日志"));
        QVERIFY_THROWS_EXCEPTION(
            DbError, Rules::restore(*c, copy, dir.path(), QDateTime::currentDateTime()));
        QCOMPARE(tableContents(*c, allTables()), before);
        QCOMPARE(c->transactionDepth(), 0);
        // The connection goes on working, the copy no longer attached.
        c->execute(QStringLiteral("delete from 收费表"));
        QCOMPARE(single(*c, QStringLiteral("SELECT count(*) FROM pragma_database_list")),
                 QStringLiteral("1"));
    }

    // The server's copies are made with its own tools: the command names the connection's
    // host, port, database and user, quoted where a shell would split them, never the password.
    void serverCommands_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("dump");
        QTest::addColumn<QString>("restore");
        QTest::newRow("host and port")
            << QStringLiteral("Provider=PostgreSQL;Data Source=db.office:5433;Initial "
                              "Catalog=house;User ID=clerk;Password=secret")
            << QStringLiteral("pg_dump -h db.office -p 5433 -U clerk -F c -f house.dump house")
            << QStringLiteral(
                   "pg_restore -h db.office -p 5433 -U clerk -d house --clean --if-exists "
                   "house.dump");
        QTest::newRow("default port")
            << QStringLiteral("Provider=PostgreSQL;Data Source=10.0.0.5;Initial Catalog=房屋;User "
                              "ID=clerk;Password=secret")
            << QStringLiteral("pg_dump -h 10.0.0.5 -p 5432 -U clerk -F c -f 房屋.dump 房屋")
            << QStringLiteral(
                   "pg_restore -h 10.0.0.5 -p 5432 -U clerk -d 房屋 --clean --if-exists 房屋.dump");
        QTest::newRow("words a shell would split")
            << QStringLiteral("Provider=PostgreSQL;Data Source=;Initial Catalog=my house;User "
                              "ID=o'neil;Password=\"se;cret\"")
            << QStringLiteral("pg_dump -h localhost -p 5432 -U 'o'\\''neil' -F c -f 'my "
                              "house.dump' 'my house'")
            << QStringLiteral("pg_restore -h localhost -p 5432 -U 'o'\\''neil' -d 'my house' "
                              "--clean --if-exists 'my house.dump'");
    }
    void serverCommands()
    {
        QFETCH(QString, connection);
        QFETCH(QString, dump);
        QFETCH(QString, restore);
        QCOMPARE(Rules::serverDumpCommand(connection), dump);
        QCOMPARE(Rules::serverRestoreCommand(connection), restore);
        QVERIFY(!dump.contains(QStringLiteral("cret")) &&
                !restore.contains(QStringLiteral("cret")));
    }

    // Copies are for the file database; on the server nothing is written.
    void serverHasNoFileCopies()
    {
        if (TestDatabase::serverConnectionString().isEmpty() && !TestDatabase::serverRequired())
            QSKIP("QUENLOR_TEST_PG is not set");
        TestDatabase db(Engine::PostgreSQL);
        auto c = db.connect(QStringLiteral("s"));
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(DbError, Rules::backUp(*c, dir.filePath(QStringLiteral("x.db"))));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 Rules::dailyBackup(*c, dir.path(), QDateTime::currentDateTime()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
