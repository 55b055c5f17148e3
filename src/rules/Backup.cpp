/*
 * Backs up, checks and restores the program's SQLite database file, and writes pg_dump and
 * pg_restore command lines for a server database. backUp writes a VACUUM INTO copy under a
 * temporary name and renames it only once it is complete. dailyBackup builds on this, making at
 * most one dated copy a day and trimming the oldest. checkBackup inspects a chosen file through
 * its own read-only connection, checking the header, running quick_check and comparing the schema.
 * restore first runs checkBackup, then backs up the current data, then replaces every schema
 * table's rows from the attached copy in one transaction.
 */
#include "Backup.h"

#include "Connection.h"
#include "ConnectionString.h"
#include "DbError.h"
#include "DevLog.h"
#include "InputError.h"
#include "Schema.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <algorithm>

namespace Rules {

QString shownPath(const QString &path)
{
    // Paths shown in messages are absolute and use the platform's separators.
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

namespace {

// File operations need an open SQLite connection. A server database is refused with a message
// naming its location.
void requireFileDatabase(Connection &connection)
{
    if (!connection.isOpen())
        throw DbError(QStringLiteral("数据库没有连接。"));
    if (connection.engine() != Engine::SQLite)
        throw DbError(
            QStringLiteral("%1 由服务器负责备份和恢复,本程序不做。").arg(connection.location()));
}

// The database file or one of the files SQLite keeps beside it while it is open.
bool isDatabaseFile(const QString &path, const QString &database)
{
    // canonicalFilePath() is empty for a path that does not exist, so a new file name is never
    // taken for the live database. Symbolic links and relative paths resolve to the same file
    // before comparing.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (QFileInfo(database + suffix).canonicalFilePath() == canonical)
            return true;
    }
    return false;
}

// An automatic copy's name, split into what orders it: the time, then the "-N" of a second
// copy in the same second.
const QRegularExpression &dailyName()
{
    // The pattern matches prefix-yyyyMMdd-HHmmss.db, or the same name with -N before .db. Capture
    // 1 is the time stamp and capture 2 is N.
    static const QRegularExpression name(u'^' + QRegularExpression::escape(dailyBackupPrefix()) +
                                         QStringLiteral("-(\\d{8}-\\d{6})(?:-(\\d+))?\\.db$"));
    return name;
}

// The automatic copies in a folder, oldest first.
QStringList dailyBackups(const QDir &dir)
{
    QList<std::pair<std::pair<QString, int>, QString>> found;
    for (const QString &file : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = dailyName().match(file);
        if (m.hasMatch())
            found.append({{m.captured(1), m.captured(2).toInt()}, file});
    }
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto &f : found)
        out << f.second;
    return out;
}

// A connection of its own that only reads the file, so checking a chosen copy never changes it.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path)
    {
        // The counter gives each check a connection name nobody else uses, so checks never replace
        // one another's connection.
        static QAtomicInt counter;
        m_name = QStringLiteral("quenlor-check-%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            m_error = Connection::engineMessage(db.lastError());
    }
    ~ReadOnlyFile()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    QString openError() const { return m_error; }
    // The first column of every row, or nothing and the engine's reason in error.
    QStringList column(const QString &sql, int index, QString &error) const
    {
        // index selects the value column. error is only written on failure, so callers pass it in
        // empty and test it afterwards.
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        QStringList out;
        if (!q.exec(sql)) {
            error = Connection::engineMessage(q.lastError());
            return out;
        }
        while (q.next())
            out << q.value(index).toString();
        return out;
    }

private:
    QString m_name;
    QString m_error;
};

// Compares case-insensitively, as SQLite does for names.
bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// The program's schema in a file, or the reason it is not there.
QString schemaMismatch(const ReadOnlyFile &file, QString &error)
{
    // The result reports the first problem found: missing tables, then per table its missing
    // columns, then any column the program does not define. An empty result with error set means
    // the file could not be read. Tables in the file that the program lacks are not reported.
    const QStringList tables = file.column(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), 0, error);
    if (!error.isEmpty())
        return QString();
    QStringList missing;
    for (const TableDef &t : Schema::tables()) {
        if (!containsName(tables, t.name))
            missing << t.name;
    }
    if (!missing.isEmpty())
        return QStringLiteral("缺少这些表: %1").arg(missing.join(QStringLiteral("、")));
    for (const TableDef &t : Schema::tables()) {
        const QStringList columns =
            file.column(QStringLiteral("PRAGMA table_info(%1)")
                            .arg(Schema::engineIdentifier(t.name, Engine::SQLite)),
                        1, error);
        if (!error.isEmpty())
            return QString();
        QStringList lacking;
        for (const ColumnDef &c : t.columns) {
            if (!containsName(columns, c.name))
                lacking << c.name;
        }
        if (!lacking.isEmpty())
            return QStringLiteral("表 %1 缺少这些列: %2")
                .arg(t.name, lacking.join(QStringLiteral("、")));
        for (const QString &c : columns) {
            if (t.indexOf(c) < 0)
                return QStringLiteral("表 %1 有本程序没有的列 %2").arg(t.name, c);
        }
    }
    return QString();
}

// Detaches the copy when the restore leaves, however it leaves.
class Attached
{
public:
    Attached(Connection &connection, const QString &path, const QString &name)
        : m_connection(connection), m_name(name)
    {
        // The path is bound as a parameter. The schema name goes into the text, so it has to be a
        // plain identifier.
        m_connection.runNative(QStringLiteral("ATTACH DATABASE ? AS %1").arg(m_name), {path});
    }
    ~Attached()
    {
        try {
            // A destructor must not throw, so a failed DETACH is logged instead.
            m_connection.runNative(QStringLiteral("DETACH DATABASE %1").arg(m_name));
        } catch (const DbError &e) {
            // Harmless for the data: the file stays attached until the connection closes.
            DevLog::failure("Restore", e.message(), e.statement());
        }
    }
    Attached(const Attached &) = delete;
    Attached &operator=(const Attached &) = delete;

private:
    Connection &m_connection;
    QString m_name;
};

struct ServerAddress
{
    QString host, port, database, user;
};

ServerAddress serverAddress(const QString &connectionString)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    ServerAddress a;
    a.host = cs.value(QStringLiteral("Data Source"));
    // The port defaults to 5432, PostgreSQL's usual port. For example, "host:6543" splits into
    // host "host" and port "6543". An address containing ']' is never split, so it keeps 5432.
    a.port = QStringLiteral("5432");
    const qsizetype colon = a.host.lastIndexOf(u':');
    if (colon > 0 && !a.host.contains(u']')) {
        a.port = a.host.mid(colon + 1);
        a.host = a.host.left(colon);
    }
    if (a.host.isEmpty())
        a.host = QStringLiteral("localhost");
    a.database = cs.value(QStringLiteral("Initial Catalog"));
    a.user = cs.value(QStringLiteral("User ID"));
    return a;
}

// A word of a command line as a POSIX shell reads it back whole.
QString shellWord(const QString &word)
{
    // Words made only of these characters pass through unchanged. Anything else, including the
    // empty word, is single-quoted, with each ' written as '\''. For example, it's becomes
    // 'it'\''s'.
    static const QRegularExpression plain(QStringLiteral("^[\\w.:/@+=,-]+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString connectionWords(const ServerAddress &a)
{
    // -U is added only when the connection string names a user. Otherwise the tools choose their
    // own default.
    QString words = QStringLiteral("-h %1 -p %2").arg(shellWord(a.host), shellWord(a.port));
    if (!a.user.isEmpty())
        words += QStringLiteral(" -U ") + shellWord(a.user);
    return words;
}

QString dumpFile(const ServerAddress &a)
{
    // Without a catalog name the file is database.dump. pg_dump writes this file and pg_restore
    // reads it back.
    return shellWord((a.database.isEmpty() ? QStringLiteral("database") : a.database) +
                     QStringLiteral(".dump"));
}

} // namespace

QString databaseFile(Connection &connection)
{
    requireFileDatabase(connection);
    QSqlQuery q = connection.runNative(QStringLiteral("PRAGMA database_list"));
    while (q.next()) {
        if (q.value(1).toString() == u"main") {
            const QString file = q.value(2).toString();
            // An empty file name means the database lives in memory, not in a file.
            if (file.isEmpty())
                break;
            return QFileInfo(file).absoluteFilePath();
        }
    }
    throw DbError(QStringLiteral("这个数据库不在文件中,不能备份。"));
}

QString defaultBackupFolder(Connection &connection)
{
    // The backups folder is placed beside the database file.
    return QFileInfo(databaseFile(connection)).absoluteDir().filePath(QStringLiteral("backups"));
}

QString backupPath(const QString &folder, const QString &prefix, const QDateTime &at)
{
    const QDir dir(folder);
    const QString base = prefix + u'-' + at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = dir.absoluteFilePath(base + QStringLiteral(".db"));
    // When the name is taken, -2, -3 and so on are tried in turn. Earlier copies are never
    // overwritten, even within the same second.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.absoluteFilePath(QStringLiteral("%1-%2.db").arg(base).arg(n));
    return path;
}

void backUp(Connection &connection, const QString &path)
{
    const QString database = databaseFile(connection);
    // SQLite cannot VACUUM inside a transaction, so the backup is refused while one is open.
    if (connection.transactionDepth() > 0)
        throw DbError(QStringLiteral("还有没完成的操作,现在不能备份。"));
    const QFileInfo target(path);
    // Rejects the live file and its -wal, -shm and -journal files, as well as any path that exists
    // but is not a file, before any folder is created.
    if (isDatabaseFile(path, database))
        throw InputError(
            QStringLiteral("%1 是正在使用的数据库文件,不能把备份保存在它上面。请换一个文件名。")
                .arg(shownPath(path)));
    if (target.exists() && !target.isFile())
        throw InputError(QStringLiteral("%1 不是文件,不能把备份保存在这里。").arg(shownPath(path)));
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("不能建立文件夹 %1,数据库没有备份。")
                          .arg(QDir::toNativeSeparators(folder)));

    // An interrupted copy stays under its temporary name and is never taken for a backup.
    QTemporaryFile building(target.absoluteFilePath() + QStringLiteral(".part-XXXXXX"));
    // Opening the temporary file creates it empty under a unique name. It is closed again so that
    // VACUUM INTO can write into it.
    if (!building.open())
        throw DbError(QStringLiteral("不能在 %1 中写入备份文件: %2。数据库没有备份。")
                          .arg(QDir::toNativeSeparators(folder), building.errorString()));
    building.close();
    try {
        const Connection::BusyScope busy(connection);
        connection.runNative(QStringLiteral("VACUUM INTO ?"), {building.fileName()});
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("数据库没有备份到 %1:\n%2").arg(shownPath(path), e.message()),
                      e.statement());
    }
    // An existing target is removed first because QFile::rename does not overwrite. If the rename
    // then fails, the old file is already gone, and the new copy still sits under its temporary
    // name until the temporary file is destroyed.
    if (target.exists() && !QFile::remove(target.absoluteFilePath()))
        throw DbError(QStringLiteral("不能替换已有的文件 %1,数据库没有备份。请换一个文件名。")
                          .arg(shownPath(path)));
    if (!building.rename(target.absoluteFilePath()))
        throw DbError(QStringLiteral("数据库没有备份: 写好的副本不能改名为 %1: %2")
                          .arg(shownPath(path), building.errorString()));
    // Without this, destroying the QTemporaryFile would delete the backup that was just renamed.
    // Every earlier exit leaves auto-removal on, so a partial copy is deleted.
    building.setAutoRemove(false);
}

QString dailyBackup(Connection &connection, const QString &folder, const QDateTime &now, int keep)
{
    const QDir dir(folder);
    const QString today = now.toString(QStringLiteral("yyyyMMdd"));
    const QStringList existing = dailyBackups(dir);
    // A copy already counts for today if its time stamp starts with today's yyyyMMdd. In that case
    // nothing is written and an empty path is returned.
    const bool madeToday = std::any_of(existing.begin(), existing.end(), [&](const QString &f) {
        return dailyName().match(f).captured(1).startsWith(today);
    });
    if (madeToday)
        return QString();

    const QString path = backupPath(folder, dailyBackupPrefix(), now);
    backUp(connection, path);
    // The folder is listed again after the copy, so the new file counts among those kept. With
    // keep 3 and five copies, i runs 0 and 1, which removes the two oldest.
    const QStringList all = dailyBackups(dir);
    for (qsizetype i = 0; i + keep < all.size(); ++i) {
        // One left behind is retried at the next day's copy; it is no reason to stop.
        if (!QFile::remove(dir.absoluteFilePath(all[i])))
            DevLog::failure("DailyBackup", QStringLiteral("不能删除旧的自动备份 %1")
                                               .arg(shownPath(dir.absoluteFilePath(all[i]))));
    }
    return path;
}

void checkBackup(Connection &connection, const QString &path)
{
    const QString database = databaseFile(connection);
    const QFileInfo info(path);
    const QString unchanged = QStringLiteral("\n没有恢复,当前的数据库没有改动。");
    if (!info.exists())
        throw InputError(QStringLiteral("找不到文件 %1。").arg(shownPath(path)) + unchanged);
    if (!info.isFile())
        throw InputError(QStringLiteral("%1 不是文件。").arg(shownPath(path)) + unchanged);
    if (isDatabaseFile(path, database))
        throw InputError(QStringLiteral("%1 是正在使用的数据库文件本身,请选择一个备份文件。")
                             .arg(shownPath(path)) +
                         unchanged);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw InputError(
            QStringLiteral("不能读取文件 %1: %2。").arg(shownPath(path), file.errorString()) +
            unchanged);
    const QByteArray header = file.read(16);
    file.close();
    // A SQLite file starts with these 16 header bytes. Checking them first turns any other file
    // into a plain "not a database" message.
    if (header != QByteArray("SQLite format 3\0", 16))
        throw InputError(QStringLiteral("%1 不是数据库文件。").arg(shownPath(path)) + unchanged);

    const ReadOnlyFile copy(path);
    QString error = copy.openError();
    QString mismatch;
    if (error.isEmpty()) {
        const QStringList check = copy.column(QStringLiteral("PRAGMA quick_check"), 0, error);
        // quick_check returns the single row ok when it finds nothing wrong. Otherwise at most its
        // first three lines are shown.
        if (error.isEmpty() && check != QStringList{QStringLiteral("ok")})
            throw InputError(QStringLiteral("数据库文件 %1 已经损坏:\n%2")
                                 .arg(shownPath(path), check.mid(0, 3).join(u'\n')) +
                             unchanged);
    }
    if (error.isEmpty())
        mismatch = schemaMismatch(copy, error);
    // If the file cannot be opened, quick_check fails or the schema cannot be read, all three lead
    // to the same message saying the file may be damaged.
    if (!error.isEmpty())
        throw InputError(QStringLiteral("不能读取数据库文件 %1,它可能已经损坏:\n%2")
                             .arg(shownPath(path), error) +
                         unchanged);
    if (!mismatch.isEmpty())
        throw InputError(
            QStringLiteral("%1 不是本程序的数据库 (%2)。").arg(shownPath(path), mismatch) +
            unchanged);
}

QString restore(Connection &connection, const QString &path, const QString &keepFolder,
                const QDateTime &now)
{
    checkBackup(connection, path);
    if (connection.transactionDepth() > 0)
        throw DbError(QStringLiteral("还有没完成的操作,现在不能恢复。"));
    // The current data is copied first, and the path of that copy is returned, so a restore can be
    // undone with that file.
    const QString kept = backupPath(keepFolder, beforeRestorePrefix(), now);
    backUp(connection, kept);

    const Connection::BusyScope busy(connection);
    const QString copy = QStringLiteral("restored_copy");
    // attached is declared before tx, so the transaction object is destroyed first and the DETACH
    // in Attached's destructor runs outside it.
    const Attached attached(connection, QFileInfo(path).absoluteFilePath(), copy);
    Transaction tx(connection);
    for (const TableDef &t : Schema::tables()) {
        const QString table = Schema::engineIdentifier(t.name, Engine::SQLite);
        // A table without a key of its own keeps its row ids too, so the rows are the copy's
        // to the last detail.
        const bool keyed = std::any_of(t.columns.begin(), t.columns.end(), [](const ColumnDef &c) {
            return c.type == LogicalType::Key;
        });
        QStringList columns;
        if (!keyed)
            columns << QStringLiteral("rowid");
        for (const ColumnDef &c : t.columns)
            columns << Schema::engineIdentifier(c.name, Engine::SQLite);
        const QString list = columns.join(QStringLiteral(", "));
        // Each table is emptied and refilled inside the one transaction, so the restore is only
        // kept once tx.commit() runs.
        connection.runNative(QStringLiteral("DELETE FROM main.%1").arg(table));
        connection.runNative(
            QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3.%1").arg(table, list, copy));
    }
    // The next keys continue from where the copy's left off.
    connection.runNative(QStringLiteral("DELETE FROM main.sqlite_sequence"));
    // Only sequences for tables that exist in main are copied, because sqlite_sequence rows for
    // unknown tables would serve no purpose.
    connection.runNative(
        QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM "
                       "%1.sqlite_sequence WHERE name IN (SELECT name FROM main.sqlite_master "
                       "WHERE type = 'table')")
            .arg(copy));
    tx.commit();
    return kept;
}

QString serverDumpCommand(const QString &connectionString)
{
    const ServerAddress a = serverAddress(connectionString);
    // The result has the form pg_dump -h H -p P [-U U] -F c -f NAME.dump NAME. -F c writes the
    // custom archive format that pg_restore reads.
    return QStringLiteral("pg_dump %1 -F c -f %2 %3")
        .arg(connectionWords(a), dumpFile(a), shellWord(a.database));
}

QString serverRestoreCommand(const QString &connectionString)
{
    const ServerAddress a = serverAddress(connectionString);
    // --clean --if-exists drops each object before recreating it and skips drops of objects that
    // do not exist.
    return QStringLiteral("pg_restore %1 -d %2 --clean --if-exists %3")
        .arg(connectionWords(a), shellWord(a.database), dumpFile(a));
}

} // namespace Rules
