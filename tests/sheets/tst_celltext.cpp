/*
 * Data-driven Qt tests for the CellText helpers that turn cell values into text and back: number
 * text, money as a double, date and time detection in number-format codes, date serials as text,
 * display width, and A1-style cell names in both directions. Each slot ending in _data fills a
 * table with addColumn and newRow. QTest then runs the slot of the same name once per row, and
 * that slot reads the row with QFETCH. The remaining slots loop over their own inputs instead.
 */
#include "CellText.h"
#include "Money.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using CellText::DateParts;

class TestCellText : public QObject
{
    Q_OBJECT

private slots:
    // Rows pin the number text rules: integral values print with no point, negative zero prints as
    // "0", 15-digit integers stay whole, 1e20 switches to exponent form, and NaN gives the error
    // text.
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1.0 << "1";
        QTest::newRow("half") << 12.5 << "12.5";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("money") << 1234567.8901 << "1234567.8901";
        QTest::newRow("negative") << -0.5 << "-0.5";
        QTest::newRow("negative zero") << -0.0 << "0";
        // As a double this sum is 0.30000000000000004, so expecting "0.3" requires the text to be
        // rounded short of 17 significant digits.
        QTest::newRow("float noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("large integer") << 123456789012.0 << "123456789012";
        QTest::newRow("15 digits") << 999999999999999.0 << "999999999999999";
        QTest::newRow("exponent") << 1e20 << "1e+20";
        QTest::newRow("nan") << std::nan("") << "#NUM!";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(CellText::numberText(value), text);
    }

    // The stored double is what the decimal text reads as, for every amount; the shortcut taken
    // below 2^53 units must never differ from it.
    void moneyNumberIsTheTextsDouble()
    {
        // Fixed cases sit at zero, at plus and minus one, just below, at and just above 2^53
        // (where doubles stop holding every integer), and at both qint64 limits.
        QList<qint64> units{0,
                            1,
                            -1,
                            1000,
                            125000,
                            12345678901,
                            99999999,
                            10000 * 3 + 3,
                            (qint64(1) << 53) - 1,
                            -(qint64(1) << 53) + 1,
                            qint64(1) << 53,
                            (qint64(1) << 53) + 1,
                            std::numeric_limits<qint64>::max(),
                            std::numeric_limits<qint64>::min()};
        // The seed is fixed, so the same 200000 amounts are drawn on every run and a failure can
        // be reproduced.
        QRandomGenerator random(20240229);
        for (int i = 0; i < 200000; ++i) {
            // bounded's upper bound is exclusive, so digits runs from 1 to 18; taking the value
            // modulo 10^digits spreads magnitudes over every length instead of clustering near the
            // top of the range.
            const int digits = int(random.bounded(1, 19));
            // 10^18 is exact as a double and fits in quint64, so the remainder stays below 10^18
            // and the cast to qint64 cannot overflow.
            qint64 u = qint64(random.generate64() % quint64(std::pow(10.0, digits)));
            units << (random.bounded(2) ? -u : u);
        }
        for (qint64 u : units) {
            const Money m = Money::fromUnits(u);
            // The reference is whatever double the amount's decimal text parses to; moneyNumber
            // must equal it exactly, since the comparison is !=.
            const double expected = m.toString().toDouble();
            // On a mismatch the message prints the produced double with 17 significant digits,
            // which is enough to tell neighbouring doubles apart.
            if (CellText::moneyNumber(m) != expected)
                QFAIL(qPrintable(QStringLiteral("%1 gives %2")
                                     .arg(m.toString())
                                     .arg(CellText::moneyNumber(m), 0, 'g', 17)));
        }
    }

    // Date and time letters count only when they are bare. Quoted text ("days"), backslash escapes
    // (\d), colour tags ([Red]) and locale prefixes ([$-804]) must not switch the flags on. "mm"
    // next to "ss" counts as minutes (time only), while "mmm" alone counts as a month (date only).
    void formats_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("time");
        QTest::newRow("iso date") << "yyyy-mm-dd" << true << false;
        QTest::newRow("escaped date") << "yyyy\\-mm\\-dd" << true << false;
        QTest::newRow("chinese date") << "yyyy\"年\"m\"月\"d\"日\"" << true << false;
        QTest::newRow("locale prefix") << "[$-804]yyyy/m/d" << true << false;
        QTest::newRow("date time") << "yyyy-mm-dd hh:mm:ss" << true << true;
        QTest::newRow("minutes") << "mm:ss" << false << true;
        QTest::newRow("elapsed hours") << "[h]:mm" << false << true;
        QTest::newRow("month alone") << "mmm" << true << false;
        QTest::newRow("general") << "General" << false << false;
        QTest::newRow("decimal") << "0.00" << false << false;
        QTest::newRow("colour") << "[Red]0.00;[Blue]-0.00" << false << false;
        QTest::newRow("quoted letters") << "0.0\" days\"" << false << false;
        QTest::newRow("escaped letter") << "0\\d" << false << false;
        QTest::newRow("padding") << "_(* #,##0_);_(* (#,##0)" << false << false;
        QTest::newRow("exponent") << "0.00E+00" << false << false;
        QTest::newRow("text") << "@" << false << false;
    }
    void formats()
    {
        QFETCH(QString, code);
        QFETCH(bool, date);
        QFETCH(bool, time);
        // classifyFormat gives a DateParts holding two independent flags, date and time.
        const DateParts parts = CellText::classifyFormat(code);
        QCOMPARE(parts.date, date);
        QCOMPARE(parts.time, time);
    }

    // Built-in format ids are checked in four groups: date only, time only, id 22 as both, and ids
    // for which any() must be false.
    void builtinFormats()
    {
        for (int id : {14, 15, 16, 17, 27, 31, 36, 50, 57, 58})
            QVERIFY2(CellText::builtinFormat(id).date && !CellText::builtinFormat(id).time,
                     qPrintable(QString::number(id)));
        for (int id : {18, 19, 20, 21, 32, 35, 45, 46, 47, 55, 56})
            QVERIFY2(!CellText::builtinFormat(id).date && CellText::builtinFormat(id).time,
                     qPrintable(QString::number(id)));
        QVERIFY(CellText::builtinFormat(22).date && CellText::builtinFormat(22).time);
        for (int id : {0, 1, 2, 9, 10, 11, 13, 23, 37, 44, 48, 49, 59, 164})
            QVERIFY2(!CellText::builtinFormat(id).any(), qPrintable(QString::number(id)));
    }

    // In the 1900 system, serials 59, 60 and 61 are checked together so that a shown day 60 does
    // not shift its neighbours. The 1904 rows check the other epoch, where serial 0 is already a
    // valid day.
    void serials_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<bool>("formatDate");
        QTest::addColumn<bool>("formatTime");
        QTest::addColumn<QString>("text"); // empty: no date
        QTest::newRow("first day") << 1.0 << false << true << false << "1900-01-01";
        QTest::newRow("before phantom day") << 59.0 << false << true << false << "1900-02-28";
        QTest::newRow("phantom day") << 60.0 << false << true << false << "1900-02-29";
        QTest::newRow("after phantom day") << 61.0 << false << true << false << "1900-03-01";
        QTest::newRow("leap day") << 45351.0 << false << true << false << "2024-02-29";
        // A fraction of .75 is 18 hours, so the time is appended even though the format asks for a
        // date only.
        QTest::newRow("with time") << 45351.75 << false << true << false << "2024-02-29 18:00:00";
        // With a date-time format the time is shown even at midnight, as 00:00:00.
        QTest::newRow("date-time format at midnight")
            << 45351.0 << false << true << true << "2024-02-29 00:00:00";
        // One second minus 1e-9 of a day is rounded to the nearest second, giving 00:00:01 rather
        // than 00:00:00.
        QTest::newRow("rounded to the second")
            << 45351.0 + 1.0 / 86400 - 1e-9 << false << true << false << "2024-02-29 00:00:01";
        // .99999999 of a day is about 86399.9991 seconds, which rounds up to 86400. The date
        // therefore rolls to the next day and the zero time is dropped.
        QTest::newRow("last second rounds up")
            << 45351.99999999 << false << true << false << "2024-03-01";
        // With no whole day, only the time is shown. Row 0.25 shows 06:00:00 even under a date
        // format.
        QTest::newRow("bare time") << 0.5 << false << false << true << "12:00:00";
        QTest::newRow("time in date format") << 0.25 << false << true << false << "06:00:00";
        QTest::newRow("1904 system") << 0.0 << true << true << false << "1904-01-01";
        QTest::newRow("1904 leap day") << 43889.0 << true << true << false << "2024-02-29";
        // 2958465 is the last serial with text; one more, or a negative serial, gives no value.
        QTest::newRow("last day") << 2958465.0 << false << true << false << "9999-12-31";
        QTest::newRow("past last day") << 2958466.0 << false << true << false << "";
        QTest::newRow("negative") << -1.0 << false << true << false << "";
    }
    void serials()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(bool, formatDate);
        QFETCH(bool, formatTime);
        QFETCH(QString, text);
        const auto got = CellText::serialText(serial, date1904, DateParts{formatDate, formatTime});
        // value_or turns "no value" into an empty string, which matches the empty text column.
        QCOMPARE(got.value_or(QString()), text);
    }

    // Ideographs, Hangul and full-width forms count 2 columns each, others 1; "A101房" is 4 + 2 =
    // 6. The Extension B ideograph is one code point stored as two UTF-16 units and still counts
    // 2, so width goes by code point.
    void widths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("ascii") << "abc" << 3;
        QTest::newRow("chinese") << "收费表" << 6;
        QTest::newRow("mixed") << "A101房" << 6;
        QTest::newRow("full-width digits") << "１２" << 4;
        QTest::newRow("full-width comma") << "，" << 2;
        QTest::newRow("hangul") << "한국" << 4;
        QTest::newRow("accented latin") << "café" << 4;
        QTest::newRow("extension B ideograph") << QString::fromUcs4(U"\U00020000") << 2;
        QTest::newRow("empty") << "" << 0;
    }
    void widths()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QCOMPARE(CellText::displayWidth(text), width);
    }

    // Columns use letters in bijective base 26: 27 is AA, and 52 is AZ because 1×26 + 26 = 52. The
    // last row identifies row 1048576 and column 16384 with XFD1048576.
    void cellNames_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("name");
        QTest::newRow("A1") << 1 << 1 << "A1";
        QTest::newRow("Z9") << 9 << 26 << "Z9";
        QTest::newRow("AA10") << 10 << 27 << "AA10";
        QTest::newRow("AZ2") << 2 << 52 << "AZ2";
        QTest::newRow("last") << 1048576 << 16384 << "XFD1048576";
    }
    void cellNames()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, name);
        QCOMPARE(CellText::cellName(row, column), name);
        int r = 0, c = 0;
        // The name is parsed in lower case, so parsing must ignore letter case and still give back
        // the same row and column.
        QVERIFY(CellText::parseCellName(name.toLower(), &r, &c));
        QCOMPARE(r, row);
        QCOMPARE(c, column);
    }

    // Rejected names: empty, letters or digits alone, row 0, a column past XFD, a row past
    // 1048576, trailing text, $ markers and a sign.
    void badCellNames()
    {
        int r = 0, c = 0;
        for (const char *name : {"", "A", "1", "A0", "XFE1", "A1048577", "A1B", "$A$1", "A-1"})
            QVERIFY2(!CellText::parseCellName(QString::fromLatin1(name), &r, &c), name);
    }
};

QTEST_GUILESS_MAIN(TestCellText)
#include "tst_celltext.moc"
