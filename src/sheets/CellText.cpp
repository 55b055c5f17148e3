/*
 * Turns spreadsheet values into the text that the readers and the export agree on: numbers, money
 * amounts, day numbers under a date or time format, display widths and A1-style cell names. A
 * caller classifies a format with builtinFormat or classifyFormat and passes the resulting
 * DateParts to serialText along with the workbook's date system. Every function here is stateless.
 */
#include "CellText.h"

#include "Money.h"

#include <QDate>

#include <cmath>

namespace CellText {

QString numberText(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    // Below 1e15 an integer-valued double fits a qint64 exactly, so 3.0 prints as "3" with no
    // exponent; larger values take the 'g' form.
    if (std::fabs(value) < 1e15 && std::trunc(value) == value)
        return QString::number(qint64(value));
    // Sheets keep 15 significant digits; more would show binary noise (0.30000000000000004).
    return QString::number(value, 'g', 15);
}

double moneyNumber(const Money &money)
{
    // Below 2^53 units both operands are exact and IEEE division rounds correctly, which is
    // exactly what reading the decimal text does; beyond that the text itself is read.
    constexpr qint64 Exact = qint64(1) << 53;
    const qint64 units = money.units();
    if (units > -Exact && units < Exact)
        return double(units) / double(Money::Scale);
    // An amount of 2^53 units or more is read back from its decimal text, so the double matches
    // the text even where the division would not be exact.
    return money.toString().toDouble();
}

DateParts builtinFormat(int id)
{
    // 27-36 and 50-58 are the East Asian built-ins: dates, and times of day at 32-35, 55, 56.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) ||
        id == 57 || id == 58)
        return {true, false};
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 ||
        id == 56)
        return {false, true};
    if (id == 22)
        return {true, true};
    return {};
}

DateParts classifyFormat(QStringView code)
{
    // One flag per letter that appears outside quotes, escapes and brackets; upper and lower case
    // count alike.
    bool y = false, d = false, m = false, h = false, s = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            // An unclosed quote makes the rest of the code literal, so scanning stops there.
            if (close < 0)
                break;
            i = close;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // escaped character, padding or fill: the next character is literal
            continue;
        }
        if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                break;
            // [h], [mm], [ss] are elapsed times; anything else is colour, condition or locale.
            const QStringView inner = code.mid(i + 1, close - i - 1);
            // Empty brackets are no elapsed time; e.g. "[h]" and "[mm]" set h, while "[Red]" sets
            // nothing.
            bool elapsed = !inner.isEmpty();
            for (QChar e : inner)
                elapsed = elapsed && QStringView(u"hHmMsS").contains(e);
            if (elapsed)
                h = true;
            i = close;
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'y':
            y = true;
            break;
        case u'd':
            d = true;
            break;
        case u'm':
            m = true;
            break;
        case u'h':
            h = true;
            break;
        case u's':
            s = true;
            break;
        default:
            break;
        }
    }
    DateParts parts;
    parts.time = h || s;
    // An m next to hours or seconds is minutes; alone it is a month.
    parts.date = y || d || (m && !parts.time);
    return parts;
}

std::optional<QString> serialText(double serial, bool date1904, DateParts parts)
{
    constexpr double LastSerial = 2958466; // 10000-01-01 in the 1900 system
    // The range is checked before the cast to qint64, so the cast below cannot overflow.
    if (!std::isfinite(serial) || serial < 0 || serial >= LastSerial)
        return std::nullopt;
    qint64 days = qint64(std::floor(serial));
    // The fraction is rounded to whole seconds; e.g. 0.99999999 of a day rounds to 86400 seconds,
    // which becomes 00:00:00 of the next day.
    qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // Day 0 of the 1900 system is no date: such values are times of day.
    if ((!date1904 && days == 0) || (!parts.date && days == 0))
        return time;

    QString dateText;
    // The 1904 system counts from 1904-01-01 as day 0 and has no phantom leap day.
    if (date1904) {
        dateText = QDate(1904, 1, 1).addDays(days).toString(u"yyyy-MM-dd");
    } else if (days == 60) {
        dateText = QStringLiteral("1900-02-29"); // the day the 1900 system counts but never was
    } else {
        // Day 1 is 1900-01-01; from day 61 on the phantom 1900-02-29 shifts the count by one.
        const QDate base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
        // E.g. day 59 is 1899-12-31 + 59 = 1900-02-28, and day 61 is 1899-12-30 + 61 = 1900-03-01.
        dateText = base.addDays(days).toString(u"yyyy-MM-dd");
    }
    // A whole day under a date-only format drops the time; leftover seconds keep the time even
    // then.
    if (seconds == 0 && !parts.time)
        return dateText;
    return dateText + u' ' + time;
}

namespace {

bool isWide(char32_t c)
{
    // Code points in these ranges take two columns; everything else takes one.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

int displayWidth(QStringView text)
{
    int width = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        // Every code unit below U+1100 counts as one column without the range test.
        if (u < 0x1100) {
            ++width;
            continue;
        }
        char32_t c = u;
        // A surrogate pair counts as one character, and a lone surrogate counts as one column.
        if (QChar::isHighSurrogate(u) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            ++i;
        }
        width += isWide(c) ? 2 : 1;
    }
    return width;
}

QString cellName(int row, int column)
{
    QString letters;
    // Bijective base 26: column 28 gives (28-1)%26 = 1, so 'B', then (28-1)/26 = 1 gives 'A', so
    // "AB". Column 0 gives no letters.
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

namespace {

char16_t upper(QChar c)
{
    return c.toUpper().unicode();
}

char16_t upper(char c)
{
    // Only ASCII letters are folded, so bytes above 0x7f never turn into letters.
    return c >= 'a' && c <= 'z' ? char16_t(c - 'a' + 'A') : char16_t(uchar(c));
}

char16_t unit(QChar c)
{
    return c.unicode();
}

char16_t unit(char c)
{
    return char16_t(uchar(c));
}

// Shared by both overloads: upper() and unit() yield the same char16_t from a QChar or a byte.
template <typename View> bool parseName(View name, int *row, int *column)
{
    qsizetype i = 0;
    qint64 col = 0;
    for (; i < name.size(); ++i) {
        const char16_t c = upper(name[i]);
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c - u'A' + 1);
        // Checked after each letter so the value cannot grow without bound; e.g. "XFE" is 16385
        // and is refused.
        if (col > MaxColumns)
            return false;
    }
    // At least one letter must come first, and at least one character must follow the letters.
    if (i == 0 || i == name.size())
        return false;
    qint64 r = 0;
    for (; i < name.size(); ++i) {
        const char16_t c = unit(name[i]);
        if (c < u'0' || c > u'9')
            return false;
        r = r * 10 + (c - u'0');
        if (r > MaxRows)
            return false;
    }
    // Row 0, as in "A0", is no cell; leading zeros such as in "A01" still pass.
    if (r < 1)
        return false;
    *row = int(r);
    *column = int(col);
    return true;
}

} // namespace

bool parseCellName(QStringView name, int *row, int *column)
{
    return parseName(name, row, column);
}

bool parseCellName(QByteArrayView name, int *row, int *column)
{
    return parseName(name, row, column);
}

} // namespace CellText
