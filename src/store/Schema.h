#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

enum class Engine
{
    SQLite,
    PostgreSQL
};

// The types the program relies on; each engine gets its own physical type for them.
enum class LogicalType
{
    Text,
    LongText,
    Integer,
    Currency,
    Number,
    Date,
    DateTime,
    Boolean,
    Key
};

struct ColumnDef
{
    QString name;
    LogicalType type;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QStringList indexed; // columns the windows look rows up by
    // Indexes over several columns, in order: a summary that reads only these columns finds
    // them all in the index.
    QList<QStringList> compositeIndexes = {};

    int indexOf(QStringView column) const; // case-insensitive, -1 when absent
    const ColumnDef *column(QStringView column) const;
};

// A row a new database holds: values in the table's column order, nulls where not given.
struct SeedRow
{
    QString table;
    QList<QPair<QString, QVariant>> values;
};

namespace Schema {

const QList<TableDef> &tables();
const TableDef *table(QStringView name); // case-insensitive
// The type of a column found in any table, when every table holding that name agrees on it.
const ColumnDef *anyColumn(QStringView column);

// The name a program shows for a column an engine reports (PostgreSQL folds qDate to qdate).
QString canonicalColumn(QStringView reported, const TableDef *table = nullptr);
// How a schema name is written in engine SQL: quoted, folded the way the DDL created it.
QString engineIdentifier(QStringView name, Engine engine);

QString physicalType(LogicalType type, Engine engine);
QStringList createStatements(Engine engine);

struct IndexDef
{
    QString table;
    QStringList columns;
    QString name() const; // unquoted; PostgreSQL stores its ASCII letters folded
};
// Every index of the schema, in the order the tables are created.
QList<IndexDef> indexes();
QString createIndexStatement(const IndexDef &index, Engine engine);

const QList<SeedRow> &seedRows();

// The column of a table that an operator typed (a search column, say), in its canonical
// spelling; blanks around it are dropped. Anything else throws InputError naming the text, so a
// typed text never reaches a statement unless it is a column name.
QString typedColumn(QStringView table, const QString &typed);

// What every engine stores exactly, so a value is accepted or refused alike on all of them:
// integers as a 32-bit server integer, amounts as far as a binary double holds ten-thousandths
// (2^53 - 1 of them).
constexpr qint64 minInteger = -2147483648LL;
constexpr qint64 maxInteger = 2147483647LL;
constexpr qint64 maxAmountUnits = 9007199254740991LL;

} // namespace Schema
