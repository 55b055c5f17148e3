#pragma once

#include <QValidator>

class QLineEdit;

// Count boxes take the digits 0-9 only. As a validator it sees every way text arrives from the
// operator (keys, paste, drag and drop, input methods): an edit that would bring in anything
// else is refused whole, so the box never holds a non-digit. Backspace and Delete still work.
// Text the program sets itself is not checked.
class DigitsOnly : public QValidator
{
public:
    explicit DigitsOnly(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // Installs a filter owned by the edit.
    static void install(QLineEdit *edit);
    // Amount boxes: digits with at most one point and four decimals, as the currency holds them.
    static void installAmount(QLineEdit *edit);
};
