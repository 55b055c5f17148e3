#include "Money.h"

#include <QLocale>
#include <QtNumeric>

#include <cmath>
#include <limits>

namespace {

constexpr int Decimals = 4;
constexpr quint64 PowersOfTen[Decimals + 1] = {1, 10, 100, 1000, 10000};
static_assert(PowersOfTen[Decimals] == quint64(Money::Scale));

constexpr quint64 MaxPositive = quint64(std::numeric_limits<qint64>::max());
constexpr quint64 MaxNegative = MaxPositive + 1; // |INT64_MIN|

// Absolute value that also works for INT64_MIN.
quint64 magnitude(qint64 value)
{
    return value < 0 ? quint64(0) - quint64(value) : quint64(value);
}

std::optional<qint64> signedValue(bool negative, quint64 magnitude)
{
    if (negative) {
        if (magnitude > MaxNegative)
            return std::nullopt;
        // Written so that -2^63 never passes through a positive qint64.
        return magnitude == 0 ? 0 : -qint64(magnitude - 1) - 1;
    }
    if (magnitude > MaxPositive)
        return std::nullopt;
    return qint64(magnitude);
}

// Half-to-even decision for a truncated division that left `remainder` out of `divisor`.
bool roundsUpHalfEven(quint64 quotient, quint64 remainder, quint64 divisor)
{
    const quint64 twice = remainder * 2; // remainder < divisor <= 10000: no wrap
    return twice > divisor || (twice == divisor && (quotient & 1) != 0);
}

// Just enough 128-bit arithmetic for a product of two amounts; __int128 is not available
// on every compiler we build with.
struct UInt128
{
    quint64 high = 0;
    quint64 low = 0;
};

UInt128 multiply(quint64 a, quint64 b)
{
    constexpr quint64 Mask = 0xffffffffu;
    const quint64 aLow = a & Mask;
    const quint64 aHigh = a >> 32;
    const quint64 bLow = b & Mask;
    const quint64 bHigh = b >> 32;

    const quint64 lowLow = aLow * bLow;
    const quint64 lowHigh = aLow * bHigh;
    const quint64 highLow = aHigh * bLow;
    const quint64 highHigh = aHigh * bHigh;

    // At most 3 * (2^32 - 1), so the middle column cannot overflow.
    const quint64 middle = (lowLow >> 32) + (lowHigh & Mask) + (highLow & Mask);

    UInt128 result;
    result.low = (middle << 32) | (lowLow & Mask);
    result.high = highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
    return result;
}

// Schoolbook division by 32-bit digits: with divisor < 2^32 each partial remainder shifted
// left by 32 still fits in 64 bits. Returns the remainder.
quint64 divideInPlace(UInt128 &value, quint32 divisor)
{
    constexpr quint64 Mask = 0xffffffffu;
    quint64 digits[4] = {value.high >> 32, value.high & Mask, value.low >> 32, value.low & Mask};
    quint64 remainder = 0;
    for (quint64 &digit : digits) {
        const quint64 current = (remainder << 32) | digit;
        digit = current / divisor;
        remainder = current % divisor;
    }
    value.high = (digits[0] << 32) | digits[1];
    value.low = (digits[2] << 32) | digits[3];
    return remainder;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

MoneyOverflow::MoneyOverflow() : std::overflow_error("金额超出范围") {}

Money Money::fromInt(qint64 whole)
{
    qint64 units = 0;
    if (qMulOverflow(whole, Scale, &units))
        throw MoneyOverflow();
    return fromUnits(units);
}

namespace {

// Either kind of text: the program's own strings, or a server's bytes as they arrive.
template <typename View> std::optional<Money> parseView(View text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(QChar(text[begin])))
        ++begin;
    while (end > begin && isBlank(QChar(text[end - 1])))
        --end;

    bool negative = false;
    if (begin < end && (QChar(text[begin]) == u'+' || QChar(text[begin]) == u'-')) {
        negative = QChar(text[begin]) == u'-';
        ++begin;
    }

    // The negative side reaches one unit further.
    const quint64 limit = negative ? MaxNegative : MaxPositive;
    const quint64 maxWhole = limit / quint64(Money::Scale);

    quint64 whole = 0;
    quint64 fraction = 0;
    int fractionDigits = 0;
    int roundingDigit = 0;      // the fifth decimal
    bool nonZeroBeyond = false; // anything non-zero after the fifth decimal
    bool seenPoint = false;
    bool seenDigit = false;

    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        // ASCII digits only: QChar::isDigit() would also let other scripts' digits through.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        seenDigit = true;

        if (!seenPoint) {
            // maxWhole * 10 + 9 still fits in quint64, so checking after the step is safe.
            whole = whole * 10 + quint64(digit);
            if (whole > maxWhole)
                return std::nullopt;
        } else if (fractionDigits < Decimals) {
            fraction = fraction * 10 + quint64(digit);
            ++fractionDigits;
        } else if (fractionDigits == Decimals) {
            roundingDigit = digit;
            ++fractionDigits;
        } else if (digit != 0) {
            nonZeroBeyond = true;
        }
    }
    if (!seenDigit)
        return std::nullopt;

    if (fractionDigits < Decimals)
        fraction *= PowersOfTen[Decimals - fractionDigits];

    quint64 units = whole * quint64(Money::Scale) + fraction;
    if (roundingDigit > 5 || (roundingDigit == 5 && (nonZeroBeyond || (units & 1) != 0)))
        ++units;

    const std::optional<qint64> value = signedValue(negative, units);
    if (!value)
        return std::nullopt;
    return Money::fromUnits(*value);
}

} // namespace

std::optional<Money> Money::parse(QStringView text)
{
    return parseView(text);
}

std::optional<Money> Money::parse(QLatin1StringView text)
{
    return parseView(text);
}

std::optional<Money> Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Below 1e11 a double's spacing is under half a unit, so a whole number of units that reads
    // back as this double is the shortest decimal of it: no text needed (lists read many amounts).
    if (std::fabs(value) < 1e11) {
        const qint64 units = std::llround(value * double(Scale));
        if (double(units) / double(Scale) == value)
            return fromUnits(units);
    }
    // 'f' with the shortest precision gives the fewest digits that read back as the same double,
    // without an exponent, and independent of the user's locale.
    return parse(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

bool Money::isZero() const
{
    return m_units == 0;
}

QString Money::toString() const
{
    const quint64 units = magnitude(m_units);
    QString text = QString::number(units / quint64(Scale));
    quint64 fraction = units % quint64(Scale);
    if (fraction != 0) {
        int digits = Decimals;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        text += u'.' + QString::number(fraction).rightJustified(digits, u'0');
    }
    if (m_units < 0)
        text.prepend(u'-');
    return text;
}

QString Money::toFixed(int decimals) const
{
    decimals = qBound(0, decimals, Decimals);
    const quint64 divisor = PowersOfTen[Decimals - decimals];
    const quint64 units = magnitude(m_units);
    quint64 rounded = units / divisor;
    if (roundsUpHalfEven(rounded, units % divisor, divisor))
        ++rounded; // at most 2^63 before the increment: no wrap

    const quint64 factor = PowersOfTen[decimals];
    QString text = QString::number(rounded / factor);
    if (decimals > 0)
        text += u'.' + QString::number(rounded % factor).rightJustified(decimals, u'0');
    // Something like -0.001 shown with two decimals is plain zero, not "-0.00".
    if (m_units < 0 && rounded != 0)
        text.prepend(u'-');
    return text;
}

double Money::toDouble() const
{
    return double(m_units) / double(Scale);
}

Money Money::operator-() const
{
    if (m_units == std::numeric_limits<qint64>::min())
        throw MoneyOverflow();
    return fromUnits(-m_units);
}

Money Money::operator+(Money other) const
{
    qint64 units = 0;
    if (qAddOverflow(m_units, other.m_units, &units))
        throw MoneyOverflow();
    return fromUnits(units);
}

Money Money::operator-(Money other) const
{
    qint64 units = 0;
    if (qSubOverflow(m_units, other.m_units, &units))
        throw MoneyOverflow();
    return fromUnits(units);
}

Money &Money::operator+=(Money other)
{
    *this = *this + other;
    return *this;
}

Money &Money::operator-=(Money other)
{
    *this = *this - other;
    return *this;
}

Money Money::operator*(Money other) const
{
    // Work on magnitudes so rounding is symmetric around zero, as half-even requires.
    const bool negative = (m_units < 0) != (other.m_units < 0);
    UInt128 product = multiply(magnitude(m_units), magnitude(other.m_units));
    const quint64 remainder = divideInPlace(product, quint32(Scale));
    if (product.high != 0)
        throw MoneyOverflow();

    quint64 units = product.low;
    if (roundsUpHalfEven(units, remainder, quint64(Scale))) {
        if (units == std::numeric_limits<quint64>::max())
            throw MoneyOverflow();
        ++units;
    }

    const std::optional<qint64> value = signedValue(negative, units);
    if (!value)
        throw MoneyOverflow();
    return fromUnits(*value);
}

Money Money::operator*(qint64 factor) const
{
    qint64 units = 0;
    if (qMulOverflow(m_units, factor, &units))
        throw MoneyOverflow();
    return fromUnits(units);
}
