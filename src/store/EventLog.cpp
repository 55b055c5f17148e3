/*
 * Formats and writes rows of the 日志 table. eventText maps each Event to its Chinese label, and the
 * remark helpers build the 备注 text. One write composes a literal insert from statementLines and
 * runs it on a window's Query. The other passes the same four columns as bound values to
 * Query::insertRow on a Connection.
 */
#include "EventLog.h"

#include "Dates.h"
#include "Dialect.h"
#include "Query.h"

namespace EventLog {

QString eventText(Event event)
{
    switch (event) {
    case Event::HouseEdited:
        return QStringLiteral("房屋管理修改");
    case Event::TenancyEdited:
        return QStringLiteral("出租管理修改");
    case Event::TenancyDeleted:
        return QStringLiteral("删除出租记录");
    case Event::ChargeDeleted:
        return QStringLiteral("删除收费记录");
    }
    // Reached only for a value outside the enum's four cases, and then the label is empty.
    return QString();
}

QString houseRemark(const QString &houseNo)
{
    return QStringLiteral("房号:") + houseNo;
}

QString chargeRemark(const QString &houseNo, const QString &item, const QString &total)
{
    return QStringLiteral("房号:") + houseNo + QStringLiteral(" 项目:") + item +
           QStringLiteral(" 合计:") + total;
}

QString tenancyRemark(const QString &houseNo, const QString &tenant)
{
    return QStringLiteral("房号:") + houseNo + QStringLiteral(" 承租人:") + tenant;
}

// Every value, including the event label and the time text, goes through dialect.str, so quoting
// and delimiter doubling apply to all four.
QStringList statementLines(const Dialect &dialect, Event event, const QDateTime &when,
                           const QString &user, const QString &remark)
{
    return {
        QStringLiteral("insert into 日志(事件,日期,管理员,备注) "),
        QStringLiteral("values(") + dialect.str(eventText(event)) + u',' +
            dialect.str(Dates::dateTimeText(when)) + u',',
        dialect.str(user) + u',' + dialect.str(remark) + u')',
    };
}

void write(Query &query, const Dialect &dialect, Event event, const QString &user,
           const QString &remark, const QDateTime &when)
{
    // Drops whatever statement the window's query held, so the log insert is the only text that
    // runs.
    query.clearSql();
    for (const QString &line : statementLines(dialect, event, when, user, remark))
        query.addLine(line);
    query.execute();
}

void write(Connection &connection, Event event, const QString &user, const QString &remark,
           const QDateTime &when)
{
    // Each value is checked and converted by its column's schema type, as Query::insertRow does
    // for any table, before it is bound.
    Query::insertRow(connection, u"日志",
                     {{QStringLiteral("事件"), eventText(event)},
                      {QStringLiteral("日期"), Dates::dateTimeText(when)},
                      {QStringLiteral("管理员"), user},
                      {QStringLiteral("备注"), remark}});
}

} // namespace EventLog
