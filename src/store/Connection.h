#pragma once

#include "Dialect.h"
#include "Schema.h"
#include "SqlTranslator.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The one database connection of a program run (several in tests: one per copy of the program).
// Statements arrive in the window dialect and are translated for the engine in use.
class Connection
{
public:
    struct OpenOptions
    {
        bool createFile = false;  // only the init tool may create an SQLite file
        int timeoutSeconds = 15;  // connection time-out of a server
    };

    explicit Connection(Dialect dialect = Dialect());
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setDialect(const Dialect &dialect) { m_dialect = dialect; }
    const Dialect &dialect() const { return m_dialect; }

    // Throws DbError with a message for the operator; a failed open leaves the connection closed.
    void open(const QString &connectionString, const OpenOptions &options);
    void open(const QString &connectionString) { open(connectionString, OpenOptions()); }
    void close();
    bool isOpen() const;
    Engine engine() const { return m_engine; }
    QSqlDatabase database() const;

    TranslatedStatement translate(const QString &statement, bool withRowId = false) const;

    // Runs a statement in the window dialect that returns no rows; the number of rows changed.
    int execute(const QString &statement);

    // Engine-native SQL with bound values, for the data layer's own statements.
    QSqlQuery runNative(const QString &sql, const QVariantList &values = {}, bool forwardOnly = true);

    // The engine's message of a failed query or connection, for the operator.
    static QString engineMessage(const QSqlError &error);

    // Transactions nest through savepoints; see Transaction.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_txDepth; }

private:
    QSqlQuery newQuery() const;
    void requireOpen() const;

    bool lostServer(const QSqlError &error) const;
    void reconnectIfLost();

    Dialect m_dialect;
    QString m_name;
    QString m_connectionString; // kept to reconnect after the server went away
    OpenOptions m_options;
    bool m_lost = false;
    Engine m_engine = Engine::SQLite;
    int m_txDepth = 0;
};

// Makes several statements one unit: rolled back when the guard leaves scope uncommitted.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &m_connection;
    bool m_done = false;
};
