#include "Connection.h"

#include "ConnectionString.h"
#include "DbError.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <algorithm>

namespace {

// How long a server statement waits for another copy's lock before the windows are told.
constexpr int kLockProbeMs = 500;

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("quenlor-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Top-level comma-separated parts of a list, quotes respected.
QStringList splitList(const QString &list)
{
    QStringList parts;
    QString part;
    QChar quote;
    int depth = 0;
    for (const QChar c : list) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            parts << part.trimmed();
            part.clear();
            continue;
        }
        part += c;
    }
    parts << part.trimmed();
    return parts;
}

QString unquoted(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'[' || name.front() == u'\''))
        name = name.mid(1, name.size() - 2);
    return name;
}

// The columns a statement gives values to, with the values, as far as they can be read from
// it: "INSERT (cols) VALUES (...)" or "col = value" pairs; bound values stand for their "?".
QList<QPair<QString, QString>> valuesGiven(const QString &sql, const QVariantList &values)
{
    QList<QPair<QString, QString>> out;
    auto bound = [&](qsizetype at) -> QString {
        const qsizetype index = sql.left(at).count(u'?');
        return index < values.size() ? values[index].toString() : QString();
    };
    // "?", or "CAST(? AS type)" where a bound text is to be read as the literal it stands for.
    auto isBound = [](const QString &given) {
        static const QRegularExpression cast(QStringLiteral("^CAST\\(\\s*\\?\\s+AS\\s"),
                                             QRegularExpression::CaseInsensitiveOption);
        return given == u"?" || cast.match(given).hasMatch();
    };
    static const QRegularExpression insert(
        QStringLiteral("insert\\s+into\\s+[^(]+\\(([^)]*)\\)\\s*values\\s*\\((.*)\\)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = insert.match(sql);
    if (m.hasMatch()) {
        const QStringList names = splitList(m.captured(1));
        const QStringList given = splitList(m.captured(2));
        qsizetype at = m.capturedStart(2);
        for (int i = 0; i < names.size() && i < given.size(); ++i) {
            at = sql.indexOf(given[i], at);
            out.append({unquoted(names[i]), isBound(given[i]) ? bound(at) : unquoted(given[i])});
            at += given[i].size();
        }
        return out;
    }
    static const QRegularExpression set(
        QStringLiteral("(\"[^\"]+\"|\\[[^\\]]+\\]|[^\\s,()=<>!]+)\\s*=\\s*('(?:[^']|'')*'|\"(?:[^"
                       "\"]|\"\")*\"|[^\\s,)]+)"));
    for (auto it = set.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch s = it.next();
        out.append({unquoted(s.captured(1)),
                    s.captured(2) == u"?" ? bound(s.capturedStart(2)) : unquoted(s.captured(2))});
    }
    return out;
}

// The schema column a message names, the longest name first (上次电数 before 电数).
QString columnNamed(const QString &text)
{
    QStringList names;
    for (const TableDef &t : Schema::tables()) {
        for (const ColumnDef &c : t.columns)
            names << c.name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &n : names) {
        if (text.contains(n, Qt::CaseInsensitive))
            return n;
    }
    return QString();
}

// A connection string as the operator may see it: the password hidden.
QString masked(const QString &connectionString)
{
    static const QRegularExpression password(
        QStringLiteral("(password\\s*=\\s*)(\"(?:[^\"]|\"\")*\"|'(?:[^']|'')*'|[^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = connectionString;
    return text.replace(password, QStringLiteral("\\1****"));
}

} // namespace

Connection::Connection(Dialect dialect)
    : m_dialect(std::move(dialect)), m_name(nextConnectionName())
{
}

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

QString Connection::locationOf(const QString &connectionString)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    const QString source = cs.value(QStringLiteral("Data Source"));
    if (cs.provider().compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("服务器 %1 上的数据库 %2")
            .arg(source.isEmpty() ? QStringLiteral("localhost") : source,
                 cs.value(QStringLiteral("Initial Catalog")));
    }
    if (source.isEmpty())
        return QStringLiteral("连接字符串 \"%1\"").arg(masked(connectionString));
    return QStringLiteral("数据库文件 %1").arg(QFileInfo(source).absoluteFilePath());
}

bool Connection::busy(const QSqlError &error) const
{
    const QString code = error.nativeErrorCode();
    if (m_engine == Engine::PostgreSQL)
        return code == u"55P03"; // lock_timeout: another copy holds the row or table
    return code == u"5" || code == u"6" ||
           engineMessage(error).contains(QLatin1String("database is locked")) ||
           engineMessage(error).contains(QLatin1String("database table is locked"));
}

// The one place that says in Chinese what the engine refused.
QString Connection::failureMessage(const QSqlError &error, const QString &sql,
                                   const QVariantList &values) const
{
    const QString text = engineMessage(error);
    const QString code = error.nativeErrorCode();
    const bool pg = m_engine == Engine::PostgreSQL;
    auto has = [&](const char *sign) {
        return text.contains(QLatin1String(sign), Qt::CaseInsensitive);
    };
    auto quoted = [&](const QString &pattern) {
        const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    auto refusedValue = [](const QString &column, const QString &value) {
        const QString why = QStringLiteral("它不是这一列能保存的类型或超出了范围,没有保存。");
        if (column.isEmpty())
            return QStringLiteral("数据库拒绝了值 \"%1\":").arg(value) + why;
        if (value.isEmpty())
            return QStringLiteral("\"%1\" 列不能保存这个值:").arg(column) + why;
        return QStringLiteral("\"%1\" 列不能保存值 \"%2\":").arg(column, value) + why;
    };
    QString what;
    if (lostServer(error)) {
        what = QStringLiteral("与%1 的连接已断开,这次操作没有完成。请重试:下一次操作会重新连接。")
                   .arg(m_location);
    } else if (busy(error)) {
        what = QStringLiteral(
                   "另一台电脑正在写入数据库,等了 %1 秒仍没有写完,这次操作没有完成。请稍后再试。")
                   .arg(m_options.busySeconds);
    } else if (pg && (code == u"57014" || has("statement timeout"))) {
        what = QStringLiteral("数据库服务器 %1 秒内没有完成这次操作,已经取消 "
                              "(可能另一台电脑正在修改同样的记录)。请稍后再试。")
                   .arg(m_options.statementSeconds);
    } else if (has("readonly database") || code == u"8" || code == u"25006") {
        what = QStringLiteral("%1 是只读的,改动没有保存。请检查这个文件和它所在文件夹的写入权限。")
                   .arg(m_location);
    } else if (has("not a database") || has("malformed") || code == u"26" ||
               (!pg && (code.toInt() & 0xff) == 11)) { // SQLITE_CORRUPT and its kinds
        what = QStringLiteral("%1 不是数据库文件,或者已经损坏。").arg(m_location);
    } else if (has("disk is full") || code == u"13" || code == u"53100") {
        what = QStringLiteral("磁盘已满,改动没有保存。请腾出磁盘空间后再试。");
    } else if (has("CHECK constraint failed") || code == u"23514") {
        // SQLite names the constraint's expression, the server the constraint (table_column_check).
        QString column = pg ? Schema::canonicalColumn(
                                  quoted(QStringLiteral("check constraint \"[^\"_]+_(.+)_check\"")))
                            : columnNamed(text);
        if (column.isEmpty())
            column = columnNamed(text);
        QString value;
        for (const auto &[name, given] : valuesGiven(sql, values)) {
            if (name.compare(column, Qt::CaseInsensitive) == 0)
                value = given;
        }
        what = refusedValue(column, value);
    } else if (pg && (code == u"22P02" || has("invalid input syntax"))) {
        // The server names the value, not the column: the statement tells which column got it.
        const QString value =
            quoted(QStringLiteral("invalid input syntax for type [^:]+: \"(.*)\""));
        QString column;
        for (const auto &[name, given] : valuesGiven(sql, values)) {
            if (given == value)
                column = Schema::canonicalColumn(name);
        }
        what = refusedValue(column, value);
    } else if (code == u"22003" || has("out of range") || has("numeric field overflow")) {
        what = QStringLiteral("数值超出了数据库能保存的范围,没有保存。");
    } else if (has("no such column") || code == u"42703") {
        const QString column = pg ? quoted(QStringLiteral("column \"?([^\"]+)\"? does not exist"))
                                  : quoted(QStringLiteral("no such column: (\\S+)"));
        what = QStringLiteral("数据库中没有 \"%1\" 列,语句没有执行。").arg(column);
    } else if (has("no such table") || code == u"42P01") {
        const QString table = pg ? quoted(QStringLiteral("relation \"([^\"]+)\" does not exist"))
                                 : quoted(QStringLiteral("no such table: (\\S+)"));
        what = QStringLiteral("数据库中没有 \"%1\" 表,语句没有执行。请检查是否选对了数据库。")
                   .arg(table);
    } else if (has("syntax error") || code == u"42601") {
        what = QStringLiteral("SQL 语句有语法错误,没有执行。");
    } else {
        what = QStringLiteral("数据库没有执行这次操作。");
    }
    // The engine's text on one line: the server adds lines of its own (LINE 1:, DETAIL:).
    return what + u'\n' + text.simplified();
}

void Connection::open(const QString &connectionString, const OpenOptions &options)
{
    close();
    m_options = options;
    m_location = locationOf(connectionString);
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
        // Statements first try without waiting, so a wait for another copy's lock can be told
        // to the windows before it starts (see run()).
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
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
        throw DbError(QStringLiteral("连接字符串没有指定数据库引擎 (Provider): \"%1\"。")
                          .arg(masked(connectionString)));
    } else {
        throw DbError(
            QStringLiteral(
                "不支持的数据库引擎 \"%1\": 本程序只能连接 SQLite 数据库文件或 PostgreSQL 服务器。")
                .arg(provider));
    }

    const QString where = locationOf(connectionString);
    if (!db.open()) {
        const QString why = engineMessage(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(QStringLiteral("无法连接%1。\n%2").arg(where, why));
    }
    db = QSqlDatabase(); // the registry keeps the connection; no copy may outlive close()
    try {
        if (m_engine == Engine::SQLite) {
            // WAL lets other copies read while one writes; the busy time-out makes writers queue.
            runNative(QStringLiteral("PRAGMA journal_mode=WAL"));
            runNative(QStringLiteral("PRAGMA synchronous=NORMAL"));
        } else {
            runNative(QStringLiteral("SET client_min_messages TO WARNING"));
            runNative(QStringLiteral("SET statement_timeout = %1")
                          .arg(qMax(0, options.statementSeconds) * 1000));
            // A short first wait for another copy's lock, so the windows learn that they wait.
            runNative(QStringLiteral("SET lock_timeout = %1").arg(kLockProbeMs));
        }
    } catch (const DbError &e) {
        close();
        throw DbError(QStringLiteral("无法打开%1: %2").arg(where, e.message()));
    }
    m_connectionString = connectionString;
    m_location = where;
    m_options = options;
    m_lost = false;
    m_brokenTransaction = false;
}

void Connection::close()
{
    m_prepared.clear(); // no query may outlive its connection
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_txDepth = 0;
    m_lost = false;
    m_brokenTransaction = false;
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
        throw DbError(
            QStringLiteral("与数据库服务器的连接已断开,重新连接失败: %1").arg(e.message()));
    }
}

bool Connection::run(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    if (values.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

void Connection::setBusyTimeout(int milliseconds)
{
    // A failure here is harmless: on the server an aborted transaction's rollback restores it.
    QSqlQuery q(database());
    if (m_engine == Engine::PostgreSQL)
        q.exec(QStringLiteral("SET lock_timeout = %1")
                   .arg(milliseconds ? milliseconds : kLockProbeMs));
    else
        q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds));
}

bool Connection::waitingRun(const QString &sql, const std::function<bool()> &attempt,
                            const std::function<QSqlError()> &error)
{
    // A statement refused on the server spoils its transaction; a savepoint lets a write that
    // met another copy's lock run again. Reads never wait for row locks there.
    static const QRegularExpression write(
        QStringLiteral("^\\s*(insert|update|delete|merge|truncate|lock)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const bool savepoint = m_engine == Engine::PostgreSQL && m_txDepth > 0 &&
                           m_options.busySeconds > 0 && write.match(sql).hasMatch();
    if (savepoint)
        control(QStringLiteral("SAVEPOINT lock_wait"));
    bool ok = attempt();
    if (!ok && busy(error()) && m_options.busySeconds > 0) {
        // Another copy holds the lock: wait for it, and let the windows show that.
        // A statement refused as busy changed nothing, so it is simply run again.
        if (savepoint)
            control(QStringLiteral("ROLLBACK TO SAVEPOINT lock_wait"));
        if (m_waitObserver)
            m_waitObserver(true);
        setBusyTimeout(m_options.busySeconds * 1000);
        ok = attempt();
        setBusyTimeout(0);
        if (m_waitObserver)
            m_waitObserver(false);
    }
    if (savepoint && ok)
        control(QStringLiteral("RELEASE SAVEPOINT lock_wait"));
    return ok;
}

void Connection::setStatementTimeLimit(int seconds)
{
    m_options.statementSeconds = qMax(0, seconds);
    if (m_engine == Engine::PostgreSQL && isOpen() && !m_lost && !m_brokenTransaction)
        runNative(
            QStringLiteral("SET statement_timeout = %1").arg(m_options.statementSeconds * 1000));
}

void Connection::checkValues(const QString &sql, const QVariantList &values) const
{
    if (m_brokenTransaction)
        throw DbError(QStringLiteral("与%1 的连接在这项操作的中途断开了,这项操作的改动都没有保存,"
                                     "它后面的步骤也不再执行。请重试。")
                          .arg(m_location),
                      sql);
    for (const QVariant &v : values) {
        if (v.metaType().id() != QMetaType::QString)
            continue;
        const QString text = v.toString();
        if (const qsizetype bad = SqlTranslator::invalidCharacter(text); bad >= 0)
            throw DbError(QStringLiteral("文本 \"%1\" 含有不能保存的字符 (%2),没有写入。")
                              .arg(text.left(40), SqlTranslator::invalidCharacterText(text, bad)),
                          sql);
    }
}

void Connection::fail(const QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    fail(q.lastError(), sql, values);
}

void Connection::fail(const QSqlError &error, const QString &sql, const QVariantList &values)
{
    if (lostServer(error)) {
        // The statement may not have run; it is not repeated. The next one reconnects, but
        // not inside the transaction it broke: that fails until its guard ends.
        m_lost = true;
        if (m_txDepth > 0)
            m_brokenTransaction = true;
    }
    throw DbError(failureMessage(error, sql, values), sql);
}

QSqlQuery Connection::runNative(const QString &sql, const QVariantList &values, bool forwardOnly)
{
    checkValues(sql, values);
    reconnectIfLost();
    QSqlQuery q;
    const auto attempt = [&] {
        q = newQuery();
        q.setForwardOnly(forwardOnly);
        return run(q, sql, values);
    };
    if (!waitingRun(sql, attempt, [&] { return q.lastError(); }))
        fail(q, sql, values);
    return q;
}

int Connection::runPrepared(const QString &sql, const QVariantList &values)
{
    checkValues(sql, values);
    reconnectIfLost();
    // Held here as well as in the cache: the savepoints of a wait may clear the cache.
    std::shared_ptr<QSqlQuery> prepared = m_prepared.value(sql);
    if (!prepared) {
        prepared = std::make_shared<QSqlQuery>(newQuery());
        prepared->setForwardOnly(true);
        // A statement that cannot be prepared (the schema locked by another copy, say) runs the
        // ordinary way, which waits and says what went wrong.
        if (!prepared->prepare(sql))
            return runNative(sql, values).numRowsAffected();
        // Every statement text the program composes is kept; a loop over other texts would not
        // gain from it, so the cache stays small.
        if (m_prepared.size() >= 64)
            m_prepared.clear();
        m_prepared.insert(sql, prepared);
    }
    QSqlQuery &q = *prepared;
    const auto exec = [&q, &values] {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        return q.exec();
    };
    if (!waitingRun(sql, exec, [&q] { return q.lastError(); }))
        fail(q, sql, values);
    const int changed = q.numRowsAffected();
    q.finish();
    return changed;
}

void Connection::control(const QString &sql)
{
    // The server cannot prepare transaction control, and its round trip is the cost there anyway.
    if (m_engine == Engine::SQLite)
        runPrepared(sql);
    else
        runNative(sql);
}

void Connection::begin(bool snapshot)
{
    if (m_txDepth == 0 && snapshot) {
        // A deferred transaction in WAL mode reads one snapshot and lets writers go on; the
        // server's default isolation would show each statement a newer state.
        control(m_engine == Engine::SQLite
                    ? QStringLiteral("BEGIN")
                    : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    } else if (m_txDepth == 0) {
        // IMMEDIATE takes the write lock up front, so a writer waits its turn instead of
        // failing when it later finds another copy has written meanwhile.
        control(m_engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                           : QStringLiteral("BEGIN"));
    } else {
        control(QStringLiteral("SAVEPOINT sp%1").arg(m_txDepth));
    }
    ++m_txDepth;
}

void Connection::commit()
{
    if (m_txDepth <= 0)
        throw DbError(QStringLiteral("没有进行中的事务。"));
    --m_txDepth;
    if (m_brokenTransaction) {
        if (m_txDepth == 0)
            m_brokenTransaction = false;
        throw DbError(
            QStringLiteral("与%1 的连接在这项操作的中途断开了,这项操作的改动都没有保存。请重试。")
                .arg(m_location));
    }
    const QString sql = m_txDepth == 0 ? QStringLiteral("COMMIT")
                                       : QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_txDepth);
    try {
        control(sql);
    } catch (const DbError &) {
        // A refused commit (a deferred check, a lock) may leave the transaction open on SQLite:
        // end it, so nothing of it stays pending and the depth matches the engine's.
        if (!m_lost) {
            QSqlQuery q(database());
            if (m_txDepth == 0) {
                q.exec(QStringLiteral("ROLLBACK"));
            } else {
                q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_txDepth));
                q.exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_txDepth));
            }
        }
        if (m_txDepth == 0)
            m_brokenTransaction = false;
        throw;
    }
}

void Connection::rollback()
{
    if (m_txDepth <= 0)
        return;
    --m_txDepth;
    if (m_brokenTransaction) {
        // The server rolled it back when the connection went.
        if (m_txDepth == 0)
            m_brokenTransaction = false;
        return;
    }
    control(m_txDepth == 0 ? QStringLiteral("ROLLBACK")
                           : QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_txDepth));
}

StatementTimeLimitLifted::StatementTimeLimitLifted(Connection &connection)
    : m_connection(connection), m_seconds(connection.statementTimeLimit())
{
    m_connection.setStatementTimeLimit(0);
}

StatementTimeLimitLifted::~StatementTimeLimitLifted()
{
    try {
        m_connection.setStatementTimeLimit(m_seconds);
    } catch (...) {
        // A lost connection gets the limit back when it reconnects; a destructor must not throw.
    }
}

Transaction::Transaction(Connection &connection, Kind kind) : m_connection(connection)
{
    m_connection.begin(kind == ReadSnapshot);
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
