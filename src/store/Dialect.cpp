/*
 * Builds literals and search conditions for composed statements. It picks apostrophes or double
 * quotes for text, and apostrophes or '#' for dates, from the kind given at construction. equals
 * and contains look up the typed column through Schema and then quote the value with str.
 */
#include "Dialect.h"

#include "Dates.h"
#include "Schema.h"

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
    // Doubling keeps the delimiter inside the literal: with double quotes, ab"c becomes "ab""c".
    v.replace(q, q + q);
    return q + v + q;
}

QString Dialect::date(const QDate &d) const
{
    const QString q = dateQuote();
    return q + Dates::dateText(d) + q;
}

QString Dialect::equals(QStringView table, const QString &typedColumn, QStringView value) const
{
    return Schema::typedColumn(table, typedColumn) + u'=' + str(value);
}

QString Dialect::contains(QStringView table, const QString &typedColumn, QStringView value) const
{
    const QString column = Schema::typedColumn(table, typedColumn);
    static const QString wild = QStringLiteral("%_!");
    QString escaped;
    bool needsEscape = false;
    // Each %, _ or ! gets a '!' in front, so 5%_x becomes 5!%!_x, and the escape clause then makes
    // those characters match themselves.
    for (const QChar c : value) {
        if (wild.contains(c)) {
            escaped += u'!';
            needsEscape = true;
        }
        escaped += c;
    }
    // Without wildcards in the value the condition reads as it always has.
    const QString condition = column + QStringLiteral(" like ") + str(u'%' + escaped + u'%');
    return needsEscape ? condition + QStringLiteral(" escape ") + str(u"!") : condition;
}
