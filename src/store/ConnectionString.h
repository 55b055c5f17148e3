#pragma once

#include <QMap>
#include <QString>

// "Key=value;Key=value": keys case-insensitive, blanks around keys and values ignored; a value
// may be put in double or single quotes (doubled inside) to hold a ';'.
class ConnectionString
{
public:
    static ConnectionString parse(const QString &text);

    QString value(const QString &key) const; // empty when absent
    bool contains(const QString &key) const;
    QString provider() const { return value(QStringLiteral("Provider")); }

private:
    QMap<QString, QString> m_values; // lower-case key
};
