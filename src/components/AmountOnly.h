#pragma once

class QLineEdit;

// Amount boxes take digits with at most one decimal point and four decimals, as the currency
// holds them (a digits-only filter would turn a typed 800.5 into 8005). Checked on every way
// text arrives from the operator; text the program sets itself is not checked.
namespace AmountOnly {

void install(QLineEdit *edit);

} // namespace AmountOnly
