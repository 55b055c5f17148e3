#pragma once

// Houses and tenancies put straight into the database for the tenancy window tests, and the
// stored rows read back.

#include "Dates.h"
#include "ListWindow.h"
#include "Query.h"

#include <QDate>
#include <QMap>

namespace TenancyDesk {

inline void addHouse(TestContext &t, const QString &houseNo, const QString &state,
                     const QString &rent = QStringLiteral("900"), int power = 7, int water = 8)
{
    const Dialect &d = t.ctx.dialect();
    t.execute(QStringLiteral(
                  "insert into 房屋表(房号,房屋类型,房租,状态,电数,水数) values(%1,%2,%3,%4,%5,%6)")
                  .arg(d.str(houseNo), d.str(u"单间"), rent, d.str(state))
                  .arg(power)
                  .arg(water));
}

inline void addTenancy(TestContext &t, const QString &houseNo, const QString &tenant,
                       const QDate &zDate, const QString &responsible = QString())
{
    const Dialect &d = t.ctx.dialect();
    t.execute(QStringLiteral(
                  "insert into 出租表(房号,承租人,负责人,房屋类型,付费类型,房租,押金,电数,水数,"
                  "qDate,zDate) values(%1,%2,%3,%4,%5,900,800,7,8,%6,%7)")
                  .arg(d.str(houseNo), d.str(tenant), d.str(responsible), d.str(u"单间"),
                       d.str(u"普通"), d.str(Dates::dateText(zDate.addMonths(-1))),
                       d.str(Dates::dateText(zDate))));
}

// Each stored row of a select as its columns' display texts ("<null>" for null).
inline QList<QMap<QString, QString>> rows(TestContext &t, const QString &select)
{
    auto c = t.db.connect(t.ctx.dialect().kind());
    Query q(*c);
    q.setSql(select);
    q.open();
    QList<QMap<QString, QString>> out;
    for (int r = 0; r < q.rowCount(); ++r) {
        QMap<QString, QString> row;
        for (int col = 0; col < q.columnCount(); ++col) {
            const QVariant v = q.value(r, col);
            row.insert(q.columnName(col),
                       v.isValid() ? Query::displayText(v) : QStringLiteral("<null>"));
        }
        out << row;
    }
    return out;
}

inline QString houseState(TestContext &t, const QString &houseNo)
{
    const auto found =
        rows(t, QStringLiteral("select * from 房屋表 where 房号=") + t.ctx.dialect().str(houseNo));
    return found.isEmpty() ? QString() : found.first().value(QStringLiteral("状态"));
}

// Every row of the tables the tenancy windows write, to compare before and after.
inline QString everything(TestContext &t)
{
    QString all;
    for (const char *table : {"房屋表", "出租表", "del出租表", "日志"})
        all += QString::fromUtf8(table) + u':' + t.db.dump(QString::fromUtf8(table)).join(u'\n') +
               u'\n';
    return all;
}

} // namespace TenancyDesk
