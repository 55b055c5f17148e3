#pragma once

#include "GridColumn.h"
#include "Query.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

class FilterHeader;
class GridFooter;
class GridProxyModel;
class Prompts;
class QueryModel;
class QFrame;
class QModelIndex;
class QScrollBar;
class QTableView;

// The grid of every browser window: a read-only table over a query's rows.
//
// - Columns come from the window's table (GridColumn); with none, every result column shows
//   under its field name. A field the result set lacks shows empty.
// - A click on a heading sorts by its typed value, ascending then descending; the query's own
//   row order never changes.
// - A heading's drop-down button (or a right-click on it) offers the column's distinct values to
//   tick; filters on several columns combine; filtered headings are bold with a funnel;
//   clearFilters() (also in the context menu and the drop-down) lifts them all.
// - The footer line under the rows shows each column's count or exact sum over the rows listed.
// - The selected row is the query's current row, both ways, through sorting and filtering:
//   selecting a row moves the query there; the query moving selects and shows its row. When
//   the current row is filtered out, the grid moves the query to a listed row (at once for the
//   grid's own filtering and deleting; after the handler that reopened or deleted otherwise, so
//   a window's loop over the rows is never disturbed). A query moved onto a row that is not
//   listed leaves the grid without a selection. When a handler moves the query several times
//   (a pass over the rows), the view shows the first move at once and the last one when the
//   handler returns to the event loop; windows follow the query, not the view's selection.
// - No in-place editing. Delete (key or context menu) only after setDeleteEnabled(true):
//   the prompts ask "Delete record?" and the query removes its current row.
// - Enter or a double click emits rowActivated with the query's row.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // For the delete confirmation and to show a failed move (a pending edit that cannot post).
    void setPrompts(Prompts *prompts);
    // Follows the query's reset / currentChanged / rowChanged / rowInserted / rowRemoved.
    void setQuery(Query *query);
    Query *query() const;
    // An empty list: every result column, heading = field name.
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const;
    QTableView *view() const;

    // column -1: the query's order. Same as clicking the heading (once or twice).
    void sortByColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;

    // The values a heading's filter offers: distinct display texts among the rows the other
    // filters pass, in the column's sort order, "(空白)" first for null or empty.
    QStringList filterValues(int column) const;
    // Lists only rows whose text in the column is one of values ("(空白)" for blank); an empty
    // list lists none. A masked column has no filter.
    void setFilter(int column, const QStringList &values);
    void clearFilter(int column);
    void clearFilters();
    bool isFiltered() const;
    bool isColumnFiltered(int column) const;

    int listedRowCount() const;
    QList<int> listedRows() const; // query row indexes in display order
    QString footerText(int column) const;

    void setDeleteEnabled(bool enabled);
    bool isDeleteEnabled() const { return m_deleteEnabled; }
    // Asks "Delete record?" and removes the query's current row; false when nothing was removed.
    bool deleteCurrentRow();

    // A print preview of the list as shown: title, the visible columns in their order with
    // widths in proportion, the rows listed in display order, and the count.
    void print(Prompts &prompts, QWidget *parent, const QString &title) const;

signals:
    void rowActivated(int queryRow); // double click / Enter

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int currentQueryRow() const; // -1 without a valid current row
    int firstVisibleColumn() const;
    void showQueryRow();
    void queryMoved();
    void scrollToCurrent();
    void moveQueryTo(int row);
    void adoptListedRow(const QVector<int> &before, int current);
    void scheduleAdopt(int position);
    void adoptDeferred();
    void changeList(const std::function<void()> &change);
    void applyColumnLayout();
    void currentRowChanged(const QModelIndex &current);
    void openFilter(int column);
    void showContextMenu(const QPoint &pos);
    void copyCurrentRow() const;
    void activateCurrent();

    QueryModel *m_model;
    GridProxyModel *m_proxy;
    QFrame *m_frame;
    QTableView *m_view;
    FilterHeader *m_header;
    GridFooter *m_footer;
    QScrollBar *m_hbar;
    QScrollBar *m_inner = nullptr; // the view's own, hidden; m_hbar mirrors it under the footer
    QPointer<Query> m_query;
    Prompts *m_prompts = nullptr;
    bool m_deleteEnabled = false;
    bool m_deleting = false;
    int m_syncing = 0; // the view is being set from the query: no moves back
    bool m_adoptScheduled = false;
    bool m_scrollPending = false;
    bool m_walking = false;   // the query moved since the event loop last ran
    bool m_walkMoved = false; // ... and moved again
    int m_adoptPosition = 0;
    int m_autoColumns = -1; // column count the auto layout was made for
};
