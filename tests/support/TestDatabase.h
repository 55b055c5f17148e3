#pragma once

#include "Connection.h"
#include "Schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A fresh database with the schema and reference rows, dropped when the object goes.
// SQLite always; PostgreSQL when QUENLOR_TEST_PG holds a connection string to a server
// whose user may create databases (the test command starts one).
class TestDatabase
{
public:
    explicit TestDatabase(Engine engine, bool initialize = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    Engine engine() const { return m_engine; }
    QString connectionString() const { return m_connectionString; }
    // Makes every statement of one kind (INSERT, UPDATE, DELETE) on a table fail in the engine,
    // so a test can see how a window meets a refused write.
    void refuse(const QString &operation, const QString &table) const;
    // A new connection of its own, as another copy of the program would have.
    std::unique_ptr<Connection> connect(const QString &dbKind = QStringLiteral("a")) const;

    // The engines to run a store test on. Under CI a missing server is an error, not a skip.
    static QList<Engine> engines();
    static QString engineName(Engine engine);
    // A QtTest data table with one column "engine" and one row per engine.
    static void engineRows();
    // Columns "engine" and "dbKind": every engine in both dialects.
    static void engineDialectRows();
    // Rows a select (in the connection's dialect) returns.
    static int rowCount(Connection &connection, const QString &select);
    // The named columns (all when none are named) of every row a select returns, "|"-joined
    // display texts ("<null>" for null).
    static QStringList rowTexts(Connection &connection, const QString &select,
                                const QStringList &columns);
    // Every row of a table as rowTexts gives them, sorted, read over a connection of its own:
    // compared before and after an action that must change nothing.
    QStringList dump(const QString &table) const;
    static QString serverConnectionString(); // QUENLOR_TEST_PG, empty when unset
    static bool serverRequired();            // CI is set

private:
    Engine m_engine;
    QString m_connectionString;
    QString m_pgName;
    std::unique_ptr<QTemporaryDir> m_dir;
};
