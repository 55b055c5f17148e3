#include "AmountOnly.h"

#include <QLineEdit>

namespace {

constexpr int Decimals = 4;

} // namespace

AmountOnly::AmountOnly(int wholeDigits, QObject *parent)
    : QValidator(parent), m_wholeDigits(wholeDigits)
{
}

QValidator::State AmountOnly::validate(QString &input, int &) const
{
    int whole = 0;
    int decimals = -1; // -1 before the point
    for (const QChar c : std::as_const(input)) {
        if (c == u'.') {
            if (decimals >= 0)
                return Invalid;
            decimals = 0;
        } else if (c >= u'0' && c <= u'9') { // ASCII only, as DigitsOnly
            if (decimals >= 0 ? ++decimals > Decimals
                              : ++whole > m_wholeDigits && m_wholeDigits > 0)
                return Invalid;
        } else {
            return Invalid;
        }
    }
    // A lone point is on its way to a number, not one yet.
    return input == u'.' ? Intermediate : Acceptable;
}

void AmountOnly::install(QLineEdit *edit, int wholeDigits)
{
    edit->setValidator(new AmountOnly(wholeDigits, edit));
}
