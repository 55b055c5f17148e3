#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

// The text forms of dates used in statements, date columns and printouts.
namespace Dates {

QString dateText(const QDate &date);             // "yyyy-mm-dd"
QString dateTimeText(const QDateTime &dateTime); // "yyyy-mm-dd hh:mm:ss", hours 00..23

// Exactly "yyyy-mm-dd" of a real calendar day; anything else (2024-02-30, 2024-2-5) is nullopt.
std::optional<QDate> parseDate(QStringView text);
// "yyyy-mm-dd hh:mm:ss" (a 'T' in place of the blank is accepted, as engines write it).
std::optional<QDateTime> parseDateTime(QStringView text);

// Calendar months: keeps the day of the month or clamps it to the target month's last day.
QDate addMonths(const QDate &date, int months);
QDate addDays(const QDate &date, qint64 days);

} // namespace Dates
