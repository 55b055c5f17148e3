/*
 * Validators for number boxes: a per-character check for ASCII digits (and points, when asked),
 * and a pattern check for amounts. Each install helper parents the validator to the edit, so it
 * lives as long as the box.
 */
#include "DigitsOnly.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

DigitsOnly::DigitsOnly(QObject *parent, bool point) : QValidator(parent), m_point(point) {}

QValidator::State DigitsOnly::validate(QString &input, int &) const
{
    // ASCII digits only: full-width digits or other scripts' digits would not read as a number.
    for (const QChar c : std::as_const(input)) {
        if ((c < u'0' || c > u'9') && !(m_point && c == u'.'))
            return Invalid;
    }
    // Empty text is Acceptable too, so a box may be cleared; this check never answers
    // Intermediate.
    return Acceptable;
}

void DigitsOnly::install(QLineEdit *edit)
{
    edit->setValidator(new DigitsOnly(edit));
}

void DigitsOnly::installDigitsAndPoint(QLineEdit *edit)
{
    edit->setValidator(new DigitsOnly(edit, true));
}

void DigitsOnly::installAmount(QLineEdit *edit)
{
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,12}(\\.[0-9]{0,4})?")), edit));
}
