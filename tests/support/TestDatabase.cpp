/*
 * Creates a throwaway database per test and supplies the data rows that run a test on every
 * available engine. For SQLite it opens a new file in a temporary folder; for PostgreSQL it
 * creates a uniquely named database through an admin connection to the postgres catalog and drops
 * it again in the destructor. The schema and reference rows are added only when asked, and each
 * connect() opens another connection to the same database. The static helpers read query results
 * back as counts or '|'-joined display texts for comparisons.
 */
#include "TestDatabase.h"

#include "ConnectionString.h"
#include "DatabaseInit.h"
#include "DbError.h"
#include "Query.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Only Data Source, User ID and Password carry over from the server string; any other keys in it
// are dropped.
QString withCatalog(const QString &connectionString, const QString &catalog)
{
    // Rebuilt from the parsed parts so a catalog already given is replaced.
    const ConnectionString cs = ConnectionString::parse(connectionString);
    return QStringLiteral(
               "Provider=PostgreSQL;Data Source=%1;Initial Catalog=%2;User ID=%3;Password=%4")
        .arg(cs.value(QStringLiteral("Data Source")), catalog, cs.value(QStringLiteral("User ID")),
             cs.value(QStringLiteral("Password")));
}

} // namespace

QString TestDatabase::serverConnectionString()
{
    return qEnvironmentVariable("QUENLOR_TEST_PG");
}

bool TestDatabase::serverRequired()
{
    // Any non-empty CI value other than "false" counts, so CI=0 still requires the server.
    return !qEnvironmentVariable("CI").isEmpty() && qEnvironmentVariable("CI") != u"false";
}

QList<Engine> TestDatabase::engines()
{
    // SQLite needs no server, so it is always first; PostgreSQL joins only when the variable names
    // a server.
    QList<Engine> list{Engine::SQLite};
    if (!serverConnectionString().isEmpty())
        list << Engine::PostgreSQL;
    else if (serverRequired())
        qFatal("CI is set but QUENLOR_TEST_PG names no PostgreSQL server: run the tests through "
               "scripts/test.sh");
    return list;
}

void TestDatabase::engineRows()
{
    QTest::addColumn<Engine>("engine");
    for (Engine e : engines())
        QTest::newRow(qPrintable(engineName(e))) << e;
}

void TestDatabase::engineDialectRows()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("dbKind");
    for (Engine e : engines()) {
        // Each engine yields two rows, named e.g. "sqlite a" and "sqlite s", so a failure shows
        // both engine and dialect.
        for (const char *kind : {"a", "s"})
            QTest::newRow(qPrintable(engineName(e) + u' ' + QLatin1String(kind)))
                << e << QString::fromLatin1(kind);
    }
}

int TestDatabase::rowCount(Connection &connection, const QString &select)
{
    Query q(connection);
    q.setSql(select);
    q.open();
    return q.rowCount();
}

QStringList TestDatabase::rowTexts(Connection &connection, const QString &select,
                                   const QStringList &columns)
{
    Query q(connection);
    q.setSql(select);
    q.open();
    QList<int> indexes;
    for (const QString &column : columns) {
        // An unknown column name stops the whole test program with qFatal, not just the current
        // test.
        const int c = q.columnIndex(column);
        if (c < 0)
            qFatal("no column %s", qPrintable(column));
        indexes << c;
    }
    // With no names given the loop above adds nothing, and every column is taken in result order.
    if (columns.isEmpty()) {
        for (int c = 0; c < q.columnCount(); ++c)
            indexes << c;
    }
    QStringList out;
    for (int row = 0; row < q.rowCount(); ++row) {
        QStringList line;
        for (const int c : std::as_const(indexes)) {
            const QVariant v = q.value(row, c);
            line << (v.isValid() ? Query::displayText(v) : QStringLiteral("<null>"));
        }
        out << line.join(u'|');
    }
    return out;
}

QStringList TestDatabase::dump(const QString &table) const
{
    auto c = connect();
    QStringList rows = rowTexts(*c, QStringLiteral("select * from ") + table, {});
    // Sorting makes two dumps comparable whatever order the engine returns rows in.
    rows.sort();
    return rows;
}

QString TestDatabase::engineName(Engine engine)
{
    return engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

TestDatabase::TestDatabase(Engine engine, bool initialize) : m_engine(engine)
{
    if (engine == Engine::SQLite) {
        // The temporary folder lives as long as this object, so data.db goes with it; createFile
        // lets the open create the file.
        m_dir = std::make_unique<QTemporaryDir>();
        m_connectionString = QStringLiteral("Provider=SQLite;Data Source=%1")
                                 .arg(m_dir->filePath(QStringLiteral("data.db")));
        Connection c;
        Connection::OpenOptions options;
        options.createFile = true;
        c.open(m_connectionString, options);
        if (initialize)
            DatabaseInit::initialize(c);
        return;
    }
    // Process id, a per-process counter and a random number keep names distinct across parallel
    // test processes and across several databases in one process, e.g. qt_4711_0_123456.
    static QAtomicInt counter;
    m_pgName = QStringLiteral("qt_%1_%2_%3")
                   .arg(QCoreApplication::applicationPid())
                   .arg(counter.fetchAndAddRelaxed(1))
                   .arg(QRandomGenerator::global()->bounded(1000000));
    const QString server = serverConnectionString();
    Connection admin;
    admin.open(withCatalog(server, QStringLiteral("postgres")));
    // CREATE DATABASE cannot run inside the database being made, hence the admin connection;
    // template0 permits the UTF8 encoding whatever template1 uses.
    admin.runNative(
        QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(m_pgName));
    m_connectionString = withCatalog(server, m_pgName);
    if (initialize) {
        Connection c;
        c.open(m_connectionString);
        DatabaseInit::initialize(c);
    }
}

TestDatabase::~TestDatabase()
{
    // SQLite databases get no name and vanish with their temporary folder.
    if (m_pgName.isEmpty())
        return;
    try {
        Connection admin;
        admin.open(withCatalog(serverConnectionString(), QStringLiteral("postgres")));
        // WITH (FORCE) ends sessions still connected, such as connections a test left open; a
        // failure is only warned about because the destructor must not throw.
        admin.runNative(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
    } catch (const DbError &e) {
        qWarning("could not drop test database %s: %s", qPrintable(m_pgName),
                 qPrintable(e.message()));
    }
}

std::unique_ptr<Connection> TestDatabase::connect(const QString &dbKind) const
{
    auto c = std::make_unique<Connection>(Dialect(dbKind));
    c->open(m_connectionString);
    return c;
}

void TestDatabase::refuse(const QString &operation, const QString &table) const
{
    // Either trigger aborts the statement before it changes anything; on SQLite it fires per
    // affected row, so a statement touching no row still succeeds there.
    const QString id = Schema::engineIdentifier(table, m_engine);
    auto c = connect();
    if (m_engine == Engine::SQLite) {
        c->runNative(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 BEGIN "
                                    "SELECT RAISE(ABORT, 'refused by test'); END")
                         .arg(operation, id));
        return;
    }
    // CREATE OR REPLACE lets refuse run more than once on one database; the statement-level
    // trigger fires even when no row matches.
    c->runNative(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_change() RETURNS trigger "
                                "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused by "
                                "test'; END $$"));
    c->runNative(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 FOR EACH STATEMENT "
                                "EXECUTE FUNCTION refuse_change()")
                     .arg(operation, id));
}
