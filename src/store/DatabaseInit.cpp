#include "DatabaseInit.h"

#include "Connection.h"
#include "DbError.h"
#include "Schema.h"

#include <QSqlQuery>
#include <QStringList>

namespace DatabaseInit {

namespace {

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

void initialize(Connection &connection)
{
    const QStringList existing = existingTables(connection);
    if (!existing.isEmpty())
        throw DbError(QStringLiteral("数据库中已经有这些表: %1。没有做任何改动。")
                          .arg(existing.join(QStringLiteral("、"))));
    const Engine engine = connection.engine();
    Transaction tx(connection);
    for (const QString &ddl : Schema::createStatements(engine))
        connection.runNative(ddl);
    for (const SeedRow &row : Schema::seedRows()) {
        const TableDef *table = Schema::table(row.table);
        QStringList names, marks;
        QVariantList values;
        for (const auto &[column, value] : row.values) {
            const ColumnDef *def = table->column(column);
            names << Schema::engineIdentifier(def->name, engine);
            marks << QStringLiteral("?");
            if (def->type == LogicalType::Boolean && engine == Engine::SQLite)
                values << QVariant(value.toBool() ? 1 : 0);
            else
                values << value;
        }
        connection.runNative(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(Schema::engineIdentifier(table->name, engine),
                                      names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                             values);
    }
    tx.commit();
}

} // namespace DatabaseInit
