#pragma once

#include "CellColumn.h"
#include "Schema.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class Connection;

// A window's query object: statement text, an in-memory result set with a current row, and
// append / edit / post / cancel / delete / refresh with an explicit state.
//
// Values are typed: null (invalid QVariant), QString, qlonglong, Money, QDate, QDateTime, bool.
// Post and delete change exactly the stored row the current row was read from, and fail
// (changing nothing) when another copy of the program changed or deleted it meanwhile.
class Query : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Inactive,
        Browse,
        Insert,
        Edit
    };
    Q_ENUM(State)

    struct Column
    {
        QString name;         // canonical schema spelling where the schema knows it
        LogicalType type;     // meaningful when typed
        bool typed = false;   // known to the schema
        int tableColumn = -1; // index in the base table, -1 when not a stored column
    };

    explicit Query(Connection &connection, QObject *parent = nullptr);
    ~Query() override;

    Connection &connection() const { return m_connection; }

    // Statement text; lines are joined with CR LF.
    void setSql(const QString &statement);
    void addLine(const QString &line);
    void clearSql();
    QString sql() const { return m_sql; }

    void open();   // runs the select and holds all its rows
    void close();  // drops them (a pending insert or edit is discarded)
    int execute(); // runs a statement that returns no rows; rows changed
    bool isActive() const { return m_state != State::Inactive; }

    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int rowCount() const { return m_rowCount; }
    bool isEmpty() const { return m_rowCount == 0; }
    int recNo() const { return m_current; } // 0-based, -1 without rows
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);

    int columnCount() const { return int(m_columns.size()); }
    const Column &column(int index) const { return m_columns[index]; }
    QString columnName(int index) const { return m_columns[index].name; }
    int columnIndex(QStringView name) const; // case-insensitive, -1 when absent
    QString baseTable() const { return m_baseTable; }
    bool canModify() const { return !m_baseTable.isEmpty(); }

    QVariant value(QStringView name) const; // of the current row
    QVariant value(int row, int column) const { return m_values[column].at(row); }
    // Without a QVariant, for loops over whole columns: nullopt where value() is not a text.
    // The view lasts until the rows change (see CellColumn::textAt).
    std::optional<QStringView> textAt(int row, int column) const
    {
        return m_values[column].textAt(row);
    }
    QString text(QStringView name) const; // display text of the current row's value
    bool isNull(QStringView name) const { return !value(name).isValid(); }
    static QString displayText(const QVariant &value);

    // Writes into the current row's buffer (insert or edit state). Text is converted to the
    // column's type; empty text into a non-text column stores null. Throws DbError.
    void setValue(QStringView name, const QVariant &value);

    // One new row of a schema table written straight away, without a query opened on it and
    // without reading the row back: each value converted as setValue converts it (throwing
    // DbError alike), a null left out. Values name columns in any spelling setValue takes.
    static void insertRow(Connection &connection, QStringView table,
                          const QList<QPair<QString, QVariant>> &values);

    State state() const { return m_state; }
    void append();
    void edit();
    void post();
    void cancel();
    void remove();
    void refresh();

signals:
    void reset(); // opened, closed or refreshed
    void currentChanged(int row);
    void rowChanged(int row); // values of a row changed (buffer writes, post, cancel)
    void rowInserted(int row);
    void rowRemoved(int row);
    void stateChanged(Query::State state);

private:
    // One row taken out of the set, for a pending edit or a mark.
    struct Row
    {
        QVector<QVariant> values; // typed, as shown
        QVector<QVariant> raw;    // as the engine gave them: compared when writing back
        QVector<QVariant> rowId;  // the engine's identity of the stored row
    };

public:
    // The current row with its pending change, taken before a post inside a transaction: when
    // that transaction is rolled back, restore() makes the set match the stored row again and
    // leaves the change pending, as if the post had never run.
    struct RowMark
    {
        int row = -1;
        State state = State::Inactive;
        Row current;
        Row backup;
    };
    RowMark mark() const;
    void restore(const RowMark &mark);

private:
    int requireColumn(QStringView name) const;
    void requireCurrent() const;
    void requireModifiable() const;
    void checkBrowseMode();
    void setState(State state);
    void setCurrent(int row);
    QVariant convertRead(const QVariant &raw, const Column &column) const;
    static QVariant convertWrite(const QVariant &value, const Column &column);
    static QVariant bindValue(const QVariant &typed, const Column &column, Engine engine);
    QString rowIdWhere(QVariantList &binds, const Row &row) const;
    QString returningList() const;
    void readReturned(class QSqlQuery &q, int row);
    void load();
    void readRows(class QSqlQuery &q);

    // The rows are held by column. A raw column is only kept apart from its typed one once a
    // cell of it differs: for most columns the engine's value is already the typed one.
    QVariant rawAt(int row, int column) const;
    void setTyped(int row, int column, const QVariant &typed); // the raw value stays
    void setCell(int row, int column, const QVariant &typed, const QVariant &raw);
    void separateRaw(int column);
    Row rowAt(int row) const;
    void setRow(int row, const Row &values);
    void appendRow();
    void removeRow(int row);
    void clearRows();

    Connection &m_connection;
    QString m_sql;
    QString m_nativeSql;
    QString m_baseTable;
    int m_rowIdColumns = 0;
    QVector<Column> m_columns;
    QVector<CellColumn> m_values; // per column, typed
    QVector<CellColumn> m_raw;    // per column, used where m_rawApart is set
    QVector<bool> m_rawApart;
    bool m_keepRaw = true;
    QVector<CellColumn> m_rowIds; // per row-identity column
    int m_rowCount = 0;
    Row m_backup; // the row as it was before edit
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
};
