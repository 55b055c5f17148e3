#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

// How windows delimit literals in the statements they compose: "s" (server) writes text and
// dates in apostrophes; every other code ("a", but also a missing, "0" or mistyped one, which
// all take the file database's connection string) writes text in double quotes and dates
// between '#'. No code may leave a typed value undelimited: that would let it become SQL.
class Dialect
{
public:
    explicit Dialect(QString dbKind = QString()) : m_kind(std::move(dbKind)) {}

    QString kind() const { return m_kind; }
    bool isFile() const { return !isServer(); }
    bool isServer() const { return m_kind == QLatin1String("s"); }

    QString strQuote() const;  // StrQuote
    QString dateQuote() const; // DateQuote

    // {q}value{q} with the delimiter doubled inside, so no typed value can leave its literal.
    QString str(QStringView value) const;
    // {d}yyyy-mm-dd{d}
    QString date(const QDate &date) const;

    // Search conditions on a column the operator typed; the column must be one of the table's
    // (else InputError) and is written in its canonical spelling.
    // {column}={q}{value}{q}
    QString equals(QStringView table, const QString &typedColumn, QStringView value) const;
    // {column} like {q}%{value}%{q}; a % or _ the operator typed matches itself.
    QString contains(QStringView table, const QString &typedColumn, QStringView value) const;

private:
    QString m_kind;
};
