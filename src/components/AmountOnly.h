#pragma once

#include <QValidator>

class QLineEdit;

// Boxes for an amount of money take digits with at most one decimal point and four decimals,
// as the currency holds them, and at most wholeDigits before the point when that is not 0 (a
// larger amount is then refused by the window's own check). Like DigitsOnly it sees
// every way text arrives from the operator and refuses an edit that would break the form;
// text the program sets itself is not checked.
class AmountOnly : public QValidator
{
public:
    explicit AmountOnly(int wholeDigits = 0, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // Installs a filter owned by the edit.
    static void install(QLineEdit *edit, int wholeDigits = 0);

private:
    int m_wholeDigits;
};
