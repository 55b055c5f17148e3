#pragma once

#include <QMap>
#include <QString>

// "Key=value;Key=value": keys case-insensitive, blanks around keys and values ignored; a value
// may be put in double or single quotes (doubled inside) to hold a ';'.
class ConnectionString
{
public:
    static ConnectionString parse(const QString &text);

    // The value as it must stand after "Key=" to be read back whole: quoted when it holds a ';'
    // or begins with a quote, so that nothing in it ends the value or starts another key.
    // Blanks around a value are not part of it, quoted or not.
    static QString quoted(const QString &value);
    // The text with every password's value shown as "******", for showing the string.
    static QString masked(const QString &text);

    QString value(const QString &key) const; // empty when absent
    bool contains(const QString &key) const;
    QString provider() const { return value(QStringLiteral("Provider")); }

private:
    QMap<QString, QString> m_values; // lower-case key
};
