#pragma once

// Helpers shared by the house window tests: the engine × dialect table, houses put straight
// into the database, and the stored values read back.

#include "Query.h"
#include "TestContext.h"

#include <QTest>
#include <QVariant>

namespace HouseDesk {

// Columns engine and dbKind: every engine in both dialects.
inline void engineDialectRows()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("dbKind");
    for (Engine e : TestDatabase::engines()) {
        for (const char *kind : {"a", "s"}) {
            const QString n = TestDatabase::engineName(e) + u' ' + QLatin1String(kind);
            QTest::newRow(qPrintable(n)) << e << QString::fromLatin1(kind);
        }
    }
}

// state: an invalid QVariant stores null.
inline void addHouse(TestContext &t, const QString &houseNo, const QVariant &state, const QString &rent = "500",
                     int power = 0, int water = 0)
{
    const Dialect &d = t.ctx.dialect();
    t.execute(QStringLiteral("insert into 房屋表(房号,房屋类型,房租,状态,楼层,面积,朝向,电数,水数,配套设施,备注) "
                             "values(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11)")
                  .arg(d.str(houseNo), d.str(u"单间"), rent,
                       state.isValid() ? d.str(state.toString()) : QStringLiteral("null"),
                       QStringLiteral("3"), QStringLiteral("40"), d.str(u"南"))
                  .arg(power)
                  .arg(water)
                  .arg(d.str(u"床"), d.str(u"无")));
}

// The display texts of one column over the rows a select returns, in the order given.
inline QStringList texts(TestContext &t, const QString &select, const QString &field)
{
    Query q(*t.connection);
    q.setSql(select);
    q.open();
    QStringList out;
    for (int row = 0; row < q.rowCount(); ++row)
        out << Query::displayText(q.value(row, q.columnIndex(field)));
    return out;
}

// One stored house, every column as display text ("<null>" for null); empty when absent.
inline QMap<QString, QString> house(TestContext &t, const QString &houseNo)
{
    Query q(*t.connection);
    q.setSql(QStringLiteral("select * from 房屋表 where 房号=") + t.ctx.dialect().str(houseNo));
    q.open();
    QMap<QString, QString> out;
    if (q.isEmpty())
        return out;
    for (int c = 0; c < q.columnCount(); ++c) {
        const QVariant v = q.value(0, c);
        out.insert(q.columnName(c), v.isValid() ? Query::displayText(v) : QStringLiteral("<null>"));
    }
    return out;
}

// Types text key by key as an operator would; characters beyond ASCII come as key events
// carrying their text, as an input method delivers them.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

template <class W>
W *child(QObject *parent, const char *name)
{
    W *w = parent->findChild<W *>(QLatin1String(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

} // namespace HouseDesk
