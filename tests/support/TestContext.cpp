/*
 * Builds the fixture the window tests construct against and reads stored state back for their
 * checks. The constructor wires a fresh TestDatabase, a connection, session values, scripted
 * prompts and an ini file in a temporary folder into one AppContext. The readers open a separate
 * connection of the same dialect on each call, so they see what the code under test committed
 * rather than its own connection's view.
 */
#include "TestContext.h"

#include "Query.h"

#include <QFile>
#include <QTest>

// Members initialize in declaration order, so dir exists before ini takes a path inside it and
// connection exists before ctx binds to it; with open false the connection only carries the
// dialect and is never opened.
TestContext::TestContext(Engine engine, const QString &dbKind, bool open)
    : db(engine),
      connection(open ? db.connect(dbKind) : std::make_unique<Connection>(Dialect(dbKind))),
      ini(dir.filePath(QStringLiteral("de.ini"))), ctx{*connection, session, prompts, ini, windows}
{
    session.dbKind = dbKind;
    session.connStr = db.connectionString();
    session.curUser = QStringLiteral("qq");
    session.remindDays = 3;
    session.rightAdmin = session.rightEdit = session.rightExcel = session.rightDelRent =
        session.rightInit = true;
}

// Walks the result with first/eof/next, turning each row into one '|'-joined line, e.g. fields
// {房号,状态} give "101|待租".
QStringList TestContext::rows(const QString &select, const QStringList &fields) const
{
    auto c = db.connect(connection->dialect().kind());
    Query q(*c);
    q.setSql(select);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList values;
        for (const QString &f : fields)
            values << q.text(f);
        out << values.join(u'|');
    }
    return out;
}

int TestContext::count(const QString &select) const
{
    auto c = db.connect(connection->dialect().kind());
    return TestDatabase::rowCount(*c, select);
}

// The first arg call fills %1 to %7, then power takes %8, water %9 and the last pair %10 and %11;
// rent goes in unquoted, so it must be a numeric literal.
void TestContext::addHouse(const QString &houseNo, const QVariant &state, const QString &rent,
                           int power, int water)
{
    const Dialect &d = ctx.dialect();
    execute(
        QStringLiteral(
            "insert into 房屋表(房号,房屋类型,房租,状态,楼层,面积,朝向,电数,水数,配套设施,备注) "
            "values(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11)")
            .arg(d.str(houseNo), d.str(u"单间"), rent,
                 state.isValid() ? d.str(state.toString()) : QStringLiteral("null"),
                 QStringLiteral("3"), QStringLiteral("40"), d.str(u"南"))
            .arg(power)
            .arg(water)
            .arg(d.str(u"床"), d.str(u"无")));
}

// Only the first returned row is read; a house that is not stored yields an empty map.
QMap<QString, QString> TestContext::house(const QString &houseNo) const
{
    auto c = db.connect(connection->dialect().kind());
    Query q(*c);
    q.setSql(QStringLiteral("select * from 房屋表 where 房号=") + c->dialect().str(houseNo));
    q.open();
    QMap<QString, QString> out;
    if (q.isEmpty())
        return out;
    for (int col = 0; col < q.columnCount(); ++col) {
        const QVariant v = q.value(0, col);
        out.insert(q.columnName(col),
                   v.isValid() ? Query::displayText(v) : QStringLiteral("<null>"));
    }
    return out;
}

// QVERIFY and QCOMPARE return from this function on failure and mark the running test failed.
void TestContext::writeIni(const QByteArray &content)
{
    QFile file(ini.path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

QByteArray TestContext::iniBytes() const
{
    QFile file(ini.path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TestContext::iniValue(const char *key) const
{
    return ini.readString(QStringLiteral("part1"), QString::fromLatin1(key),
                          QStringLiteral("<missing>"));
}
