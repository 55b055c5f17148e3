#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Connection;

// Copies of the file database and the way back from one. A copy is written by SQLite itself
// over the program's connection (a consistent snapshot even while other copies of the program
// write, WAL or not), never by copying the file.
namespace Rules {

// The file the connection's database lives in, absolute. Throws DbError on the server or
// when no connection is open.
QString databaseFile(Connection &connection);
// A file as the operator is told of it: absolute, with the system's separators.
QString shownPath(const QString &path);
// Where copies go unless the operator picks another folder: "backups" beside the database.
QString defaultBackupFolder(Connection &connection);
// "<prefix>-yyyyMMdd-HHmmss.db" in folder; "-2", "-3" ... added while such a file exists.
QString backupPath(const QString &folder, const QString &prefix, const QDateTime &at);

// What copies are called: the operator's, the automatic ones and the copy kept before a restore.
inline QString manualBackupPrefix()
{
    return QStringLiteral("备份");
}
inline QString dailyBackupPrefix()
{
    return QStringLiteral("自动备份");
}
inline QString beforeRestorePrefix()
{
    return QStringLiteral("恢复前");
}

// Writes a consistent copy of the database to path, making its folder. The copy is built under
// another name and renamed into place only when complete; an existing file at path (one the
// operator agreed to replace) goes only then. The database file itself is refused.
void backUp(Connection &connection, const QString &path);

// The automatic copy of the day into folder: made unless the folder already holds one of
// now's date; then only the newest `keep` automatic copies stay (nothing else in the folder is
// touched). The path written, or empty when the day had one. Throws on failure.
QString dailyBackup(Connection &connection, const QString &folder, const QDateTime &now,
                    int keep = 30);

// Throws InputError, in words for the operator, unless path is a readable database of this
// program (every table with exactly the program's columns, not damaged) and not the database
// the connection uses. Reads the file without changing it.
void checkBackup(Connection &connection, const QString &path);

// Makes the database hold what the copy at path holds: checks it (checkBackup), keeps a copy
// of the current database in keepFolder (named beforeRestorePrefix()), then replaces every
// table's rows with the copy's as one unit, so a failure or a crash half-way leaves the
// database as it was. Other copies of the program may keep the file open meanwhile. Returns
// the path of the kept copy.
QString restore(Connection &connection, const QString &path, const QString &keepFolder,
                const QDateTime &now);

// For a database on the server, whose copies are the server's business: the command lines
// that save and load one (host, port, database and user of the connection string; never its
// password).
QString serverDumpCommand(const QString &connectionString);
QString serverRestoreCommand(const QString &connectionString);

} // namespace Rules
