/*
 * Builds the closing cash count. Each half of the day comes from one select folded into per-item
 * lines, and the Takings totals add those lines up. Both selects run inside one read snapshot and
 * can be narrowed to one operator; takingsOperators supplies the names to narrow by.
 */
#include "Takings.h"

#include "Connection.h"
#include "Query.h"

#include <QMap>

namespace Rules {

namespace {

// Sums the amount column of every row the select returns, by its 项目.
QList<TakingsLine> byItem(Connection &connection, const QString &select, QStringView amount)
{
    Query rows(connection);
    rows.setSql(select);
    rows.open();
    // QMap keeps the lines sorted by item text, which is the order values() returns them in.
    QMap<QString, TakingsLine> lines;
    for (rows.first(); !rows.eof(); rows.next()) {
        // Items are trimmed before grouping, so "房租 " and "房租" share one line.
        QString item = rows.text(u"项目").trimmed();
        if (item.isEmpty())
            item = noItemText();
        TakingsLine &line = lines[item];
        line.item = item;
        ++line.count;
        const QVariant value = rows.value(amount);
        // A null amount still counts as a row but adds nothing: rows (房租, 300) and (房租, null) give
        // count 2 and sum 300.
        if (value.isValid())
            line.sum += value.value<Money>();
    }
    return lines.values();
}

QString operatorCondition(const Dialect &d, QStringView table, const QString &operatorName)
{
    return operatorName.isEmpty()
               ? QString()
               : QStringLiteral(" and ") + d.equals(table, QStringLiteral("登记人"), operatorName);
}

template <class Line, class Get> auto total(const QList<Line> &lines, Get get)
{
    // decltype only names the type, so first() is never called, and an empty list yields a
    // value-initialized zero.
    decltype(get(lines.first())) sum{};
    for (const Line &l : lines)
        sum += get(l);
    return sum;
}

} // namespace

qint64 Takings::chargeCount() const
{
    return total(charges, [](const TakingsLine &l) { return l.count; });
}

Money Takings::chargeSum() const
{
    return total(charges, [](const TakingsLine &l) { return l.sum; });
}

qint64 Takings::refundCount() const
{
    return total(refunds, [](const TakingsLine &l) { return l.count; });
}

Money Takings::refundSum() const
{
    return total(refunds, [](const TakingsLine &l) { return l.sum; });
}

QString noItemText()
{
    return QStringLiteral("(无项目)");
}

Takings dayTakings(Connection &connection, const QDate &day, const QString &operatorName)
{
    const Dialect &d = connection.dialect();
    Takings t;
    Transaction tx(connection, Transaction::ReadSnapshot); // the charges and refunds agree
    // Only 已交费 charges count, matched on 交费日期; refunds are matched on 日期 instead.
    t.charges = byItem(connection,
                       QStringLiteral("select 项目,合计 from 收费表 where 状态=") +
                           d.str(u"已交费") + QStringLiteral(" and 交费日期=") + d.date(day) +
                           operatorCondition(d, u"收费表", operatorName),
                       u"合计");
    t.refunds = byItem(connection,
                       QStringLiteral("select 项目,金额 from 退款表 where 日期=") + d.date(day) +
                           operatorCondition(d, u"退款表", operatorName),
                       u"金额");
    tx.commit();
    return t;
}

QStringList takingsOperators(Connection &connection, const QDate &day)
{
    const Dialect &d = connection.dialect();
    QStringList names;
    // Keeps the first occurrence of each non-empty name; names already held from an earlier source
    // are skipped.
    const auto collect = [&](const QString &select, QStringView column) {
        Query rows(connection);
        rows.setSql(select);
        rows.open();
        for (rows.first(); !rows.eof(); rows.next()) {
            const QString name = rows.text(column);
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
    };
    // Program users are listed even when they recorded nothing that day.
    collect(QStringLiteral("select 用户名 from admin"), u"用户名");
    collect(QStringLiteral("select distinct 登记人 from 收费表 where 状态=") + d.str(u"已交费") +
                QStringLiteral(" and 交费日期=") + d.date(day),
            u"登记人");
    collect(QStringLiteral("select distinct 登记人 from 退款表 where 日期=") + d.date(day),
            u"登记人");
    // Sorting at the end merges the three sources into one order.
    names.sort();
    return names;
}

} // namespace Rules
