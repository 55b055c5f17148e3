#include "Connection.h"

#include "ConnectionString.h"
#include "DbError.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("quenlor-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

Connection::Connection(Dialect dialect) : m_dialect(std::move(dialect)), m_name(nextConnectionName()) {}

Connection::~Connection()
{
    close();
}

QString Connection::engineMessage(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

void Connection::open(const QString &connectionString, const OpenOptions &options)
{
    close();
    const ConnectionString cs = ConnectionString::parse(connectionString);
    const QString provider = cs.provider();
    QSqlDatabase db;
    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        const QString file = cs.value(QStringLiteral("Data Source"));
        if (file.isEmpty())
            throw DbError(QStringLiteral("连接字符串没有指定数据库文件 (Data Source)。"));
        const QFileInfo info(file);
        if (!options.createFile && !info.exists())
            throw DbError(QStringLiteral("数据库文件 %1 不存在。").arg(info.absoluteFilePath()));
        if (info.exists() && !info.isFile())
            throw DbError(QStringLiteral("%1 不是数据库文件。").arg(info.absoluteFilePath()));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        m_engine = Engine::SQLite;
    } else if (provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        QString host = cs.value(QStringLiteral("Data Source"));
        int port = 5432;
        const qsizetype colon = host.lastIndexOf(u':');
        if (colon > 0 && !host.contains(u']')) {
            bool ok = false;
            port = host.mid(colon + 1).toInt(&ok);
            if (!ok) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                throw DbError(QStringLiteral("服务器地址 %1 的端口号不正确。").arg(host));
            }
            host = host.left(colon);
        }
        db.setHostName(host.isEmpty() ? QStringLiteral("localhost") : host);
        db.setPort(port);
        db.setDatabaseName(cs.value(QStringLiteral("Initial Catalog")));
        db.setUserName(cs.value(QStringLiteral("User ID")));
        db.setPassword(cs.value(QStringLiteral("Password")));
        db.setConnectOptions(
            QStringLiteral("connect_timeout=%1").arg(qMax(1, options.timeoutSeconds)));
        m_engine = Engine::PostgreSQL;
    } else if (provider.isEmpty()) {
        throw DbError(QStringLiteral("连接字符串没有指定数据库引擎 (Provider): \"%1\"。").arg(connectionString));
    } else {
        throw DbError(QStringLiteral("不支持的数据库引擎 \"%1\": 本程序只能连接 SQLite 数据库文件或 PostgreSQL 服务器。")
                          .arg(provider));
    }

    if (!db.open()) {
        const QString why = engineMessage(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(QStringLiteral("无法连接数据库: %1").arg(why));
    }
    db = QSqlDatabase(); // the registry keeps the connection; no copy may outlive close()
    try {
        if (m_engine == Engine::SQLite) {
            // WAL lets other copies read while one writes; the busy time-out makes writers queue.
            runNative(QStringLiteral("PRAGMA journal_mode=WAL"));
            runNative(QStringLiteral("PRAGMA synchronous=NORMAL"));
        } else {
            runNative(QStringLiteral("SET client_min_messages TO WARNING"));
        }
    } catch (const DbError &e) {
        close();
        throw DbError(QStringLiteral("无法打开数据库: %1").arg(e.message()));
    }
    m_connectionString = connectionString;
    m_options = options;
    m_lost = false;
}

void Connection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_txDepth = 0;
    m_lost = false;
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void Connection::requireOpen() const
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有连接。"));
}

QSqlQuery Connection::newQuery() const
{
    requireOpen();
    QSqlQuery q(database());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return q;
}

TranslatedStatement Connection::translate(const QString &statement, bool withRowId) const
{
    return SqlTranslator::translate(statement, m_dialect, m_engine, withRowId);
}

int Connection::execute(const QString &statement)
{
    const TranslatedStatement t = translate(statement);
    QSqlQuery q = runNative(t.sql);
    return q.numRowsAffected();
}

bool Connection::lostServer(const QSqlError &error) const
{
    if (m_engine != Engine::PostgreSQL)
        return false;
    if (error.type() == QSqlError::ConnectionError)
        return true;
    const QString text = error.databaseText() + u' ' + error.driverText();
    for (const char *sign : {"server closed the connection", "no connection to the server",
                             "terminating connection", "could not receive data from server",
                             "could not send data to server", "connection has been closed"}) {
        if (text.contains(QLatin1String(sign), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void Connection::reconnectIfLost()
{
    if (!m_lost)
        return;
    try {
        open(m_connectionString, m_options);
    } catch (const DbError &e) {
        m_lost = true; // open() closed the connection; try again next time
        throw DbError(QStringLiteral("与数据库服务器的连接已断开,重新连接失败: %1").arg(e.message()));
    }
}

QSqlQuery Connection::runNative(const QString &sql, const QVariantList &values, bool forwardOnly)
{
    reconnectIfLost();
    QSqlQuery q = newQuery();
    q.setForwardOnly(forwardOnly);
    bool ok;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant &v : values)
                q.addBindValue(v);
            ok = q.exec();
        }
    }
    if (!ok) {
        if (lostServer(q.lastError())) {
            // The statement may not have run; it is not repeated. The next one reconnects.
            m_lost = true;
            m_txDepth = 0;
            throw DbError(QStringLiteral("与数据库服务器的连接已断开,这次操作没有完成,请重试。(%1)")
                              .arg(engineMessage(q.lastError())),
                          sql);
        }
        throw DbError(engineMessage(q.lastError()), sql);
    }
    return q;
}

void Connection::begin()
{
    if (m_txDepth == 0) {
        // IMMEDIATE takes the write lock up front, so a writer waits its turn instead of
        // failing when it later finds another copy has written meanwhile.
        runNative(m_engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    } else {
        runNative(QStringLiteral("SAVEPOINT sp%1").arg(m_txDepth));
    }
    ++m_txDepth;
}

void Connection::commit()
{
    if (m_txDepth <= 0)
        throw DbError(QStringLiteral("没有进行中的事务。"));
    --m_txDepth;
    runNative(m_txDepth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_txDepth));
}

void Connection::rollback()
{
    if (m_txDepth <= 0)
        return;
    --m_txDepth;
    runNative(m_txDepth == 0 ? QStringLiteral("ROLLBACK")
                             : QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_txDepth));
}

Transaction::Transaction(Connection &connection) : m_connection(connection)
{
    m_connection.begin();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_connection.rollback();
    } catch (...) {
        // A lost connection has rolled back by itself; a destructor must not throw.
    }
}

void Transaction::commit()
{
    m_done = true;
    m_connection.commit();
}
