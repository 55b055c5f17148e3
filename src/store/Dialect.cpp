#include "Dialect.h"

#include "Dates.h"

QString Dialect::strQuote() const
{
    return isServer() ? QStringLiteral("'") : QStringLiteral("\"");
}

QString Dialect::dateQuote() const
{
    return isServer() ? QStringLiteral("'") : QStringLiteral("#");
}

QString Dialect::str(QStringView value) const
{
    const QString q = strQuote();
    QString v = value.toString();
    v.replace(q, q + q);
    return q + v + q;
}

QString Dialect::date(const QDate &d) const
{
    const QString q = dateQuote();
    return q + Dates::dateText(d) + q;
}
