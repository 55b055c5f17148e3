/*
 * Checks the date helpers with Qt Test. It covers month arithmetic that clamps the day to the end
 * of a shorter month, fixed-width text for dates and date-times, day arithmetic, and strict
 * parsing of yyyy-MM-dd text. Each *_data slot builds a table that the slot of the same name reads
 * one row at a time through QFETCH.
 */
#include "Dates.h"

#include <QTest>

class TestDates : public QObject
{
    Q_OBJECT
private slots:
    void addMonths_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("keeps the day") << QDate(2024, 1, 15) << 1 << QDate(2024, 2, 15);
        // A day past the target month's end falls back to that month's last day. 31 January plus
        // one month gives 29 February in leap 2024, but 28 February in 2023.
        QTest::newRow("clamps to leap day") << QDate(2024, 1, 31) << 1 << QDate(2024, 2, 29);
        QTest::newRow("clamps to 28th") << QDate(2023, 1, 31) << 1 << QDate(2023, 2, 28);
        QTest::newRow("clamps to 30th") << QDate(2024, 3, 31) << 1 << QDate(2024, 4, 30);
        // Three months from 30 November crosses into the next year and still clamps, since
        // February 2025 has 28 days.
        QTest::newRow("over the year") << QDate(2024, 11, 30) << 3 << QDate(2025, 2, 28);
        // Twelve months from a leap day lands on 28 February, because the following year has no
        // 29th.
        QTest::newRow("a year from a leap day") << QDate(2024, 2, 29) << 12 << QDate(2025, 2, 28);
        // A negative count moves backwards with the same clamping: 31 March minus one month gives
        // 29 February.
        QTest::newRow("backwards") << QDate(2024, 3, 31) << -1 << QDate(2024, 2, 29);
    }
    void addMonths()
    {
        QFETCH(QDate, from);
        QFETCH(int, months);
        QFETCH(QDate, expected);
        QCOMPARE(Dates::addMonths(from, months), expected);
    }

    void text()
    {
        // Single-digit parts are zero-padded, and the 14:07:09 row shows that hours use the
        // 24-hour clock.
        QCOMPARE(Dates::dateText(QDate(2008, 3, 5)), QStringLiteral("2008-03-05"));
        QCOMPARE(Dates::dateTimeText(QDateTime(QDate(2008, 3, 5), QTime(9, 5, 3))),
                 QStringLiteral("2008-03-05 09:05:03"));
        QCOMPARE(Dates::dateTimeText(QDateTime(QDate(2008, 3, 5), QTime(14, 7, 9))),
                 QStringLiteral("2008-03-05 14:07:09"));
        // Adding days steps over the leap day into the next month: 28 February 2024 plus 2 is 1
        // March.
        QCOMPARE(Dates::addDays(QDate(2024, 2, 28), 2), QDate(2024, 3, 1));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("plain") << "2008-03-05" << QDate(2008, 3, 5);
        QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
        // Text in the right shape that names a day that does not exist yields no date, the same as
        // text whose shape is wrong.
        QTest::newRow("impossible") << "2024-02-30" << QDate();
        QTest::newRow("not leap") << "2023-02-29" << QDate();
        // Months and days must have two digits and be separated by dashes, and a trailing time
        // part also rejects the text.
        QTest::newRow("short parts") << "2024-2-5" << QDate();
        QTest::newRow("month 13") << "2024-13-01" << QDate();
        QTest::newRow("slashes") << "2024/02/05" << QDate();
        QTest::newRow("with time") << "2024-02-05 10:00:00" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const auto d = Dates::parseDate(text);
        // value_or maps a missing result to the invalid QDate, which is what the rejected rows
        // expect.
        QCOMPARE(d.value_or(QDate()), expected);
        // Appending a valid time must succeed exactly when the date part alone parses, so
        // parseDateTime applies the same date rules.
        const auto dt = Dates::parseDateTime(text + QStringLiteral(" 23:59:59"));
        QCOMPARE(dt.has_value(), expected.isValid());
        // Hour 24 is rejected on every row, even when the date is valid.
        QVERIFY(!Dates::parseDateTime(text + QStringLiteral(" 24:00:00")));
    }
};

// Runs every private slot without creating an application object.
QTEST_APPLESS_MAIN(TestDates)
#include "tst_dates.moc"
