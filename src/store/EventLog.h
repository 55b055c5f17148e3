#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Connection;
class Dialect;
class Query;

// The one statement that writes the operation log 日志.
namespace EventLog {

enum class Event
{
    HouseEdited,
    TenancyEdited,
    TenancyDeleted,
    ChargeDeleted
};

QString eventText(Event event); // 房屋管理修改, 出租管理修改, 删除出租记录, 删除收费记录

QString houseRemark(const QString &houseNo);                          // 房号:101
QString tenancyRemark(const QString &houseNo, const QString &tenant); // 房号:101 承租人:张三
// 房号:101 项目:房租 合计:500
QString chargeRemark(const QString &houseNo, const QString &item, const QString &total);

// The insert in its three lines, the time written as a string literal.
QStringList statementLines(const Dialect &dialect, Event event, const QDateTime &when,
                           const QString &user, const QString &remark);

// Runs the statement on the window's own query object; an engine error propagates.
void write(Query &query, const Dialect &dialect, Event event, const QString &user,
           const QString &remark, const QDateTime &when = QDateTime::currentDateTime());

// The same record with bound values, for a rule that writes it inside its own transaction.
void write(Connection &connection, Event event, const QString &user, const QString &remark,
           const QDateTime &when = QDateTime::currentDateTime());

} // namespace EventLog
