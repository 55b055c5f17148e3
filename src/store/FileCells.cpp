#include "FileCells.h"

#include <QSqlQuery>
#include <QSqlResult>

#ifdef QUENLOR_SQLITE_CELLS
#include <sqlite3.h>

FileCells::FileCells(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result || !query.isActive() || !query.isSelect() || !query.isForwardOnly() ||
        query.at() != QSql::BeforeFirstRow)
        return;
    // The SQLite driver hands out its statement (see QSqlResult::handle()).
    const QVariant handle = result->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return;
    m_stmt = *static_cast<sqlite3_stmt *const *>(handle.constData());
}

bool FileCells::next()
{
    if (!m_stmt)
        return false;
    if (!m_started) {
        m_started = true;
        // The driver's exec stepped to the first row, or to the end and reset the statement.
        if (sqlite3_data_count(m_stmt) > 0)
            return true;
    }
    const int step = sqlite3_step(m_stmt);
    if (step == SQLITE_ROW)
        return true;
    // The end, or a failure: the statement is reset either way, as the driver does, which
    // also gives the failure's own code.
    const int code = sqlite3_reset(m_stmt);
    if (step != SQLITE_DONE) {
        const int failed = code != SQLITE_OK ? code : step;
        const char *message = sqlite3_errmsg(sqlite3_db_handle(m_stmt));
        m_error =
            QSqlError(QStringLiteral("Unable to fetch row"),
                      QString::fromUtf8(message && *message ? message : sqlite3_errstr(failed)),
                      QSqlError::ConnectionError, QString::number(failed));
    }
    m_stmt = nullptr;
    return false;
}

FileCells::Type FileCells::at(int column)
{
    // Read in this thread only, so the value needs no lock of its own.
    m_cell = sqlite3_column_value(m_stmt, column);
    switch (sqlite3_value_type(m_cell)) {
    case SQLITE_NULL:
        return Type::Null;
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Float;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Text;
    }
}

qint64 FileCells::integer() const
{
    return sqlite3_value_int64(m_cell);
}

QByteArrayView FileCells::utf8() const
{
    return QByteArrayView(reinterpret_cast<const char *>(sqlite3_value_text(m_cell)),
                          sqlite3_value_bytes(m_cell));
}

QStringView FileCells::text() const
{
    return QStringView(static_cast<const char16_t *>(sqlite3_value_text16(m_cell)),
                       sqlite3_value_bytes16(m_cell) / qsizetype(sizeof(char16_t)));
}

QVariant FileCells::value()
{
    switch (sqlite3_value_type(m_cell)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_value_int64(m_cell));
    case SQLITE_FLOAT:
        return sqlite3_value_double(m_cell); // the store asks for HighPrecision
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(m_cell)),
                          sqlite3_value_bytes(m_cell));
    default:
        return text().toString(); // empty, not null, as the driver makes it
    }
}

#else

FileCells::FileCells(const QSqlQuery &) {}
bool FileCells::next()
{
    return false;
}
FileCells::Type FileCells::at(int)
{
    return Type::Null;
}
qint64 FileCells::integer() const
{
    return 0;
}
QByteArrayView FileCells::utf8() const
{
    return {};
}
QStringView FileCells::text() const
{
    return {};
}
QVariant FileCells::value()
{
    return QVariant();
}

#endif
