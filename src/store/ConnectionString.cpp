/*
 * Parses "key=value;..." text with one scanner, splitParts, which records each part's lower-cased
 * key, its unquoted value and the span the value takes in the original text. parse keeps the first
 * value of each non-empty key in a map, so a key repeated later is ignored. masked uses the
 * recorded spans to overwrite password values in the untouched text. quoted writes a value so that
 * splitParts reads it back whole.
 */
#include "ConnectionString.h"

#include <QList>

namespace {

struct Part
{
    QString key; // lower case
    QString value;
    // Positions in the original text: valueBegin is the first non-blank after '=', and valueEnd is
    // the ';' that ends the part, or the text's length; masked replaces exactly this span.
    qsizetype valueBegin; // the value as written, quotes included
    qsizetype valueEnd;
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Each part runs from i to the next '='. For "a=1; b='x;y' ;c" this gives a→"1" and b→"x;y"; the
// trailing "c" has no '=' and is dropped.
QList<Part> splitParts(const QString &text)
{
    QList<Part> parts;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        const qsizetype semi = text.indexOf(u';', i);
        // When there is no '=' before the next ';', the text up to that ';' is skipped; with no
        // ';' left either, scanning stops.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            if (semi < 0)
                break;
            i = semi + 1; // a part without '=' carries nothing
            continue;
        }
        Part part;
        part.key = text.mid(i, eq - i).trimmed().toLower();
        qsizetype j = eq + 1;
        while (j < n && isBlank(text[j]))
            ++j;
        part.valueBegin = j;
        // A doubled quote inside stands for one, and the first single quote closes the value.
        // Anything between the closing quote and the next ';' is ignored, and an unclosed quote
        // takes the rest of the text.
        if (j < n && (text[j] == u'"' || text[j] == u'\'')) {
            const QChar q = text[j++];
            while (j < n) {
                if (text[j] == q) {
                    if (j + 1 < n && text[j + 1] == q) {
                        part.value += q;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                part.value += text[j++];
            }
            const qsizetype end = text.indexOf(u';', j);
            part.valueEnd = end < 0 ? n : end;
        } else {
            const qsizetype end = text.indexOf(u';', j);
            part.valueEnd = end < 0 ? n : end;
            part.value = text.mid(j, part.valueEnd - j).trimmed();
        }
        // Steps past the ';'; at the end of the text this makes i = n + 1, which ends the loop.
        i = part.valueEnd + 1;
        parts.append(part);
    }
    return parts;
}

bool isPasswordKey(const QString &lowerKey)
{
    return lowerKey == QLatin1String("password") || lowerKey == QLatin1String("pwd");
}

} // namespace

ConnectionString ConnectionString::parse(const QString &text)
{
    ConnectionString cs;
    for (const Part &part : splitParts(text)) {
        // The first occurrence of a key wins; a part with an empty key, as in "=x", is dropped.
        if (!part.key.isEmpty() && !cs.m_values.contains(part.key))
            cs.m_values.insert(part.key, part.value);
    }
    return cs;
}

QString ConnectionString::quoted(const QString &value)
{
    const QString v = value.trimmed();
    // Values that need no quotes come back untouched, surrounding blanks included, since parse
    // trims them anyway.
    if (!v.contains(u';') && !v.startsWith(u'"') && !v.startsWith(u'\''))
        return value;
    // The quote the value holds fewer of, doubled inside.
    const QChar q = v.count(u'"') > v.count(u'\'') ? u'\'' : u'"';
    QString out = v;
    out.replace(q, QString(2, q));
    return q + out + q;
}

QString ConnectionString::masked(const QString &text)
{
    QString out = text;
    const QList<Part> parts = splitParts(text);
    // From the end, so the earlier positions stay right.
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        // Keys are already lower-cased, so PWD or Password match too; the whole written span,
        // quotes included, becomes the asterisks.
        if (isPasswordKey(it->key))
            out.replace(it->valueBegin, it->valueEnd - it->valueBegin, QStringLiteral("******"));
    }
    return out;
}

QString ConnectionString::value(const QString &key) const
{
    return m_values.value(key.toLower());
}

bool ConnectionString::contains(const QString &key) const
{
    return m_values.contains(key.toLower());
}
