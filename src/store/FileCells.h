#pragma once

#include <QByteArrayView>
#include <QSqlError>
#include <QString>
#include <QStringView>
#include <QVariant>

class QSqlQuery;
struct sqlite3_stmt;
struct sqlite3_value;

// The cells of a SQLite result read straight from the library's statement, for the loop that
// reads whole lists: the driver would first build a QVariant for every cell of a row, and the
// list would then take each apart again. Values come out as the driver gives them. Not valid on
// other engines, nor where the store was built without the library (see src/CMakeLists.txt),
// where the caller reads as usual.
class FileCells
{
public:
    explicit FileCells(const QSqlQuery &query);
    bool valid() const { return m_stmt != nullptr; }

    // Moves to the next row; the first call stays on the row the query's exec already read.
    // False at the end, and when the read failed: then error() is valid.
    bool next();
    QSqlError error() const { return m_error; }

    // Cells are read one at a time: at() takes a cell of the current row, the others read it.
    // One call into the library a cell where possible, as each call takes the connection's
    // lock.
    enum class Type
    {
        Null,
        Integer,
        Float,
        Text,
        Blob
    };
    Type at(int column);
    qint64 integer() const;
    // A text cell's bytes as the file holds them (UTF-8: the driver never changes the
    // encoding), and its text converted as the driver converts it; the bytes last until
    // the text is asked for, the text until the next row.
    QByteArrayView utf8() const;
    QStringView text() const;
    QVariant value(); // as the driver's value()
    QVariant value(int column)
    {
        at(column);
        return value();
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
    sqlite3_value *m_cell = nullptr;
    bool m_started = false;
    QSqlError m_error;
};
