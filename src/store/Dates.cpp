/*
 * Converts dates and date-times to and from the fixed forms yyyy-MM-dd and yyyy-MM-dd HH:mm:ss.
 * The parsers check length, separators and digits themselves before building a QDate or QTime.
 * Text with signs, blanks or another length is therefore refused rather than read leniently, and
 * impossible values such as February 30 give no value.
 */
#include "Dates.h"

namespace Dates {

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString dateTimeText(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// True for an empty view; callers pass only fixed slices of two or four characters.
static bool allDigits(QStringView s)
{
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

std::optional<QDate> parseDate(QStringView text)
{
    // Only exactly ten characters with '-' at indexes 4 and 7 go on; a month of 13 or day 31 in
    // April then fails isValid.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const QStringView y = text.sliced(0, 4), m = text.sliced(5, 2), d = text.sliced(8, 2);
    if (!allDigits(y) || !allDigits(m) || !allDigits(d))
        return std::nullopt;
    const QDate date(y.toInt(), m.toInt(), d.toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> parseDateTime(QStringView text)
{
    // A blank or 'T' may separate date and time. Seconds are required, and fractions or a zone
    // make the length differ from 19, so they are refused.
    if (text.size() != 19 || (text[10] != u' ' && text[10] != u'T') || text[13] != u':' ||
        text[16] != u':')
        return std::nullopt;
    const auto date = parseDate(text.first(10));
    const QStringView h = text.sliced(11, 2), mi = text.sliced(14, 2), s = text.sliced(17, 2);
    if (!date || !allDigits(h) || !allDigits(mi) || !allDigits(s))
        return std::nullopt;
    // QTime refuses hour 24 or second 60, so such text gives no value.
    const QTime time(h.toInt(), mi.toInt(), s.toInt());
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(*date, time);
}

QDate addMonths(const QDate &date, int months)
{
    // QDate::addMonths clamps to the last day of the target month, which is the rule wanted.
    return date.addMonths(months);
}

QDate addDays(const QDate &date, qint64 days)
{
    return date.addDays(days);
}

} // namespace Dates
