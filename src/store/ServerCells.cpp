#include "ServerCells.h"

#include "Dates.h"

#include <QSqlQuery>
#include <QSqlResult>
#include <libpq-fe.h>

namespace {

// Server type numbers (pg_type.oid), fixed since the types were made.
enum : Oid
{
    BoolOid = 16,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    VarcharOid = 1043,
    DateOid = 1082,
    NumericOid = 1700,
};

pg_result *resultOf(const QVariant &handle, const QMetaType &type)
{
    if (!handle.isValid() || handle.metaType() != type)
        return nullptr;
    return *static_cast<pg_result *const *>(handle.constData());
}

} // namespace

ServerCells::ServerCells(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result)
        return;
    const QVariant handle = result->handle();
    // The PostgreSQL driver hands out its result as a pointer (see QSqlResult::handle()),
    // named after the typedef or the struct depending on the Qt version.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGresult*") != 0 &&
                              qstrcmp(handle.typeName(), "pg_result*") != 0))
        return;
    m_handleType = handle.metaType();
    m_result = resultOf(handle, m_handleType); // the columns' types, before the first row
    m_valid = true;
}

ServerCells::Kind ServerCells::kind(int column) const
{
    if (!m_valid || !m_result)
        return Kind::Other;
    switch (PQftype(m_result, column)) {
    case TextOid:
    case VarcharOid:
        return Kind::Text;
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
        return Kind::Integer;
    case NumericOid:
        return Kind::Numeric;
    case DateOid:
        return Kind::Date;
    case BoolOid:
        return Kind::Boolean;
    default:
        return Kind::Other;
    }
}

bool ServerCells::atRow(const QSqlQuery &query)
{
    m_result = m_valid ? resultOf(query.result()->handle(), m_handleType) : nullptr;
    if (!m_result || PQresultStatus(m_result) == PGRES_FATAL_ERROR)
        return m_result = nullptr, false;
    // A forward-only read holds one row at a time; otherwise the whole result is there.
    const int at = query.at();
    m_row = PQntuples(m_result) > at ? at : 0;
    return PQntuples(m_result) > m_row;
}

bool ServerCells::isNull(int column) const
{
    return PQgetisnull(m_result, m_row, column) != 0;
}

QByteArrayView ServerCells::bytes(int column) const
{
    return QByteArrayView(PQgetvalue(m_result, m_row, column),
                          PQgetlength(m_result, m_row, column));
}

std::optional<qint64> ServerCells::integer(int column) const
{
    // As the driver reads its 64-bit integers.
    bool ok = false;
    const qint64 value = bytes(column).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<Money> ServerCells::money(int column) const
{
    const QByteArrayView text = bytes(column);
    return Money::parse(QLatin1StringView(text.data(), text.size()));
}

std::optional<QDate> ServerCells::date(int column) const
{
    // The driver sets the session's date style to ISO: yyyy-mm-dd, other years aside. The
    // bytes are widened in place rather than made into a string for each cell.
    const QByteArrayView text = bytes(column);
    constexpr qsizetype Size = 10;
    if (text.size() != Size)
        return std::nullopt;
    char16_t wide[Size];
    for (qsizetype i = 0; i < Size; ++i)
        wide[i] = quint8(text[i]);
    return Dates::parseDate(QStringView(wide, Size));
}

std::optional<bool> ServerCells::boolean(int column) const
{
    const QByteArrayView text = bytes(column);
    if (text == "t")
        return true;
    if (text == "f")
        return false;
    return std::nullopt;
}
