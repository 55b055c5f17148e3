#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class Connection;
class Query;

// Turning an imported, unpaid charge into a paid one, and removing an unpaid charge. Each
// writes several statements and is one unit.
namespace Rules {

enum class CollectOutcome
{
    Collected,      // the charge is paid and its tenancy brought forward
    CollectedAlone, // the charge is paid; its house has no tenancy any more
    NotUnpaid,      // the charge is no longer 未交 (another copy collected it): nothing written
};

// Marks charge `id` 已交费 by `user` on `today`, only while it is still 未交, and brings the first
// tenancy of its house forward: 最新交费日期 today, 电数 the charge's 本次电数 unless that is 0
// or empty, zDate 30 days on when the charge holds rent (房租 > 0).
CollectOutcome collectCharge(Connection &connection, qint64 id, const QString &user,
                             const QDate &today = QDate::currentDate());

// The message for a charge that was no longer unpaid when it was to be collected.
QString notUnpaidMessage();

// Removes the current row of the charge list and logs it. Only a row still stored as it was read
// is removed; otherwise nothing changes and DbError says why.
void deleteCharge(Connection &connection, Query &charges, const QString &user,
                  const QDateTime &when = QDateTime::currentDateTime());

} // namespace Rules
