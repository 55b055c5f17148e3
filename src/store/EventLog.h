#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Dialect;
class Query;

// The one statement that writes the operation log 日志.
namespace EventLog {

inline constexpr const char16_t *HouseEdited = u"房屋管理修改";
inline constexpr const char16_t *TenancyEdited = u"出租管理修改";
inline constexpr const char16_t *TenancyDeleted = u"删除出租记录";

QString houseRemark(const QString &houseNo);                         // 房号:101
QString tenancyRemark(const QString &houseNo, const QString &tenant); // 房号:101 承租人:张三

// The insert in its three lines, the time written as a string literal.
QStringList statementLines(const Dialect &dialect, const QString &event, const QDateTime &when,
                           const QString &user, const QString &remark);

// Runs the statement on the window's own query object; an engine error propagates.
void write(Query &query, const Dialect &dialect, const QString &event, const QString &user,
           const QString &remark, const QDateTime &when = QDateTime::currentDateTime());

} // namespace EventLog
