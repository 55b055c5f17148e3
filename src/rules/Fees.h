#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The fee computations of a payment, on the texts the fee collection boxes hold. A computation
// whose input does not parse gives nullopt: the box keeps the text it shows and nothing is said.
namespace Fees {

// (current − previous) × unit price, rounded half to even to four decimals, in shortest form.
// A lower current reading gives a negative charge.
std::optional<QString> meterCharge(QStringView current, QStringView previous,
                                   QStringView unitPrice);

// What an amount box becomes before the total is taken: "0" when it is blank, else unchanged.
// The rent box is not blanked to "0", so an emptied rent stops the total.
QString zeroIfBlank(const QString &text);

// The sum of the amounts in shortest form; nullopt when any of them does not parse.
std::optional<QString> total(const QList<QString> &amounts);

// The first day of the next period: the day after the period paid so far.
QDate periodStart(const QDate &paidUntil);
// The last day of a period of whole calendar months from start (0 months: the day before start).
QDate periodEnd(const QDate &start, int months);

// The months box after Enter: a whole number in its plain form ("03" is 3), anything else 1.
struct Months
{
    QString text;
    int months;
};
Months months(QStringView typed);

} // namespace Fees
