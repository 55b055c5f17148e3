#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <optional>
#include <stdexcept>

// Fixed-point amount with exactly four decimals, kept as a count of 1/10000 units so that
// sums and comparisons are exact. Every operation that could leave the qint64 range throws
// MoneyOverflow instead of wrapping.
class Money
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;

    // units of 1/10000
    static constexpr Money fromUnits(qint64 units)
    {
        Money m;
        m.m_units = units;
        return m;
    }
    // Throws MoneyOverflow when whole * Scale does not fit.
    static Money fromInt(qint64 whole);

    // Plain decimal text: optional surrounding spaces/tabs, optional sign, digits with at most one
    // point (".5" and "5." are fine). Extra decimals are rounded half to even. Anything else
    // (grouping, exponents, letters, out of range) gives std::nullopt.
    static std::optional<Money> parse(QStringView text);
    static std::optional<Money> parse(QLatin1StringView text);

    // For amounts read from databases that store money as binary floating point: the shortest
    // text that reads back as the same double is what the user typed, so that text is parsed.
    // NaN, infinity and out-of-range values give std::nullopt.
    static std::optional<Money> fromDouble(double value);

    constexpr qint64 units() const { return m_units; }
    bool isZero() const;

    // Shortest exact text: "12", "12.5", "0.1234", "-0.5"; zero is always "0".
    QString toString() const;
    // Exactly `decimals` (0..4, clamped) digits after the point, rounded half to even.
    QString toFixed(int decimals) const;
    // Display only (chart sizes and the like); never feed it back into arithmetic.
    double toDouble() const;

    Money operator-() const;
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money &operator+=(Money other);
    Money &operator-=(Money other);
    // Exact product rounded half to even to four decimals.
    Money operator*(Money other) const;
    Money operator*(qint64 factor) const;

    friend constexpr auto operator<=>(Money, Money) = default;
    friend constexpr bool operator==(Money, Money) = default;

private:
    qint64 m_units = 0;
};

Q_DECLARE_METATYPE(Money)

class MoneyOverflow : public std::overflow_error
{
public:
    MoneyOverflow();
};
