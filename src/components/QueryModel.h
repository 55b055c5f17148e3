#pragma once

#include "GridColumn.h"
#include "Query.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QVector>

// A read-only table model over a query's rows, in the query's own order, with the columns a
// window set up (or every result column). It follows the query's reset / rowChanged /
// rowInserted / rowRemoved signals. Display texts follow each column's kind.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role
    {
        ValueRole = Qt::UserRole + 1, // the typed value (invalid for null or a missing field)
    };

    explicit QueryModel(QObject *parent = nullptr);

    void setQuery(Query *query);
    Query *query() const { return m_query; }

    // An empty list: every result column, its heading the field name.
    void setColumns(const QList<GridColumn> &columns);
    bool hasOwnColumns() const { return !m_configured.isEmpty(); }
    const QList<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int column) const { return m_columns.at(column); }
    int queryColumn(int column) const { return m_queryColumns.value(column, -1); }
    bool isNumeric(int column) const; // right-aligned: amounts and integers

    QVariant value(int row, int column) const;
    std::optional<QStringView> textAt(int row, int column) const; // see Query::textAt
    QString displayText(int row, int column) const;
    static QString displayText(const QVariant &value, GridColumn::Kind kind);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void rebuild();
    void resolveColumns();
    void queryReset();
    void queryRowChanged(int row);
    void queryRowInserted(int row);
    void queryRowRemoved(int row);

    QPointer<Query> m_query;
    QList<GridColumn> m_configured;
    QList<GridColumn> m_columns; // in use: the configured ones or the result's
    QVector<int> m_queryColumns; // per column: index in the result set, -1 when absent
    int m_rowCount = 0;          // what views were told, while the query already changed
};
