#include "Dialect.h"

#include "Dates.h"

QString Dialect::strQuote() const
{
    if (isServer())
        return QStringLiteral("'");
    if (isFile())
        return QStringLiteral("\"");
    return QString();
}

QString Dialect::dateQuote() const
{
    if (isServer())
        return QStringLiteral("'");
    if (isFile())
        return QStringLiteral("#");
    return QString();
}

QString Dialect::str(QStringView value) const
{
    const QString q = strQuote();
    QString v = value.toString();
    if (!q.isEmpty())
        v.replace(q, q + q);
    return q + v + q;
}

QString Dialect::date(const QDate &d) const
{
    const QString q = dateQuote();
    return q + Dates::dateText(d) + q;
}
