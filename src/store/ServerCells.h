#pragma once

#include "Money.h"

#include <QByteArrayView>
#include <QDate>
#include <QMetaType>
#include <QString>
#include <optional>

class QSqlQuery;
struct pg_result;

// The cells of a PostgreSQL result read straight from the client library's buffers, for the
// loop that reads whole lists: the driver would first build a QVariant for every cell, which
// costs more than the list keeps. Values come out as the driver would give them; a cell whose
// text is not of the plain form expected (a date out of range, say) gives std::nullopt, and the
// caller reads it the ordinary way. Not valid on other engines, where the caller reads as usual.
class ServerCells
{
public:
    enum class Kind
    {
        Other,
        Text,
        Integer,
        Numeric,
        Date,
        Boolean
    };

    explicit ServerCells(const QSqlQuery &query);
    bool valid() const { return m_valid; }
    Kind kind(int column) const; // by the column's server type

    // After each next(): the buffers of that row. False when the driver gave none.
    bool atRow(const QSqlQuery &query);
    bool isNull(int column) const;
    // A text cell's bytes: UTF-8, as the driver sets the session's client encoding.
    QByteArrayView bytes(int column) const;
    std::optional<qint64> integer(int column) const;
    std::optional<Money> money(int column) const;
    std::optional<QDate> date(int column) const;
    std::optional<bool> boolean(int column) const;

private:
    QMetaType m_handleType;
    pg_result *m_result = nullptr;
    int m_row = 0;
    bool m_valid = false;
};
