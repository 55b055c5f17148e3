#pragma once

#include "Dialect.h"
#include "Schema.h"
#include "SqlTranslator.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

// The one database connection of a program run (several in tests: one per copy of the program).
// Statements arrive in the window dialect and are translated for the engine in use.
class Connection
{
public:
    struct OpenOptions
    {
        bool createFile = false; // only the init tool may create an SQLite file
        int timeoutSeconds = 15; // connection time-out of a server
        int busySeconds = 30;    // how long a statement waits for another copy's lock
        // How long the server may take over one statement before it is cancelled, so a stuck
        // server never hangs a window; 0 for none. See StatementTimeLimitLifted.
        int statementSeconds = 30;
    };

    // Told when a statement starts and stops waiting for another copy's write lock, so the
    // windows can show that they are busy rather than frozen.
    using WaitObserver = std::function<void(bool waiting)>;
    void setWaitObserver(WaitObserver observer) { m_waitObserver = std::move(observer); }

    // Told when a long read starts and stops (a whole list opening or refreshing), so the
    // windows can show that they are busy.
    void setBusyObserver(WaitObserver observer) { m_busyObserver = std::move(observer); }
    // Tells the busy observer for its lifetime.
    class BusyScope
    {
    public:
        explicit BusyScope(const Connection &connection) : m_observer(connection.m_busyObserver)
        {
            if (m_observer)
                m_observer(true);
        }
        ~BusyScope()
        {
            if (m_observer)
                m_observer(false);
        }
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        const WaitObserver &m_observer;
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
    QSqlQuery runNative(const QString &sql, const QVariantList &values = {},
                        bool forwardOnly = true);
    // The same for a statement that returns no rows and runs again and again (a rule's insert, an
    // import's row): prepared once per connection and reused. The number of rows changed.
    int runPrepared(const QString &sql, const QVariantList &values = {});

    // The engine's own text of a failed query or connection.
    static QString engineMessage(const QSqlError &error);
    // What the operator is told about a failed statement: what was refused, in Chinese, with the
    // engine's own text on a second line.
    QString failureMessage(const QSqlError &error, const QString &sql,
                           const QVariantList &values) const;
    // Throws what the operator is told of a statement that failed with this error (a read that
    // broke off, say), noting a lost server as every failed statement does.
    [[noreturn]] void fail(const QSqlError &error, const QString &sql,
                           const QVariantList &values = {});
    // The file or server this connection was opened on ("" before a successful open).
    QString location() const { return m_location; }
    // The file or server a connection string names, as the operator is told.
    static QString locationOf(const QString &connectionString);

    // Seconds a server statement may take; 0 lifts the limit (long imports and exports).
    void setStatementTimeLimit(int seconds);
    int statementTimeLimit() const { return m_options.statementSeconds; }

    // Transactions nest through savepoints; see Transaction. A snapshot only reads: it takes no
    // write lock, and every statement inside it sees the data as of its first read.
    void begin(bool snapshot = false);
    void commit();
    void rollback();
    int transactionDepth() const { return m_txDepth; }

private:
    QSqlQuery newQuery() const;
    void requireOpen() const;
    void checkValues(const QString &sql, const QVariantList &values) const;
    [[noreturn]] void fail(const QSqlQuery &q, const QString &sql, const QVariantList &values);
    // Transaction control: prepared once on SQLite, where it runs for every row of an import.
    void control(const QString &sql);

    bool lostServer(const QSqlError &error) const;
    bool busy(const QSqlError &error) const;
    void reconnectIfLost();
    bool run(QSqlQuery &q, const QString &sql, const QVariantList &values);
    // Runs an attempt of the statement; when another copy holds the lock it needs, tells the
    // wait observer and tries once more, waiting up to busySeconds.
    bool waitingRun(const QString &sql, const std::function<bool()> &attempt,
                    const std::function<QSqlError()> &error);
    void setBusyTimeout(int milliseconds);

    Dialect m_dialect;
    QString m_location;
    WaitObserver m_waitObserver;
    WaitObserver m_busyObserver;
    // The server went away inside a transaction: everything up to the end of its outermost
    // guard fails, so no later statement of it runs on its own and commits.
    bool m_brokenTransaction = false;
    QString m_name;
    QString m_connectionString; // kept to reconnect after the server went away
    OpenOptions m_options;
    bool m_lost = false;
    Engine m_engine = Engine::SQLite;
    int m_txDepth = 0;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_prepared; // dropped with the connection
};

// Lifts the server's statement time limit while it lives: for imports and exports that may
// rightly take longer.
class StatementTimeLimitLifted
{
public:
    explicit StatementTimeLimitLifted(Connection &connection);
    ~StatementTimeLimitLifted();
    StatementTimeLimitLifted(const StatementTimeLimitLifted &) = delete;
    StatementTimeLimitLifted &operator=(const StatementTimeLimitLifted &) = delete;

private:
    Connection &m_connection;
    int m_seconds;
};

// Makes several statements one unit: rolled back when the guard leaves scope uncommitted.
class Transaction
{
public:
    enum Kind
    {
        Write,
        ReadSnapshot, // several reads that must agree with each other (figures, totals)
    };
    explicit Transaction(Connection &connection, Kind kind = Write);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &m_connection;
    bool m_done = false;
};
