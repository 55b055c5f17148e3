/*
 * Exercises a fixed-point money type whose amounts are whole counts of ten-thousandths in a signed
 * 64-bit integer, so parsing "12" gives 120000 units. The tests cover strict text parsing with
 * half-to-even rounding at the fifth decimal, canonical and fixed-width formatting, conversion
 * from integers and doubles, and arithmetic that throws MoneyOverflow instead of wrapping. Each
 * data slot fills a table that its partner slot reads row by row through QFETCH. Many checks run
 * an operation in both orders, or read its output back, to tie the operations to one another.
 */
#include "Money.h"

#include <QVariant>
#include <QtTest>

#include <cmath>
#include <limits>

// Lets QCOMPARE print amounts instead of "<unknown>".
char *toString(const Money &money)
{
    // qstrdup gives QTest a heap copy of the UTF-8 text, and QTest deletes that copy after
    // printing it.
    return qstrdup(money.toString().toUtf8().constData());
}

namespace {

// The full qint64 range is the range of amounts. Its ends are 922337203685477.5807 and
// -922337203685477.5808, as the parse and toString rows show.
constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max();
constexpr qint64 MinUnits = std::numeric_limits<qint64>::min();

} // namespace

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void toString_data();
    void toString();
    void toFixed_data();
    void toFixed();
    void fromInt_data();
    void fromInt();
    void fromDouble_data();
    void fromDouble();
    void doubleRoundTrip_data();
    void doubleRoundTrip();
    void addition_data();
    void addition();
    void subtraction_data();
    void subtraction();
    void negation();
    void product_data();
    void product();
    void productByInteger_data();
    void productByInteger();
    void chainedArithmetic();
    void overflowMessage();
    void variantRoundTrip();
};

void TestMoney::parse_data()
{
    // Each row gives the input text, whether it must parse, and the expected units; the units are
    // ignored on rows that must fail.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("units");

    QTest::newRow("zero") << "0" << true << qint64(0);
    QTest::newRow("integer") << "12" << true << qint64(120000);
    QTest::newRow("one decimal") << "12.5" << true << qint64(125000);
    QTest::newRow("four decimals") << "0.1234" << true << qint64(1234);
    QTest::newRow("negative") << "-12.5" << true << qint64(-125000);
    QTest::newRow("plus sign") << "+7" << true << qint64(70000);
    QTest::newRow("minus zero") << "-0" << true << qint64(0);
    // Either the whole or the fractional part may be missing, as long as a digit remains: ".5",
    // "5." and "-.5" parse, while "." and "+." do not.
    QTest::newRow("leading point") << ".5" << true << qint64(5000);
    QTest::newRow("trailing point") << "5." << true << qint64(50000);
    QTest::newRow("signed leading point") << "-.5" << true << qint64(-5000);
    QTest::newRow("leading and trailing zeros") << "000123.4500" << true << qint64(1234500);
    // Spaces and tabs around the number are stripped, even before a sign. A newline is not
    // stripped, and a blank between the sign and the digits is rejected.
    QTest::newRow("spaces and tabs around") << " \t 3.25\t " << true << qint64(32500);
    QTest::newRow("blanks around sign") << "\t-1 " << true << qint64(-10000);

    // Fifth decimal: half to even, with anything after it breaking the tie.
    QTest::newRow("tie down to even 0") << "0.00005" << true << qint64(0);
    QTest::newRow("tie up to even 2") << "0.00015" << true << qint64(2);
    QTest::newRow("tie down to even 2") << "0.00025" << true << qint64(2);
    QTest::newRow("tie up to even 4") << "0.00035" << true << qint64(4);
    // Negative ties round the magnitude to even just as positive ones do, so -0.00005 goes to 0
    // and -0.00015 goes to -2.
    QTest::newRow("negative tie to 0") << "-0.00005" << true << qint64(0);
    QTest::newRow("negative tie up") << "-0.00015" << true << qint64(-2);
    QTest::newRow("negative tie down") << "-0.00025" << true << qint64(-2);
    // Any nonzero digit after the fifth decimal moves the value above the tie, so 0.000050001
    // rounds up to one unit, while extra zeros keep an exact tie.
    QTest::newRow("above tie") << "0.000050001" << true << qint64(1);
    QTest::newRow("trailing zeros keep tie") << "0.0000500000" << true << qint64(0);
    QTest::newRow("below half") << "1.23454" << true << qint64(12345);
    QTest::newRow("above half") << "1.23456" << true << qint64(12346);
    QTest::newRow("negative above half") << "-1.23456" << true << qint64(-12346);
    // Rounding can carry through all four decimals into the whole part: 0.99995 lies halfway
    // between 9999 and 10000 units and goes to the even 10000.
    QTest::newRow("rounding carries into whole") << "0.99995" << true << qint64(10000);

    QTest::newRow("largest") << "922337203685477.5807" << true << MaxUnits;
    QTest::newRow("smallest") << "-922337203685477.5808" << true << MinUnits;
    // Rounding happens before the range check, so text beyond the largest amount that rounds down
    // to it is still accepted.
    QTest::newRow("largest after rounding down") << "922337203685477.580749999" << true << MaxUnits;
    // This value lies halfway between ...5808 and ...5809 below zero; the even neighbour ...5808
    // is in range, so it parses.
    QTest::newRow("smallest after tie to even") << "-922337203685477.58085" << true << MinUnits;
    // Leading zeros do not count against the length of the whole part.
    QTest::newRow("many leading zeros")
        << "0000000000000000000000000000001" << true << qint64(10000);

    QTest::newRow("one past largest") << "922337203685477.5808" << false << qint64(0);
    QTest::newRow("one past smallest") << "-922337203685477.5809" << false << qint64(0);
    // The tie .58075 goes to the even .5808, one unit past the largest, so the text is rejected
    // even though it was written below that bound.
    QTest::newRow("rounds past largest") << "922337203685477.58075" << false << qint64(0);
    // This whole number alone is already past the range, with no decimals needed.
    QTest::newRow("whole part too long") << "922337203685478" << false << qint64(0);
    QTest::newRow("far too long") << "99999999999999999999999999" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("only blanks") << " \t " << false << qint64(0);
    QTest::newRow("only sign") << "-" << false << qint64(0);
    QTest::newRow("only point") << "." << false << qint64(0);
    QTest::newRow("sign and point") << "+." << false << qint64(0);
    QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    QTest::newRow("two leading points") << "..5" << false << qint64(0);
    QTest::newRow("two signs") << "--1" << false << qint64(0);
    QTest::newRow("mixed signs") << "+-1" << false << qint64(0);
    QTest::newRow("blank after sign") << "- 1" << false << qint64(0);
    QTest::newRow("trailing sign") << "1-" << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("trailing letter") << "12a" << false << qint64(0);
    // Grouping separators, decimal commas, exponents, hex prefixes and full-width digits are all
    // rejected in these rows.
    QTest::newRow("comma grouping") << "1,000" << false << qint64(0);
    QTest::newRow("blank grouping") << "1 000" << false << qint64(0);
    QTest::newRow("decimal comma") << "1,5" << false << qint64(0);
    QTest::newRow("exponent") << "1e5" << false << qint64(0);
    QTest::newRow("upper exponent") << "1.5E2" << false << qint64(0);
    QTest::newRow("hex") << "0x10" << false << qint64(0);
    QTest::newRow("full-width digits") << QStringLiteral(u"１２") << false << qint64(0);
    QTest::newRow("newline is not a blank") << "1\n" << false << qint64(0);
    QTest::newRow("nan") << "nan" << false << qint64(0);
}

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, units);

    // For an invalid row only the absence of a value is checked, so its units column is never
    // compared.
    const std::optional<Money> money = Money::parse(text);
    QCOMPARE(money.has_value(), valid);
    if (valid)
        QCOMPARE(*money, Money::fromUnits(units));
}

void TestMoney::toString_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("integer") << qint64(120000) << "12";
    // Trailing fractional zeros are dropped and a whole amount has no point, but zeros inside the
    // fraction stay: 100500 units is 10.05.
    QTest::newRow("trailing zeros dropped") << qint64(125000) << "12.5";
    QTest::newRow("inner zero kept") << qint64(100500) << "10.05";
    QTest::newRow("four decimals") << qint64(1234) << "0.1234";
    QTest::newRow("smallest unit") << qint64(1) << "0.0001";
    QTest::newRow("leading zero decimals") << qint64(10) << "0.001";
    QTest::newRow("negative integer") << qint64(-30000) << "-3";
    QTest::newRow("negative fraction") << qint64(-5000) << "-0.5";
    // Negative amounts smaller than one whole keep both the minus sign and the leading zero.
    QTest::newRow("negative smallest unit") << qint64(-1) << "-0.0001";
    QTest::newRow("largest") << MaxUnits << "922337203685477.5807";
    // The smallest amount's magnitude is one more than the largest qint64, yet it must still
    // format correctly.
    QTest::newRow("smallest") << MinUnits << "-922337203685477.5808";
}

void TestMoney::toString()
{
    QFETCH(qint64, units);
    QFETCH(QString, text);

    const Money money = Money::fromUnits(units);
    QCOMPARE(money.toString(), text);
    // isZero must agree with the unit count on every row.
    QCOMPARE(money.isZero(), units == 0);
    // Canonical text must read back unchanged.
    const std::optional<Money> reread = Money::parse(text);
    QVERIFY(reread);
    QCOMPARE(*reread, money);
}

void TestMoney::toFixed_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // toFixed rounds the stored four decimals half to even at the requested count. 10.125 at two
    // decimals is a tie between 10.12 and 10.13 and goes to the even 10.12, while 10.135 goes up
    // to 10.14.
    QTest::newRow("tie to even down") << "10.125" << 2 << "10.12";
    QTest::newRow("tie to even up") << "10.135" << 2 << "10.14";
    QTest::newRow("above tie") << "10.1251" << 2 << "10.13";
    QTest::newRow("negative tie") << "-10.125" << 2 << "-10.12";
    QTest::newRow("negative above tie") << "-10.1251" << 2 << "-10.13";
    // When fewer decimals are stored than requested, the text is padded with zeros.
    QTest::newRow("padded") << "12" << 2 << "12.00";
    QTest::newRow("padded four") << "3" << 4 << "3.0000";
    QTest::newRow("exact four") << "-0.1234" << 4 << "-0.1234";
    QTest::newRow("one decimal tie down") << "1.05" << 1 << "1.0";
    QTest::newRow("one decimal tie up") << "1.15" << 1 << "1.2";
    QTest::newRow("three decimals") << "2.0005" << 3 << "2.000";
    // At zero decimals the result is a whole number with no point. 0.5 and 2.5 go down to the even
    // 0 and 2, while 1.5 goes up to 2.
    QTest::newRow("zero decimals half down") << "0.5" << 0 << "0";
    QTest::newRow("zero decimals half up") << "1.5" << 0 << "2";
    QTest::newRow("zero decimals 2.5") << "2.5" << 0 << "2";
    QTest::newRow("zero decimals -2.5") << "-2.5" << 0 << "-2";
    // A round-up can carry into the whole part and lengthen it: 9.995 becomes 10.00.
    QTest::newRow("carry into whole") << "9.995" << 2 << "10.00";
    QTest::newRow("negative carry") << "-9.9951" << 2 << "-10.00";
    // A negative amount that rounds to zero prints without a minus sign, both for ties and for
    // values below half.
    QTest::newRow("tiny negative is not -0") << "-0.0001" << 2 << "0.00";
    QTest::newRow("negative tie to zero") << "-0.005" << 2 << "0.00";
    QTest::newRow("negative to zero decimals") << "-0.4" << 0 << "0";
    QTest::newRow("negative just above tie") << "-0.0051" << 2 << "-0.01";
    QTest::newRow("largest two") << "922337203685477.5807" << 2 << "922337203685477.58";
    // At zero decimals the extremes round to 922337203685478, a whole number whose unit count
    // would not fit in qint64, and the text must still be produced.
    QTest::newRow("largest zero") << "922337203685477.5807" << 0 << "922337203685478";
    QTest::newRow("smallest zero") << "-922337203685477.5808" << 0 << "-922337203685478";
}

void TestMoney::toFixed()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);

    const std::optional<Money> money = Money::parse(value);
    QVERIFY(money);
    QCOMPARE(money->toFixed(decimals), text);
}

void TestMoney::fromInt_data()
{
    QTest::addColumn<qint64>("whole");
    QTest::addColumn<bool>("overflows");

    QTest::newRow("zero") << qint64(0) << false;
    QTest::newRow("positive") << qint64(12) << false;
    QTest::newRow("negative") << qint64(-3) << false;
    // Integer division truncates toward zero, so MaxUnits / Scale is the largest whole number that
    // still fits after scaling, and one more overflows; the same holds on the negative side.
    QTest::newRow("largest") << MaxUnits / Money::Scale << false;
    QTest::newRow("smallest") << MinUnits / Money::Scale << false;
    QTest::newRow("past largest") << MaxUnits / Money::Scale + 1 << true;
    QTest::newRow("past smallest") << MinUnits / Money::Scale - 1 << true;
    QTest::newRow("int64 max") << MaxUnits << true;
    QTest::newRow("int64 min") << MinUnits << true;
}

void TestMoney::fromInt()
{
    QFETCH(qint64, whole);
    QFETCH(bool, overflows);

    if (overflows) {
        // QVERIFY_THROWS_EXCEPTION passes only if exactly a MoneyOverflow is thrown.
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromInt(whole));
    } else {
        const Money money = Money::fromInt(whole);
        // A whole number that fits is stored as whole times Scale and prints without a point.
        QCOMPARE(money.units(), whole * Money::Scale);
        QCOMPARE(money.toString(), QString::number(whole));
    }
}

void TestMoney::fromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("units");

    const double infinity = std::numeric_limits<double>::infinity();

    QTest::newRow("12.5") << 12.5 << true << qint64(125000);
    // The expected units follow the decimal text a double prints as, not its exact binary value.
    // So 0.1 gives exactly 1000 units, and 0.1 + 0.2, which is slightly above 0.3 in binary, gives
    // 3000.
    QTest::newRow("0.1") << 0.1 << true << qint64(1000);
    QTest::newRow("0.1234") << 0.1234 << true << qint64(1234);
    QTest::newRow("1234567.8901") << 1234567.8901 << true << qint64(12345678901);
    QTest::newRow("-3") << -3.0 << true << qint64(-30000);
    QTest::newRow("negative zero") << -0.0 << true << qint64(0);
    // The binary value of 2.675 lies below 2.675; the stored amount is still 2.675.
    QTest::newRow("2.675") << 2.675 << true << qint64(26750);
    QTest::newRow("sum noise") << 0.1 + 0.2 << true << qint64(3000);
    // The binary 0.00015 is slightly below the tie; its shortest text is the tie itself.
    QTest::newRow("shortest text tie up") << 0.00015 << true << qint64(2);
    QTest::newRow("shortest text tie down") << 0.00005 << true << qint64(0);
    // 1.00005 ties at the fifth decimal and goes to the even 10000 units, which is exactly 1.
    QTest::newRow("tie after whole part") << 1.00005 << true << qint64(10000);
    // Values below half a unit, down to the smallest denormal, become zero rather than being
    // rejected.
    QTest::newRow("below one unit") << 1e-7 << true << qint64(0);
    QTest::newRow("denormal") << 5e-324 << true << qint64(0);
    // 922337203685477.5 sits just below the largest amount and converts exactly. 1e15 lies beyond
    // the largest amount of about 9.22e14, so that row is rejected.
    QTest::newRow("near largest") << 922337203685477.5 << true << qint64(9223372036854775000);
    QTest::newRow("past largest") << 1e15 << false << qint64(0);
    QTest::newRow("huge") << 1e300 << false << qint64(0);
    QTest::newRow("huge negative") << -1e20 << false << qint64(0);
    // NaN and both infinities are rejected like out-of-range values.
    QTest::newRow("nan") << std::nan("") << false << qint64(0);
    QTest::newRow("infinity") << infinity << false << qint64(0);
    QTest::newRow("negative infinity") << -infinity << false << qint64(0);
}

void TestMoney::fromDouble()
{
    QFETCH(double, value);
    QFETCH(bool, valid);
    QFETCH(qint64, units);

    const std::optional<Money> money = Money::fromDouble(value);
    QCOMPARE(money.has_value(), valid);
    if (valid)
        QCOMPARE(*money, Money::fromUnits(units));
}

void TestMoney::doubleRoundTrip_data()
{
    QTest::addColumn<qint64>("units");

    QTest::newRow("zero") << qint64(0);
    QTest::newRow("smallest unit") << qint64(1);
    QTest::newRow("negative smallest unit") << qint64(-1);
    QTest::newRow("0.1") << qint64(1000);
    QTest::newRow("typical") << qint64(12345678901);
    // These rows keep within 15 significant digits, which a double carries through to its shortest
    // text unchanged.
    QTest::newRow("large") << qint64(999999999999999);
    QTest::newRow("large negative") << qint64(-987654321098765);
}

void TestMoney::doubleRoundTrip()
{
    QFETCH(qint64, units);

    // Amounts written to a floating-point column must come back as the same amount.
    const Money money = Money::fromUnits(units);
    const std::optional<Money> reread = Money::fromDouble(money.toDouble());
    QVERIFY(reread);
    QCOMPARE(*reread, money);
    QCOMPARE(money.toDouble(), money.toString().toDouble());
}

void TestMoney::addition_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<bool>("overflows");
    QTest::addColumn<qint64>("sum");

    QTest::newRow("small") << qint64(10000) << qint64(2500) << false << qint64(12500);
    QTest::newRow("opposite signs") << qint64(-5) << qint64(5) << false << qint64(0);
    QTest::newRow("largest plus zero") << MaxUnits << qint64(0) << false << MaxUnits;
    // The range is one unit wider below zero, so the smallest plus the largest is -1.
    QTest::newRow("smallest plus largest") << MinUnits << MaxUnits << false << qint64(-1);
    QTest::newRow("reach largest") << MaxUnits - 1 << qint64(1) << false << MaxUnits;
    QTest::newRow("reach smallest") << MinUnits + 1 << qint64(-1) << false << MinUnits;
    // Going one unit past either bound throws instead of wrapping.
    QTest::newRow("past largest") << MaxUnits << qint64(1) << true << qint64(0);
    QTest::newRow("past smallest") << MinUnits << qint64(-1) << true << qint64(0);
    QTest::newRow("largest twice") << MaxUnits << MaxUnits << true << qint64(0);
    QTest::newRow("smallest twice") << MinUnits << MinUnits << true << qint64(0);
}

void TestMoney::addition()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(bool, overflows);
    QFETCH(qint64, sum);

    const Money left = Money::fromUnits(a);
    const Money right = Money::fromUnits(b);
    if (overflows) {
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, left + right);
        // Both operand orders are checked, so the overflow test holds whichever side is the large
        // one.
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, right + left);
        Money accumulated = left;
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, accumulated += right);
        QCOMPARE(accumulated, left); // a failed += leaves the total untouched
    } else {
        QCOMPARE(left + right, Money::fromUnits(sum));
        QCOMPARE(right + left, Money::fromUnits(sum));
        Money accumulated = left;
        accumulated += right;
        QCOMPARE(accumulated, Money::fromUnits(sum));
    }
}

void TestMoney::subtraction_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<bool>("overflows");
    QTest::addColumn<qint64>("difference");

    QTest::newRow("small") << qint64(1200000) << qint64(1000000) << false << qint64(200000);
    QTest::newRow("below zero") << qint64(1) << qint64(3) << false << qint64(-2);
    QTest::newRow("largest minus itself") << MaxUnits << MaxUnits << false << qint64(0);
    QTest::newRow("smallest minus itself") << MinUnits << MinUnits << false << qint64(0);
    // -1 minus MaxUnits lands exactly on MinUnits, while -2 minus MaxUnits is one unit below it
    // and throws.
    QTest::newRow("reach smallest") << qint64(-1) << MaxUnits << false << MinUnits;
    QTest::newRow("largest minus smallest") << MaxUnits << MinUnits << true << qint64(0);
    // Zero minus MinUnits would be +922337203685477.5808, one unit past the largest, so it
    // overflows.
    QTest::newRow("zero minus smallest") << qint64(0) << MinUnits << true << qint64(0);
    QTest::newRow("past smallest") << qint64(-2) << MaxUnits << true << qint64(0);
    QTest::newRow("smallest minus one") << MinUnits << qint64(1) << true << qint64(0);
    QTest::newRow("largest minus negative") << MaxUnits << qint64(-1) << true << qint64(0);
}

void TestMoney::subtraction()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(bool, overflows);
    QFETCH(qint64, difference);

    const Money left = Money::fromUnits(a);
    const Money right = Money::fromUnits(b);
    Money remaining = left;
    if (overflows) {
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, left - right);
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, remaining -= right);
        // A -= that throws must leave the amount unchanged, checked against the copy taken before.
        QCOMPARE(remaining, left);
    } else {
        QCOMPARE(left - right, Money::fromUnits(difference));
        remaining -= right;
        QCOMPARE(remaining, Money::fromUnits(difference));
    }
}

void TestMoney::negation()
{
    QCOMPARE(-Money::fromUnits(125000), Money::fromUnits(-125000));
    // Negating the largest gives MinUnits + 1, while MinUnits has no positive counterpart and
    // throws.
    QCOMPARE(-Money::fromUnits(MaxUnits), Money::fromUnits(MinUnits + 1));
    // A default-constructed Money is zero, and its negation prints as plain 0.
    QCOMPARE((-Money()).toString(), QStringLiteral("0"));
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, -Money::fromUnits(MinUnits));
}

void TestMoney::product_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("product"); // empty: overflow

    // A product of two amounts multiplies their unit counts and divides by 10000, rounding half to
    // even. For 20 × 0.52, 200000 × 5200 / 10000 gives 104000 units, which is 10.4.
    QTest::newRow("simple") << "20"
                            << "0.52"
                            << "10.4";
    QTest::newRow("by zero") << "922337203685477.5807"
                             << "0"
                             << "0";

    // 1 × 5000 / 10000 is 0.5 units, a tie that goes to the even 0. Likewise 1.5 units goes to 2,
    // 2.5 units stays at 2, and 3.5 units goes to 4.
    QTest::newRow("tie to even 0") << "0.0001"
                                   << "0.5"
                                   << "0";
    QTest::newRow("tie to even 2") << "0.0003"
                                   << "0.5"
                                   << "0.0002";
    QTest::newRow("tie stays at 2") << "0.0005"
                                    << "0.5"
                                    << "0.0002";
    QTest::newRow("tie to even 4") << "0.0007"
                                   << "0.5"
                                   << "0.0004";
    QTest::newRow("below half") << "0.0001"
                                << "0.4"
                                << "0";
    QTest::newRow("above half") << "0.0001"
                                << "0.6"
                                << "0.0001";
    // A negative product rounds its magnitude the same way, so -0.5 units goes to 0 and -1.5 goes
    // to -2.
    QTest::newRow("negative tie to 0") << "0.0001"
                                       << "-0.5"
                                       << "0";
    QTest::newRow("negative tie") << "-0.0003"
                                  << "0.5"
                                  << "-0.0002";
    QTest::newRow("two negatives tie") << "-0.0003"
                                       << "-0.5"
                                       << "0.0002";
    // -12355 × 1 / 10000 is -1.2355 units, which rounds to -1 unit.
    QTest::newRow("negative above half") << "-1.2355"
                                         << "0.0001"
                                         << "-0.0001";
    QTest::newRow("two negatives") << "-2.5"
                                   << "-4"
                                   << "10";

    // Ten to the nineteenth units and more: the intermediate exceeds 64 bits.
    QTest::newRow("large whole") << "900000000"
                                 << "1000"
                                 << "900000000000";
    QTest::newRow("fractional") << "12345678.9012"
                                << "3.3333"
                                << "41151851.4814";
    QTest::newRow("large fractional") << "12345678.9012"
                                      << "33333.3333"
                                      << "411522629628.4774";
    QTest::newRow("large negative") << "98765432.1987"
                                    << "-54321.6789"
                                    << "-5365104094317.5024";
    QTest::newRow("large two negatives") << "-98765432.1987"
                                         << "-54321.6789"
                                         << "5365104094317.5024";
    // 999999.9999 squared is 999999999800.00000001, and the digits past the fourth decimal are far
    // below half a unit.
    QTest::newRow("squares") << "999999.9999"
                             << "999999.9999"
                             << "999999999800";
    QTest::newRow("largest by one") << "922337203685477.5807"
                                    << "1"
                                    << "922337203685477.5807";
    QTest::newRow("smallest by one") << "-922337203685477.5808"
                                     << "1"
                                     << "-922337203685477.5808";
    QTest::newRow("largest by minus one") << "922337203685477.5807"
                                          << "-1"
                                          << "-922337203685477.5807";
    // Half of MaxUnits is ...7903.5 units, a tie that goes to the even ...7904. For ...5805, half
    // is ...7902.5, which goes to ...7902.
    QTest::newRow("large tie up") << "922337203685477.5807"
                                  << "0.5"
                                  << "461168601842738.7904";
    QTest::newRow("large tie down") << "922337203685477.5805"
                                    << "0.5"
                                    << "461168601842738.7902";
    // Half of MinUnits is exact, so no rounding is involved.
    QTest::newRow("smallest halved") << "-922337203685477.5808"
                                     << "0.5"
                                     << "-461168601842738.7904";
    // Times -2 this lands exactly on MinUnits; the same amount times +2 is one unit past the
    // largest.
    QTest::newRow("reach smallest") << "461168601842738.7904"
                                    << "-2"
                                    << "-922337203685477.5808";
    // 922337203685477.58075 before rounding: only the negative side has room for the tie.
    QTest::newRow("tie fits when negative") << "-614891469123651.7205"
                                            << "1.5"
                                            << "-922337203685477.5808";

    QTest::newRow("past largest") << "461168601842738.7904"
                                  << "2"
                                  << "";
    // This is the positive twin of the row above, and its tie rounds to one unit past the largest.
    QTest::newRow("tie rounds past largest") << "614891469123651.7205"
                                             << "1.5"
                                             << "";
    // Quotient 2^64 - 1 with a tie: rounding must not wrap the 64-bit result to zero.
    QTest::newRow("tie rounds past 64 bits") << "126960.5"
                                             << "14529514355.8111"
                                             << "";
    // MinUnits times -1 has no positive counterpart.
    QTest::newRow("smallest by minus one") << "-922337203685477.5808"
                                           << "-1"
                                           << "";
    QTest::newRow("largest grown") << "922337203685477.5807"
                                   << "1.0001"
                                   << "";
    // 10^9 × 10^9 is 10^18 whole, far beyond the range, and 2^32 squared is 2^64 whole.
    QTest::newRow("billions") << "1000000000"
                              << "1000000000"
                              << "";
    QTest::newRow("two to the 32") << "4294967296"
                                   << "4294967296"
                                   << "";
    QTest::newRow("largest squared") << "922337203685477.5807"
                                     << "922337203685477.5807"
                                     << "";
    QTest::newRow("smallest squared") << "-922337203685477.5808"
                                      << "-922337203685477.5808"
                                      << "";
}

void TestMoney::product()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, product);

    const std::optional<Money> left = Money::parse(a);
    const std::optional<Money> right = Money::parse(b);
    QVERIFY(left && right);
    if (product.isEmpty()) {
        // Both operand orders must throw, so overflow detection does not depend on which factor is
        // larger.
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, *left * *right);
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, *right * *left);
    } else {
        const std::optional<Money> expected = Money::parse(product);
        QVERIFY(expected);
        QCOMPARE(*left * *right, *expected);
        QCOMPARE(*right * *left, *expected);
    }
}

void TestMoney::productByInteger_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("factor");
    QTest::addColumn<QString>("product"); // empty: overflow

    // A plain integer factor scales the units with no division or rounding: 5200 × 3 = 15600
    // units, which is 1.56.
    QTest::newRow("simple") << "0.52" << qint64(3) << "1.56";
    QTest::newRow("negatives") << "-2.5" << qint64(-4) << "10";
    QTest::newRow("by zero") << "-922337203685477.5808" << qint64(0) << "0";
    QTest::newRow("large") << "900000000" << qint64(1000) << "900000000000";
    QTest::newRow("largest by minus one")
        << "922337203685477.5807" << qint64(-1) << "-922337203685477.5807";
    QTest::newRow("reach smallest")
        << "461168601842738.7904" << qint64(-2) << "-922337203685477.5808";
    QTest::newRow("past largest") << "461168601842738.7904" << qint64(2) << "";
    QTest::newRow("smallest by minus one") << "-922337203685477.5808" << qint64(-1) << "";
    // 0.0002 times MaxUnits is twice MaxUnits in units, so even a tiny amount overflows with a
    // large enough factor.
    QTest::newRow("huge factor") << "0.0002" << MaxUnits << "";
}

void TestMoney::productByInteger()
{
    QFETCH(QString, value);
    QFETCH(qint64, factor);
    QFETCH(QString, product);

    const std::optional<Money> money = Money::parse(value);
    QVERIFY(money);
    if (product.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, *money * factor);
    } else {
        const std::optional<Money> expected = Money::parse(product);
        QVERIFY(expected);
        QCOMPARE(*money * factor, *expected);
    }
}

void TestMoney::chainedArithmetic()
{
    // A discount of 48% on the difference of two prices.
    const Money result = (Money::fromInt(120) - Money::fromInt(100)) * Money::fromUnits(5200);
    // (120 - 100) × 0.52 gives 200000 × 5200 / 10000 = 104000 units. toString drops the trailing
    // zero, and toFixed(2) pads it back.
    QCOMPARE(result.toString(), QStringLiteral("10.4"));
    QCOMPARE(result.toFixed(2), QStringLiteral("10.40"));
}

void TestMoney::overflowMessage()
{
    try {
        (void)(Money::fromUnits(MaxUnits) + Money::fromUnits(1));
        // Reached only if the addition past the largest does not throw.
        QFAIL("no exception thrown");
    } catch (const MoneyOverflow &error) {
        // what() is decoded as UTF-8, so the exception must carry exactly this text encoded as
        // UTF-8.
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral(u"金额超出范围"));
    }
}

void TestMoney::variantRoundTrip()
{
    // Item models carry amounts inside QVariant.
    const Money money = Money::fromUnits(-123456);
    const QVariant variant = QVariant::fromValue(money);
    QCOMPARE(variant.value<Money>(), money);
    // Equal amounts in two variants compare equal and opposite-sign amounts do not, so QVariant
    // equality goes by the stored amount, not just the type.
    QCOMPARE(variant, QVariant::fromValue(Money::fromUnits(-123456)));
    QVERIFY(variant != QVariant::fromValue(Money::fromUnits(123456)));
}

// Runs every private slot without creating an application object.
QTEST_APPLESS_MAIN(TestMoney)

#include "tst_money.moc"
