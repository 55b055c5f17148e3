#include "EventLog.h"

#include "Dates.h"
#include "Dialect.h"
#include "Query.h"

namespace EventLog {

QString houseRemark(const QString &houseNo)
{
    return QStringLiteral("房号:") + houseNo;
}

QString tenancyRemark(const QString &houseNo, const QString &tenant)
{
    return QStringLiteral("房号:") + houseNo + QStringLiteral(" 承租人:") + tenant;
}

QStringList statementLines(const Dialect &dialect, const QString &event, const QDateTime &when,
                           const QString &user, const QString &remark)
{
    return {
        QStringLiteral("insert into 日志(事件,日期,管理员,备注) "),
        QStringLiteral("values(") + dialect.str(event) + u',' + dialect.str(Dates::dateTimeText(when))
            + u',',
        dialect.str(user) + u',' + dialect.str(remark) + u')',
    };
}

void write(Query &query, const Dialect &dialect, const QString &event, const QString &user,
           const QString &remark, const QDateTime &when)
{
    query.clearSql();
    for (const QString &line : statementLines(dialect, event, when, user, remark))
        query.addLine(line);
    query.execute();
}

} // namespace EventLog
