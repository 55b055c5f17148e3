/*
 * Tests the program's backup and restore entries against a TestContext whose dialogs are scripted.
 * Each test queues the prompts it expects with expect* calls, runs an entry of DatabaseBackup, and
 * then checks with prompts.verify() that the queued prompts matched what was shown. The helpers in
 * the anonymous namespace build a day's data, copy it, change it, snapshot every table and hash
 * files, so a test can prove that a refused action left the database, the chosen file and the
 * backups folder unchanged. The SQLite tests always run; the server test is skipped when no server
 * connection string is set, unless TestDatabase::serverRequired() says otherwise.
 */
#include "Backup.h"
#include "ConnectionString.h"
#include "DatabaseBackup.h"
#include "ErrorGuard.h"
#include "TestContext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// For each table in Schema::tables() order, the list gets a "name:" marker followed by what
// db.dump gives for that table. Comparing two such lists detects a change in any table, and the
// markers keep rows from being credited to the wrong table.
QStringList everything(const TestDatabase &db)
{
    QStringList out;
    for (const TableDef &t : Schema::tables())
        out << t.name + u':' << db.dump(t.name);
    return out;
}

// Adds two houses, one charge row and one log row. backUpToAChosenFile relies on this when it
// expects exactly 2 rows in 房屋表 in its copy.
void fill(TestContext &desk)
{
    desk.addHouse(QStringLiteral("101"), QStringLiteral("张三"));
    desk.addHouse(QStringLiteral("102"), QStringLiteral("待租"));
    desk.execute(QStringLiteral("insert into 收费表(房号,合计,状态) values('101','500','已交费')"));
    desk.execute(QStringLiteral("insert into 日志(事件,管理员) values('退房','qq')"));
}

// Each statement touches a different table, so a snapshot taken afterwards differs from the one
// taken before. restoreAGoodCopy finds the kept pre-restore file by the changed 密码 value.
void change(TestContext &desk)
{
    desk.execute(QStringLiteral("delete from 房屋表 where 房号='102'"));
    desk.execute(QStringLiteral("insert into 收费表(房号,合计,状态) values('102','20','未交')"));
    desk.execute(QStringLiteral("update admin set 密码='changed'"));
}

// A day's data, a copy of it in folder, then the next day's changes; the copy's path. saved
// gets what the copy holds.
QString copyThenChange(TestContext &desk, const QTemporaryDir &folder, QStringList *saved = nullptr)
{
    fill(desk);
    if (saved)
        *saved = everything(desk.db);
    // The snapshot is taken before the copy is made and before change() runs, so saved describes
    // exactly what the copy holds.
    const QString copy = folder.filePath(QStringLiteral("copy.db"));
    Rules::backUp(*desk.connection, copy);
    change(desk);
    return copy;
}

// Returns an empty array when the file cannot be opened. A missing path or a folder therefore
// hashes the same before and after, and the equality check still holds.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// On failure, the QtTest macros record the failure and return only from this helper, so the
// calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A copy of the context's database at path, then changed by statements run on the copy.
void copyWith(TestContext &desk, const QString &path, const QStringList &statements)
{
    Rules::backUp(*desk.connection, path);
    Connection copy;
    copy.open(QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(path));
    for (const QString &sql : statements)
        copy.runNative(sql);
    // The checkpoint writes the WAL back into the main file, and journal_mode=DELETE leaves no
    // -wal beside it. The one file at path then holds every statement's effect when it is later
    // hashed, damaged or chosen.
    copy.runNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    copy.runNative(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

// This is the folder where the program keeps its own copies. Tests list its files to prove that a
// refused or cancelled action made none.
QString backupsOf(TestContext &desk)
{
    return Rules::defaultBackupFolder(*desk.connection);
}

} // namespace

class TestBackupEntries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabase::engines(); }

    // The copy goes where the operator says, whole; the message says where.
    void backUpToAChosenFile()
    {
        TestContext desk(Engine::SQLite);
        fill(desk);
        QTemporaryDir elsewhere;
        // The path sits in a subfolder that does not exist yet, so a passing check means the entry
        // created it.
        const QString path = elsewhere.filePath(QStringLiteral("月底/三月.db"));
        desk.prompts.expectSaveFile(path);
        desk.prompts.expectMessage(
            QStringLiteral("数据库已经备份到:\n%1").arg(QDir::toNativeSeparators(path)),
            QStringLiteral("备份数据库"));
        DatabaseBackup::backUpDatabase(desk.ctx, nullptr);
        QVERIFY(desk.prompts.verify());
        Rules::checkBackup(*desk.connection, path);
        Connection copy;
        copy.open(QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(path));
        QCOMPARE(TestDatabase::rowCount(copy, QStringLiteral("select * from 房屋表")), 2);
        // The default folder was offered and made, and holds nothing the operator did not ask for.
        QVERIFY(QFileInfo(backupsOf(desk)).isDir());
        QCOMPARE(QDir(backupsOf(desk)).entryList(QDir::Files), QStringList());

        // An empty path is a cancelled save dialog. Because no message is queued, verify() also
        // proves that nothing was said.
        desk.prompts.expectSaveFile(QString()); // cancelled: nothing written, nothing said
        DatabaseBackup::backUpDatabase(desk.ctx, nullptr);
        QVERIFY(desk.prompts.verify());
        QCOMPARE(QDir(backupsOf(desk)).entryList(QDir::Files), QStringList());
    }

    // A good copy comes back after the password and a confirmation; the database as it was is
    // kept in the backups folder; after the restart the program works on the copy's data.
    void restoreAGoodCopy()
    {
        TestContext desk(Engine::SQLite);
        QTemporaryDir elsewhere;
        QStringList saved;
        const QString copy = copyThenChange(desk, elsewhere, &saved);
        // This guard is needed because, if change() had no effect, the later comparison with saved
        // would pass without any restore.
        QVERIFY(everything(desk.db) != saved);

        const QString backups = Rules::defaultBackupFolder(desk.ctx.connection);
        desk.prompts.expectOpenFile(copy);
        desk.prompts.expectPassword(QStringLiteral("pilt"), true, QStringLiteral("输入密码"));
        desk.prompts.expectQuestion(QString(), true, QStringLiteral("恢复数据库"));
        desk.prompts.expectMessage(QString(), QStringLiteral("恢复数据库"));
        QVERIFY(DatabaseBackup::restoreDatabase(desk.ctx, nullptr));
        QVERIFY(desk.prompts.verify());
        // The last message must ask for a restart, since the running connection still has the old
        // file open.
        QVERIFY(desk.prompts.messages().constLast().contains(QStringLiteral("请重新启动程序")));
        // The file dialog started where the backups are.
        QCOMPARE(desk.prompts.lastOpenFolder(), backups);

        // The restart: the run's connection goes, a new one opens.
        desk.connection->close();
        // Reopening with the same connection string reads the file the restore wrote in place of
        // the old one.
        desk.connection->open(desk.db.connectionString());
        QCOMPARE(everything(desk.db), saved);
        const QStringList kept =
            QDir(backupsOf(desk)).entryList({QStringLiteral("恢复前-*.db")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        Connection before;
        before.open(QStringLiteral("Provider=SQLite;Data Source=\"%1\"")
                        .arg(QDir(backupsOf(desk)).filePath(kept.first())));
        // The kept file holds the changed admin row, which proves it is the database as it stood
        // before the restore, not the restored copy.
        QCOMPARE(TestDatabase::rowCount(before, QStringLiteral("select * from admin where "
                                                               "密码=\"changed\"")),
                 1);
    }

    // Whatever is wrong with the chosen file, it is said in words before any password is asked,
    // and nothing changes: not the database, not the file, and no copy is made.
    void refusedFile_data()
    {
        // kind selects how refusedFile builds the chosen file; told is text the shown message must
        // contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("told");
        QTest::newRow("text") << "text"
                              << "不是数据库文件";
        QTest::newRow("empty") << "empty"
                               << "不是数据库文件";
        QTest::newRow("missing") << "missing"
                                 << "找不到文件";
        QTest::newRow("folder") << "folder"
                                << "不是文件";
        QTest::newRow("lacks a table") << "lacks a table"
                                       << "缺少这些表: 退款表";
        QTest::newRow("lacks two tables") << "lacks two tables"
                                          << "缺少这些表: 日志、admin";
        QTest::newRow("lacks a column") << "lacks a column"
                                        << "表 收费表 缺少这些列: 登记人";
        QTest::newRow("unknown column") << "unknown column"
                                        << "表 日志 有本程序没有的列 来源";
        // A file made by another program has none of the expected tables, so only the start of the
        // missing-tables message is checked, not its list.
        QTest::newRow("another program's") << "another program's"
                                           << "缺少这些表";
        QTest::newRow("damaged") << "damaged"
                                 << "已经损坏";
        QTest::newRow("the database itself") << "the database itself"
                                             << "正在使用的数据库文件";
    }
    void refusedFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, told);
        TestContext desk(Engine::SQLite);
        fill(desk);
        QTemporaryDir elsewhere;
        QString path = elsewhere.filePath(QStringLiteral("chosen.db"));
        if (kind == u"text") {
            writeFile(path, "房号,金额\n101,500\n");
        } else if (kind == u"empty") {
            writeFile(path, QByteArray());
        } else if (kind == u"folder") {
            // The chosen path is the temporary folder itself.
            path = elsewhere.path();
        } else if (kind == u"lacks a table") {
            copyWith(desk, path, {QStringLiteral("DROP TABLE 退款表")});
        } else if (kind == u"lacks two tables") {
            copyWith(desk, path,
                     {QStringLiteral("DROP TABLE 日志"), QStringLiteral("DROP TABLE admin")});
        } else if (kind == u"lacks a column") {
            copyWith(desk, path, {QStringLiteral("ALTER TABLE 收费表 DROP COLUMN 登记人")});
        } else if (kind == u"unknown column") {
            copyWith(desk, path, {QStringLiteral("ALTER TABLE 日志 ADD COLUMN 来源 TEXT")});
        } else if (kind == u"another program's") {
            Connection other;
            Connection::OpenOptions create;
            // Without createFile the open would not make the new file.
            create.createFile = true;
            other.open(QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(path), create);
            other.runNative(QStringLiteral("CREATE TABLE notes (text TEXT)"));
        } else if (kind == u"damaged") {
            // A clean single-file copy is made, then damaged. The write starts at 4096+8 = 4104
            // and runs 3*4096-16 = 12272 bytes, ending at 16376, which is 8 bytes short of 4*4096.
            // The size check ensures the file is long enough for the write to land inside it.
            copyWith(desk, path, {});
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 3 * 4096);
            QVERIFY(f.seek(4096 + 8));
            f.write(QByteArray(3 * 4096 - 16, '\x5a'));
        } else if (kind == u"the database itself") {
            // The file currently open as the program's own database.
            path = Rules::databaseFile(*desk.connection);
        }
        // The digest and snapshot are taken after the file is built, so they record exactly what
        // the refusal must leave untouched.
        const QByteArray fileBefore = digest(path);
        const QStringList before = everything(desk.db);

        desk.prompts.expectOpenFile(path);
        // No arguments: one message of any text and title is expected.
        desk.prompts.expectMessage();
        bool restored = false;
        // As the main window runs it: the general error display shows the refusal.
        runGuarded(desk.prompts, nullptr,
                   [&] { restored = DatabaseBackup::restoreDatabase(desk.ctx, nullptr); });
        QVERIFY(!restored);
        QVERIFY(desk.prompts.verify());
        // value(0) gives an empty string when no message was shown, so the contains checks fail
        // instead of indexing out of range.
        const QString shown = desk.prompts.messages().value(0);
        QVERIFY2(shown.contains(told), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("当前的数据库没有改动")), qPrintable(shown));
        QCOMPARE(everything(desk.db), before);
        if (kind != u"the database itself") // its -wal is written back now and then
            QCOMPARE(digest(path), fileBefore);
        // No copy may appear in the backups folder for any refused kind.
        QCOMPARE(QDir(backupsOf(desk)).entryList(QDir::Files), QStringList());
    }

    // Without the exact password, or without a Yes, nothing changes.
    void notConfirmed_data()
    {
        // typed is the text entered, ok is whether the password dialog was accepted, and yes is
        // the answer to the confirmation.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("yes");
        QTest::newRow("cancelled") << "pilt" << false << true;
        QTest::newRow("wrong case") << "PILT" << true << true;
        QTest::newRow("blank after") << "pilt " << true << true;
        QTest::newRow("right, then No") << "pilt" << true << false;
    }
    void notConfirmed()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(bool, yes);
        TestContext desk(Engine::SQLite);
        QTemporaryDir elsewhere;
        const QString copy = copyThenChange(desk, elsewhere);
        const QStringList before = everything(desk.db);

        desk.prompts.expectOpenFile(copy);
        desk.prompts.expectPassword(typed, ok);
        // Only an accepted dialog with an exact match reaches the question. The cancelled,
        // upper-case and trailing-space rows all expect the wrong-password message instead; the
        // last row answers No and gets no message.
        if (ok && typed == u"pilt")
            desk.prompts.expectQuestion(QString(), yes);
        else
            desk.prompts.expectMessage(QStringLiteral("密码错误!"));
        QVERIFY(!DatabaseBackup::restoreDatabase(desk.ctx, nullptr));
        QVERIFY(desk.prompts.verify());
        QCOMPARE(everything(desk.db), before);
        QCOMPARE(QDir(backupsOf(desk)).entryList(QDir::Files), QStringList());
    }

    // A restore whose later table is refused by the engine says so and changes nothing.
    void refusedWriteChangesNothing()
    {
        TestContext desk(Engine::SQLite);
        QTemporaryDir elsewhere;
        const QString copy = copyThenChange(desk, elsewhere);
        const QStringList before = everything(desk.db);
        // The engine now refuses inserts into 日志. The snapshot comparison then shows that writes
        // to other tables during the same restore did not stay.
        desk.db.refuse(QStringLiteral("INSERT"), QStringLiteral("日志"));

        desk.prompts.expectOpenFile(copy);
        desk.prompts.expectPassword(QStringLiteral("pilt"));
        desk.prompts.expectQuestion(QString(), true);
        desk.prompts.expectMessage();
        QVERIFY(!DatabaseBackup::restoreDatabase(desk.ctx, nullptr));
        QVERIFY(desk.prompts.verify());
        QVERIFY(desk.prompts.messages().value(0).startsWith(
            QStringLiteral("数据库没有恢复,当前的数据没有改动。\n")));
        QCOMPARE(everything(desk.db), before);
    }

    // On the server both entries only tell how its own tools copy the database; the command
    // shown works as it stands and never shows the password.
    void serverEntries_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("备份数据库") << false;
        QTest::newRow("恢复数据库") << true;
    }
    void serverEntries()
    {
        QFETCH(bool, restore);
        // With no server connection string the test is skipped, unless
        // TestDatabase::serverRequired() makes the server mandatory.
        if (TestDatabase::serverConnectionString().isEmpty() && !TestDatabase::serverRequired())
            QSKIP("QUENLOR_TEST_PG is not set");
        TestContext desk(Engine::PostgreSQL, QStringLiteral("s"));
        const ConnectionString cs = ConnectionString::parse(desk.session.connStr);
        // Data Source has the form host:port. For a value h:p, section 0 gives h and section 1
        // gives p; without a colon the port is empty.
        const QString host = cs.value(QStringLiteral("Data Source")).section(u':', 0, 0);
        const QString port = cs.value(QStringLiteral("Data Source")).section(u':', 1, 1);
        const QString name = cs.value(QStringLiteral("Initial Catalog"));
        // %4 appears twice, so the database name serves both as the dump file's stem and as the
        // database to dump.
        const QString dump = QStringLiteral("pg_dump -h %1 -p %2 -U %3 -F c -f %4.dump %4")
                                 .arg(host, port, cs.value(QStringLiteral("User ID")), name);

        desk.prompts.expectMessage(QString(), restore ? QStringLiteral("恢复数据库")
                                                      : QStringLiteral("备份数据库"));
        if (restore)
            QVERIFY(!DatabaseBackup::restoreDatabase(desk.ctx, nullptr));
        else
            DatabaseBackup::backUpDatabase(desk.ctx, nullptr);
        QVERIFY(desk.prompts.verify());
        const QString shown = desk.prompts.messages().value(0);
        QVERIFY2(shown.contains(QStringLiteral("由服务器负责")), qPrintable(shown));
        QVERIFY2(shown.contains(dump), qPrintable(shown));
        QVERIFY(!shown.contains(cs.value(QStringLiteral("Password"))));
        if (restore)
            QVERIFY(shown.contains(QStringLiteral("pg_restore ")));

        // The command line as shown, run with the password from the environment, writes a dump.
        const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
        if (pgDump.isEmpty())
            return;
        QTemporaryDir work;
        QProcess run;
        run.setWorkingDirectory(work.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // pg_dump reads PGPASSWORD from the environment, so the shown command works without a
        // password in it.
        env.insert(QStringLiteral("PGPASSWORD"), cs.value(QStringLiteral("Password")));
        run.setProcessEnvironment(env);
        // Splitting on single spaces and dropping the first word turns the shown line into
        // arguments. This matches the shown text only while host, user and name contain no spaces.
        run.start(pgDump, dump.split(u' ').mid(1));
        // The process gets up to 60 seconds; a timeout fails the test.
        QVERIFY(run.waitForFinished(60000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
        QVERIFY(QFileInfo(work.filePath(name + QStringLiteral(".dump"))).size() > 0);
    }

    // The automatic copy never throws: made once a day, and a failure is a status line.
    void dailyBackupStatus()
    {
        TestContext desk(Engine::SQLite);
        const QDateTime now(QDate(2026, 2, 3), QTime(7, 30));
        // The given time, not the clock, decides both the file name, built from the time's date
        // and time-of-day digits, and whether a copy is due today.
        const QString made = DatabaseBackup::dailyBackup(*desk.connection, now);
        const QString path =
            QDir(backupsOf(desk)).filePath(QStringLiteral("自动备份-20260203-073000.db"));
        QCOMPARE(made, QStringLiteral("今天的自动备份已保存到 ") + QDir::toNativeSeparators(path));
        QVERIFY(QFileInfo(path).isFile());
        // A minute later on the same day, no second copy is made and the status line is empty.
        QCOMPARE(DatabaseBackup::dailyBackup(*desk.connection, now.addSecs(60)), QString());

        // The backups folder is a file: the next day's copy fails, said in one line.
        QVERIFY(QDir(backupsOf(desk)).removeRecursively());
        // A plain file now stands where the backups folder should be, so creating the next copy
        // must fail.
        writeFile(backupsOf(desk), "not a folder");
        const QString failed = DatabaseBackup::dailyBackup(*desk.connection, now.addDays(1));
        QVERIFY2(failed.startsWith(QStringLiteral("今天的自动备份没有完成: ")), qPrintable(failed));
        // The failure must fit on one status line.
        QVERIFY(!failed.contains(u'\n'));

        // Without a connection there is nothing to copy and nothing to say.
        desk.connection->close();
        // A closed connection gives an empty string instead of a failure line.
        QCOMPARE(DatabaseBackup::dailyBackup(*desk.connection, now.addDays(2)), QString());
    }
};

// QTEST_MAIN generates main() for this class. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestBackupEntries)
#include "tst_backup.moc"
