#pragma once

#include <QValidator>

class QLineEdit;

// Count boxes take the digits 0-9 only. As a validator it sees every way text arrives from the
// operator (keys, paste, drag and drop, input methods): an edit that would bring in anything
// else is refused whole, so the box never holds a non-digit. Backspace and Delete still work.
// Text the program sets itself is not checked. Amount boxes also take the decimal point; whether
// the text then reads as a number is the rule's check when the amount is used.
class DigitsOnly : public QValidator
{
public:
    explicit DigitsOnly(QObject *parent = nullptr, bool point = false);

    State validate(QString &input, int &pos) const override;

    // Installs a filter owned by the edit.
    static void install(QLineEdit *edit);
    // Digits and any number of points (a refund's amount box); the refund checks the number.
    static void installDigitsAndPoint(QLineEdit *edit);
    // Money boxes: digits with at most one point and four decimals, as the currency holds them
    // (a digits-only box would turn a typed 800.5 into 8005).
    static void installAmount(QLineEdit *edit);

private:
    bool m_point;
};
