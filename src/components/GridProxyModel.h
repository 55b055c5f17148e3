#pragma once

#include <QAbstractProxyModel>
#include <QCollator>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <map>

class QueryModel;

// The rows of a QueryModel as the grid lists them: filtered by column values and sorted by
// one column, without touching the query's own order.
//
// Sorting is by the typed value: numbers and amounts numerically, dates by date, text in the
// zh_CN collation (pinyin, digit runs as numbers), nulls and empty text first; descending is
// the reverse, ties keep the query's order. Keys are computed once per column and kept until
// the rows change, and row indexes are sorted directly, so 100,000 rows sort in milliseconds.
//
// Filters hold, per column, the display texts accepted; columns combine with "and". A row
// the query inserts is listed at the end until the next sort or filter; a changed row keeps
// its place.
class GridProxyModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    enum Role
    {
        FilteredRole = Qt::UserRole + 20, // header: the column has a filter
        FilterableRole,                   // header: the column offers a filter
    };

    explicit GridProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override; // a QueryModel
    QueryModel *queryModel() const { return m_source; }

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // column -1: the query's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Query row indexes in display order.
    const QVector<int> &listedRows() const { return m_order; }
    int sourceRow(int row) const { return m_order.value(row, -1); }
    int listedRow(int sourceRow) const { return m_position.value(sourceRow, -1); }

    // The distinct display texts of a column among the rows the other columns' filters pass,
    // in the column's sort order, blank (null or empty) first as blankText().
    QStringList distinctValues(int column) const;
    // The display texts accepted (blankText() for blank); an empty list lists no row.
    void setFilter(int column, const QStringList &values);
    void clearFilter(int column);
    void clearFilters();
    QStringList filter(int column) const; // empty when the column has none
    bool isFiltered() const { return !m_filters.isEmpty(); }
    bool isFiltered(int column) const { return m_filters.contains(column); }
    bool isFilterable(int column) const;

    // The footer of a column over the rows listed: the count, or the exact sum of its amounts
    // and integers; empty for a column without a footer.
    QString footerText(int column) const;

    static QString blankText();

signals:
    // Around every change of the rows listed or their order.
    void listAboutToChange();
    void listChanged();

private:
    struct SortKey
    {
        quint8 kind = 0; // null < number < date < text
        qint64 value = 0;
    };
    struct Distinct
    {
        QVector<int> id;   // per query row
        QStringList texts; // per id; "" is blank
    };
    struct Filter
    {
        QString field; // a filter is dropped when its column shows another field after a reset
        QSet<QString> values;
    };

    const QVector<SortKey> &sortKeys(int column) const;
    const Distinct &distinct(int column) const;
    QVector<int> filteredRows(int exceptColumn) const;
    QVector<int> computeOrder() const;
    const QVector<qint64> &textRanks(int column, const QStringList &texts) const;
    void sortRows(QVector<int> &rows) const;
    void relist(bool reorderOnly);
    void dropStaleSettings();
    void rebuildPositions();
    void invalidate();

    void sourceAboutToBeReset();
    void sourceReset();
    void sourceRowsInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex &parent, int first, int last);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    QueryModel *m_source = nullptr;
    QVector<int> m_order;    // display row -> query row
    QVector<int> m_position; // query row -> display row, -1 when not listed
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_sortField;
    QHash<int, Filter> m_filters;
    QCollator m_collator;

    // Per column, built when first needed and dropped when the rows change; std::map keeps
    // references valid while other columns are added.
    mutable std::map<int, QVector<SortKey>> m_keys;
    mutable std::map<int, Distinct> m_distinct;
    mutable QHash<int, QString> m_footers;
    // Per column, the collation ranks of its distinct texts in the order first met: kept past
    // a refresh, used again while the texts are the same.
    struct TextRanks
    {
        QStringList texts;
        QVector<qint64> rank;
    };
    mutable std::map<int, TextRanks> m_textRanks;
};
