#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class Connection;
class Query;

// Where a house becomes let and free again. Each action writes several statements and is one
// unit: it commits whole or leaves the database as it was.
namespace Rules {

// A rent-out as the window gathered it: texts as typed (trimmed here), dates as chosen.
struct LetRequest
{
    QString houseNo; // the house the lookup accepted
    QString kind, rent, payType, tenant, responsible, sex, phone, employer, idKind, idNo, address,
        remark;
    QString power, water;                          // meter readings
    QString deposit, sanitation, heating, parking; // amounts; an empty parking fee is 0
    QDate contractStart, contractEnd, periodStart, periodEnd;
    QDate today; // the latest payment date
};

enum class LetOutcome
{
    Let,
    NotFree, // the house is no longer 待租 (another copy let it since the lookup): nothing written
};

// Marks the house let with the tenant's name, only while it is still 待租, and adds the tenancy.
// A text that does not convert to its column throws DbError; nothing is written then.
LetOutcome letHouse(Connection &connection, const LetRequest &request);

// Checks out the current tenancy of the browser's result set: the house is 待租 again, exactly
// that row goes to del出租表, the log records it, and the row is removed.
void checkOut(Connection &connection, Query &tenancies, const QString &user,
              const QDateTime &when = QDateTime::currentDateTime());

// Stores the tenancy row being edited and logs the change. A refused store or log leaves the
// database as it was and the row still being edited with the values typed.
void saveTenancy(Connection &connection, Query &tenancies, const QString &user,
                 const QString &remark, const QDateTime &when = QDateTime::currentDateTime());

} // namespace Rules
