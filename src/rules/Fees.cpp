/*
 * Fee computations for the collection boxes, each working on box texts through Money: meter
 * charges and totals give nullopt on unparseable input or on overflow, and period dates are
 * derived from the paid-until day and a month count.
 */
#include "Fees.h"

#include "Dates.h"
#include "Money.h"

namespace Fees {

std::optional<QString> meterCharge(QStringView current, QStringView previous, QStringView unitPrice)
{
    const auto now = Money::parse(current);
    const auto before = Money::parse(previous);
    const auto price = Money::parse(unitPrice);
    // Any one of the three texts failing to parse gives nullopt before anything is computed.
    if (!now || !before || !price)
        return std::nullopt;
    try {
        return ((*now - *before) * *price).toString();
    } catch (const MoneyOverflow &) {
        return std::nullopt; // beyond any amount the columns hold: keep what is shown
    }
}

QString zeroIfBlank(const QString &text)
{
    // Whitespace-only text counts as blank, but a non-blank text comes back untrimmed.
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}

std::optional<QString> total(const QList<QString> &amounts)
{
    Money sum;
    try {
        for (const QString &text : amounts) {
            const auto amount = Money::parse(text);
            // One unparseable amount ends the sum; an empty list gives the text of a zero Money.
            if (!amount)
                return std::nullopt;
            sum += *amount;
        }
    } catch (const MoneyOverflow &) {
        return std::nullopt;
    }
    return sum.toString();
}

QDate periodStart(const QDate &paidUntil)
{
    // A period paid until day D starts on day D+1.
    return Dates::addDays(paidUntil, 1);
}

QDate periodEnd(const QDate &start, int months)
{
    // One month from a start on the 5th ends on the 4th of the next month.
    return Dates::addDays(Dates::addMonths(start, months), -1);
}

Months months(QStringView typed)
{
    bool whole = false;
    // "03" gives "3" and 3; "-2" and "0" are accepted as they read; "1.5", blank or other text
    // give "1" and 1.
    const int n = typed.toInt(&whole);
    if (!whole)
        return {QStringLiteral("1"), 1};
    return {QString::number(n), n};
}

} // namespace Fees
