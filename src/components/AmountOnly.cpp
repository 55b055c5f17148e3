#include "AmountOnly.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace AmountOnly {

void install(QLineEdit *edit)
{
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,12}(\\.[0-9]{0,4})?")), edit));
}

} // namespace AmountOnly
