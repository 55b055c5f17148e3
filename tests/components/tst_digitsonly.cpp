/*
 * Checks the three key filters that DigitsOnly installs on a QLineEdit: install (digits only),
 * installDigitsAndPoint (digits and points) and installAmount (digits, one point, four decimals).
 * Each test builds a fresh edit, installs a filter, drives it with typed keys, raw key events,
 * deletion keys, a paste or a selection replacement, then compares the text. The typing table runs
 * one key sequence through all three filters, so each row shows how they differ on the same input.
 */
#include "DigitsOnly.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>

class TestDigitsOnly : public QObject
{
    Q_OBJECT

private slots:
    // Typed keys: digits go in, everything else is dropped where it was typed.
    void typing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The digits-and-point filter keeps every point it is given, so "1.2.3." stays whole;
        // whether that reads as a number is left to later code.
        QTest::addColumn<QString>("pointShown"); // a refund's amount box also takes points
        // Traced on "1.2.3.": the first point is kept, and the later points are dropped as they
        // are typed, giving "1.23"; a fifth decimal is also dropped.
        QTest::addColumn<QString>("moneyShown"); // a money box: one point, four decimals
        QTest::newRow("digits") << "0123456789"
                                << "0123456789"
                                << "0123456789"
                                << "0123456789";
        QTest::newRow("letters between") << "1a2B3"
                                         << "123"
                                         << "123"
                                         << "123";
        // Minus, plus, blanks and the comma are dropped by all three filters; the point survives
        // only where points are allowed, giving "12.34".
        QTest::newRow("signs and blanks") << "-1 +2.3,4"
                                          << "1234"
                                          << "12.34"
                                          << "12.34";
        QTest::newRow("only others") << "abc !"
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("leading zeros kept") << "007"
                                            << "007"
                                            << "007"
                                            << "007";
        // Whether the text reads as a number is checked where the amount is used.
        QTest::newRow("points") << "1.2.3."
                                << "123"
                                << "1.2.3."
                                << "1.23";
        // The plain filter drops the point and keeps all eight digits; the money filter stops
        // after four decimals, so "800.12345" shows as "800.1234".
        QTest::newRow("fifth decimal") << "800.12345"
                                       << "80012345"
                                       << "800.12345"
                                       << "800.1234";
        QTest::newRow("rent with half") << "800.5"
                                        << "8005"
                                        << "800.5"
                                        << "800.5";
    }
    // Each filter gets its own empty edit, so no filter's result depends on text left by another.
    void typing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, pointShown);
        QFETCH(QString, moneyShown);
        QLineEdit edit;
        DigitsOnly::install(&edit);
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text(), shown);
        QLineEdit points;
        DigitsOnly::installDigitsAndPoint(&points);
        QTest::keyClicks(&points, typed);
        QCOMPARE(points.text(), pointShown);
        QLineEdit money;
        DigitsOnly::installAmount(&money);
        QTest::keyClicks(&money, typed);
        QCOMPARE(money.text(), moneyShown);
    }

    // Characters that are not keys on a Latin keyboard: full-width and other scripts' digits.
    void otherDigits()
    {
        QLineEdit edit;
        DigitsOnly::install(&edit);
        for (const QString &text :
             {QStringLiteral("１"), QStringLiteral("٣"), QStringLiteral("三")}) {
            // A raw event with Key_unknown carries the character as text alone; these are
            // full-width, Arabic-Indic and CJK digit characters, and the plain filter admits none
            // of them.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QCoreApplication::sendEvent(&edit, &press);
        }
        QCOMPARE(edit.text(), QString());
    }

    void backspaceAndDelete()
    {
        QLineEdit edit;
        DigitsOnly::install(&edit);
        QTest::keyClicks(&edit, QStringLiteral("1234"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("123"));
        // Home moves the cursor before "1", so Delete removes that character and "123" becomes
        // "23".
        QTest::keyClick(&edit, Qt::Key_Home);
        QTest::keyClick(&edit, Qt::Key_Delete);
        QCOMPARE(edit.text(), QStringLiteral("23"));
        QTest::keyClick(&edit, Qt::Key_End);
        // Two backspaces from the end empty "23"; deleting must work even when nothing is left to
        // check.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QString());
    }

    // Pasted text with a non-digit in it does not go in at all; all-digit text does.
    void paste_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("shown");
        // The cursor sits between "1" and "2", so an accepted "45" lands in the middle to give
        // "1452"; each rejected clip leaves "12" as it was.
        QTest::newRow("digits") << "45"
                                << "1452";
        QTest::newRow("with letter") << "4a5"
                                     << "12";
        QTest::newRow("negative") << "-5"
                                  << "12";
        QTest::newRow("blank around") << " 45"
                                      << "12";
        QTest::newRow("line break") << "4\n5"
                                    << "12";
    }
    void paste()
    {
        QFETCH(QString, clip);
        QFETCH(QString, shown);
        QLineEdit edit;
        DigitsOnly::install(&edit);
        QTest::keyClicks(&edit, QStringLiteral("12"));
        edit.setCursorPosition(1);
        QGuiApplication::clipboard()->setText(clip);
        // The clipboard is read back because some test platforms drop the text; without this check
        // a rejected paste and a missing clipboard would look the same.
        if (QGuiApplication::clipboard()->text() != clip)
            QSKIP("this platform has no clipboard");
        edit.paste();
        QCOMPARE(edit.text(), shown);
    }

    // Replacing a selection with a non-digit leaves the selection's text in place.
    void selectionNotLost()
    {
        QLineEdit edit;
        DigitsOnly::install(&edit);
        QTest::keyClicks(&edit, QStringLiteral("30"));
        // With everything selected, a rejected "x" must not delete the selection, so "30" stays;
        // an accepted "7" replaces it.
        edit.selectAll();
        QTest::keyClicks(&edit, QStringLiteral("x"));
        QCOMPARE(edit.text(), QStringLiteral("30"));
        QTest::keyClicks(&edit, QStringLiteral("7"));
        QCOMPARE(edit.text(), QStringLiteral("7"));
    }
};

// Widgets and the clipboard need an application object, which QTEST_MAIN creates before it runs
// the slots.
QTEST_MAIN(TestDigitsOnly)
#include "tst_digitsonly.moc"
