/*
 * Table-driven checks of the Fees helpers, which take the text of input boxes and return text.
 * meterCharge and total return std::optional, which is empty where the text cannot be used, so the
 * caller keeps the box as it is. zeroIfBlank turns blank text into 0. periodStart, months and
 * periodEnd together turn a paid-until date and a typed month count into the next period.
 */
#include "Fees.h"

#include <QTest>

class TestFees : public QObject
{
    Q_OBJECT

private slots:
    void meterCharge_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("charge"); // "<keep>": the box keeps its text
        // The charge is (current - previous) * price, written without trailing zeros: 20 * 0.52
        // gives 10.4, and a falling reading gives a negative charge rather than none.
        QTest::newRow("120 over 100 at 0.52") << "120"
                                              << "100"
                                              << "0.52"
                                              << "10.4";
        QTest::newRow("lower reading") << "90"
                                       << "100"
                                       << "0.52"
                                       << "-5.2";
        QTest::newRow("same reading") << "100"
                                      << "100"
                                      << "0.52"
                                      << "0";
        // Blanks around a number are ignored: 120 - 100 = 20 at a price of 1 gives 20.
        QTest::newRow("blanks around") << " 120 "
                                       << "100"
                                       << " 1 "
                                       << "20";
        QTest::newRow("whole price") << "135"
                                     << "100"
                                     << "4"
                                     << "140";
        // The charge is rounded to four decimals with ties to even: 0.5 * 0.0001 = 0.00005 rounds
        // down to 0, while 1.5 * 0.0001 = 0.00015 rounds up to 0.0002.
        QTest::newRow("half to even down") << "0.5"
                                           << "0"
                                           << "0.0001"
                                           << "0";
        QTest::newRow("half to even up") << "1.5"
                                         << "0"
                                         << "0.0001"
                                         << "0.0002";
        QTest::newRow("four decimals") << "7"
                                       << "0"
                                       << "0.1234"
                                       << "0.8638";
        QTest::newRow("empty current") << ""
                                       << "100"
                                       << "0.52"
                                       << "<keep>";
        QTest::newRow("letters") << "12a"
                                 << "100"
                                 << "0.52"
                                 << "<keep>";
        QTest::newRow("empty price") << "120"
                                     << "100"
                                     << ""
                                     << "<keep>";
        // 9e14 * 9e14 = 8.1e29 is beyond what an amount can hold, so the result is empty instead
        // of a wrapped value.
        QTest::newRow("beyond any amount") << "900000000000000"
                                           << "0"
                                           << "900000000000000"
                                           << "<keep>";
    }
    void meterCharge()
    {
        QFETCH(QString, current);
        QFETCH(QString, previous);
        QFETCH(QString, price);
        QFETCH(QString, charge);
        const auto got = Fees::meterCharge(current, previous, price);
        // value_or maps an empty result onto the <keep> marker, so valid and refused inputs share
        // one column.
        QCOMPARE(got.value_or(QStringLiteral("<keep>")), charge);
    }

    void total_data()
    {
        QTest::addColumn<QStringList>("boxes"); // 水费 电费 其他费 房租 供暖费 卫生费 停车费 网费
        QTest::addColumn<QString>("total");
        QTest::newRow("rent and power")
            << QStringList{"0", "10.4", "0", "800", "0", "0", "0", "0"} << "810.4";
        QTest::newRow("all eight")
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8.25"} << "36.25";
        // The eight boxes are simply added, and a negative meter charge lowers the total: 100 -
        // 5.2 = 94.8.
        QTest::newRow("negative charge")
            << QStringList{"0", "-5.2", "0", "100", "0", "0", "0", "0"} << "94.8";
        // 0.1 + 0.2 gives exactly 0.3, so the sum is done in decimal, not in binary floating
        // point.
        QTest::newRow("exact decimals")
            << QStringList{"0.1", "0.2", "0", "0", "0", "0", "0", "0"} << "0.3";
        // total does not read an empty box as zero; it refuses the whole sum, just as it does for
        // letters in a box.
        QTest::newRow("emptied rent")
            << QStringList{"0", "0", "0", "", "0", "0", "0", "0"} << "<keep>";
        QTest::newRow("letters in 卫生费")
            << QStringList{"0", "0", "0", "800", "0", "x", "0", "0"} << "<keep>";
        QTest::newRow("all zero") << QStringList{"0", "0", "0", "0", "0", "0", "0", "0"} << "0";
    }
    void total()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, total);
        QCOMPARE(Fees::total(boxes).value_or(QStringLiteral("<keep>")), total);
    }

    void zeroIfBlank_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty") << ""
                               << "0";
        QTest::newRow("blanks") << "  "
                                << "0";
        QTest::newRow("amount") << "12.5"
                                << "12.5";
        // Only empty or all-blank text becomes 0; anything else, number or not, comes back
        // unchanged.
        QTest::newRow("letters stay") << "ab"
                                      << "ab";
    }
    void zeroIfBlank()
    {
        QFETCH(QString, text);
        QFETCH(QString, after);
        QCOMPARE(Fees::zeroIfBlank(text), after);
    }

    void period_data()
    {
        QTest::addColumn<QDate>("paidUntil");
        QTest::addColumn<QString>("typedMonths");
        QTest::addColumn<QString>("monthsText");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // The start is the day after paidUntil, and the end is the start moved on by the months,
        // less one day. From 2024-01-31, one month clamps to 2024-02-29, so the end is 2024-02-28.
        QTest::newRow("end of January + 1 month")
            << QDate(2024, 1, 30) << "1"
            << "1" << QDate(2024, 1, 31) << QDate(2024, 2, 28);
        QTest::newRow("next period after it") << QDate(2024, 2, 28) << "1"
                                              << "1" << QDate(2024, 2, 29) << QDate(2024, 3, 28);
        QTest::newRow("year carried") << QDate(2024, 10, 31) << "3"
                                      << "3" << QDate(2024, 11, 1) << QDate(2025, 1, 31);
        QTest::newRow("leading zero") << QDate(2024, 4, 30) << "03"
                                      << "3" << QDate(2024, 5, 1) << QDate(2024, 7, 31);
        // With 0 months the end falls on the day before the start, giving an empty period rather
        // than an error.
        QTest::newRow("0 months: day before start")
            << QDate(2024, 3, 9) << "0"
            << "0" << QDate(2024, 3, 10) << QDate(2024, 3, 9);
        // An empty count, or one too big to read, becomes one month, and Months.text reports the 1
        // that is used.
        QTest::newRow("empty: one month") << QDate(2024, 3, 9) << ""
                                          << "1" << QDate(2024, 3, 10) << QDate(2024, 4, 9);
        QTest::newRow("too big: one month") << QDate(2024, 3, 9) << "99999999999"
                                            << "1" << QDate(2024, 3, 10) << QDate(2024, 4, 9);
        // From 2024-02-29, twelve months land on 2025-02-28 because 2025 has no 29 February, so
        // the end is 2025-02-27.
        QTest::newRow("twelve over a leap day") << QDate(2024, 2, 28) << "12"
                                                << "12" << QDate(2024, 2, 29) << QDate(2025, 2, 27);
    }
    void period()
    {
        QFETCH(QDate, paidUntil);
        QFETCH(QString, typedMonths);
        QFETCH(QString, monthsText);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const QDate start = Fees::periodStart(paidUntil);
        QCOMPARE(start, from);
        const Fees::Months m = Fees::months(typedMonths);
        QCOMPARE(m.text, monthsText);
        QCOMPARE(Fees::periodEnd(start, m.months), to);
    }
};

QTEST_GUILESS_MAIN(TestFees)
#include "tst_fees.moc"
