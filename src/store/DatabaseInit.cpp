/*
 * Creates and checks the tables and indexes that Schema describes. existingTables matches the
 * engine's table list against Schema::tables case-insensitively. missingTables, missingIndexes and
 * addMissingIndexes build on it, so an index on a missing table is neither reported nor added.
 * initialize refuses a database holding any schema table, then creates everything and inserts the
 * seed rows inside one Transaction. create initializes a server database in place; for SQLite it
 * builds a file under a temporary name beside the target, folds the write-ahead log back into it,
 * and renames it over the target only after an existing file has been checked and removed.
 */
#include "DatabaseInit.h"

#include "Connection.h"
#include "ConnectionString.h"
#include "DbError.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryFile>

namespace DatabaseInit {

namespace {

// Returns names spelled as in Schema and in Schema's order, whatever case the engine reports them
// in.
QStringList existingTables(Connection &connection)
{
    QStringList found;
    const QStringList present = connection.database().tables(QSql::Tables);
    for (const TableDef &t : Schema::tables()) {
        for (const QString &name : present) {
            if (name.compare(t.name, Qt::CaseInsensitive) == 0)
                found << t.name;
        }
    }
    return found;
}

} // namespace

QStringList missingTables(Connection &connection)
{
    const QStringList found = existingTables(connection);
    QStringList missing;
    for (const TableDef &t : Schema::tables()) {
        if (!found.contains(t.name))
            missing << t.name;
    }
    return missing;
}

QStringList missingIndexes(Connection &connection)
{
    // On PostgreSQL only indexes in the current schema count; on SQLite every index in the file
    // counts, whatever table it belongs to.
    const bool pg = connection.engine() == Engine::PostgreSQL;
    QSqlQuery q = connection.runNative(
        pg ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
           : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    QStringList present;
    while (q.next())
        present << q.value(0).toString();
    const QStringList absentTables = missingTables(connection);
    QStringList missing;
    for (const Schema::IndexDef &ix : Schema::indexes()) {
        // Index names compare case-insensitively, so an index the engine reports in another case
        // counts as present.
        if (!absentTables.contains(ix.table) && !present.contains(ix.name(), Qt::CaseInsensitive))
            missing << ix.name();
    }
    return missing;
}

QStringList addMissingIndexes(Connection &connection)
{
    const QStringList missing = missingIndexes(connection);
    // Indexes are created in Schema's order. The returned list is the one found before adding, so
    // it names the indexes created when nothing throws.
    for (const Schema::IndexDef &ix : Schema::indexes()) {
        if (missing.contains(ix.name()))
            connection.runNative(Schema::createIndexStatement(ix, connection.engine()));
    }
    return missing;
}

void create(const QString &connectionString)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    Connection::OpenOptions options;
    options.createFile = true;
    // Any provider other than SQLite (compared case-insensitively) is opened with createFile set
    // and initialized in place, where initialize refuses it if any schema table exists.
    if (cs.provider().compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0) {
        Connection connection;
        connection.open(connectionString, options);
        initialize(connection);
        return;
    }
    const QString file = cs.value(QStringLiteral("Data Source"));
    if (file.isEmpty())
        throw DbError(QStringLiteral("连接字符串没有指定数据库文件 (Data Source)。"));
    const QFileInfo target(file);
    if (target.exists()) {
        // Only a file without any table (what an interrupted run of an older version left) is
        // replaced; one with tables is refused with the tables it has, any other as not ours.
        Connection connection;
        connection.open(connectionString);
        // When any schema table is present, initialize is called only for its refusal, which names
        // those tables; it never builds here.
        if (missingTables(connection).size() < Schema::tables().size())
            initialize(connection);
        // The file now holds no schema table, so any other table or view means it is another
        // program's database.
        if (!connection.database().tables(QSql::Tables).isEmpty() ||
            !connection.database().tables(QSql::Views).isEmpty())
            throw DbError(
                QStringLiteral("数据库文件 %1 已经存在,不是本程序的数据库。没有做任何改动;"
                               "请换一个文件名,或先移走这个文件。")
                    .arg(target.absoluteFilePath()));
    }
    // QTemporaryFile replaces the XXXXXX with a unique suffix; the file sits in the target's
    // directory, where the rename later puts it in place.
    QTemporaryFile building(
        target.absoluteDir().filePath(target.fileName() + QStringLiteral(".新建-XXXXXX")));
    if (!building.open())
        throw DbError(
            QStringLiteral("不能在 %1 中建立数据库文件: %2")
                .arg(QDir::toNativeSeparators(target.absolutePath()), building.errorString()));
    // QTemporaryFile still deletes the file on destruction until autoRemove is turned off, so
    // every throw below leaves no partial file.
    building.close();
    {
        // Scoped so that this connection ends before the file is renamed.
        Connection connection;
        QString path = building.fileName();
        // Doubled quotes keep a path that holds '"' whole inside the double-quoted Data Source
        // value, as ConnectionString reads it.
        path.replace(u'"', QStringLiteral("\"\""));
        connection.open(QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(path), options);
        initialize(connection);
        // Written back into the file itself, so that it is complete on its own.
        connection.runNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        // Leaving WAL mode means the finished file does not depend on a -wal file beside it.
        connection.runNative(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    if (target.exists()) {
        // The empty target and any -wal or -shm file beside it are removed; if the main file
        // survives, nothing is renamed.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(target.absoluteFilePath() + suffix);
        if (QFileInfo::exists(target.absoluteFilePath()))
            throw DbError(
                QStringLiteral("不能替换空的数据库文件 %1。").arg(target.absoluteFilePath()));
    }
    if (!building.rename(target.absoluteFilePath()))
        throw DbError(QStringLiteral("新的数据库已建好,但不能改名为 %1: %2")
                          .arg(target.absoluteFilePath(), building.errorString()));
    // Keeps QTemporaryFile from deleting the renamed database when building is destroyed.
    building.setAutoRemove(false);
}

void initialize(Connection &connection)
{
    const QStringList existing = existingTables(connection);
    if (!existing.isEmpty())
        throw DbError(QStringLiteral("数据库中已经有这些表: %1。没有做任何改动。")
                          .arg(existing.join(QStringLiteral("、"))));
    const Engine engine = connection.engine();
    // The guard rolls back if any statement below throws, so commit is reached only when every
    // table and seed row went in.
    Transaction tx(connection);
    for (const QString &ddl : Schema::createStatements(engine))
        connection.runNative(ddl);
    for (const SeedRow &row : Schema::seedRows()) {
        // Each seed row must name a table and columns that Schema knows, since table and def are
        // used without a check.
        const TableDef *table = Schema::table(row.table);
        QStringList names, marks;
        QVariantList values;
        for (const auto &[column, value] : row.values) {
            const ColumnDef *def = table->column(column);
            names << Schema::engineIdentifier(def->name, engine);
            marks << QStringLiteral("?");
            // On SQLite a Boolean is bound as 1 or 0; other engines get the value as seeded.
            if (def->type == LogicalType::Boolean && engine == Engine::SQLite)
                values << QVariant(value.toBool() ? 1 : 0);
            else
                values << value;
        }
        // For a row with columns a and b of table t this runs INSERT INTO t (a, b) VALUES (?, ?),
        // with names as engineIdentifier writes them.
        connection.runNative(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(Schema::engineIdentifier(table->name, engine),
                                      names.join(QStringLiteral(", ")),
                                      marks.join(QStringLiteral(", "))),
                             values);
    }
    tx.commit();
}

} // namespace DatabaseInit
