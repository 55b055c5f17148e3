/*
 * Shows a Query's rows in a table view through a QueryModel and a GridProxyModel that sorts and
 * filters, and keeps the selected row and the query's current record in step in both directions.
 * Moves of the query reach the view through queryMoved and showQueryRow; clicks and keys reach the
 * query through currentRowChanged and moveQueryTo. The m_syncing counter marks changes the grid
 * makes itself, so neither direction echoes back into the other. When a filter change, reset or
 * removal drops the current record from the list, the query is moved to a nearby listed row. A
 * footer and a mirrored horizontal scroll bar sit under the rows.
 */
#include "DataGrid.h"

#include "ErrorGuard.h"
#include "FilterHeader.h"
#include "FilterPopup.h"
#include "GridFooter.h"
#include "GridProxyModel.h"
#include "ListPrinter.h"
#include "Prompts.h"
#include "Query.h"
#include "QueryModel.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The view's horizontal scroll bar stays hidden so the footer can sit right under the rows;
// this one tells the grid of every change, and the bar shown under the footer copies it.
class MirroredScrollBar : public QScrollBar
{
public:
    explicit MirroredScrollBar(std::function<void()> changed)
        : QScrollBar(Qt::Horizontal), m_changed(std::move(changed))
    {
    }
    // Cleared by the grid's destructor, so a slider change while the view is torn down does not
    // reach into a grid that is going away.
    void clearCallback() { m_changed = nullptr; }

protected:
    // Runs for range, step and value changes alike, after the base class applies them, so the
    // callback reads the bar's new state.
    void sliderChange(SliderChange change) override
    {
        QScrollBar::sliderChange(change);
        if (m_changed)
            m_changed();
    }

private:
    std::function<void()> m_changed;
};

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_model(new QueryModel(this)), m_proxy(new GridProxyModel(this))
{
    m_proxy->setSourceModel(m_model);

    m_frame = new QFrame(this);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Sunken);

    m_view = new QTableView(m_frame);
    m_view->setObjectName(QStringLiteral("view"));
    // The header with filter buttons takes the place of the view's own header.
    m_header = new FilterHeader(m_view);
    m_header->setObjectName(QStringLiteral("header"));
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_proxy);
    m_view->setFrameShape(QFrame::NoFrame);
    // One whole row is selected at a time and cells are never edited in place; a row is what gets
    // matched against the query's record.
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    // Tab leaves the grid instead of moving from cell to cell.
    m_view->setTabKeyNavigation(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Lets eventFilter take Return, Delete and Copy before the view handles them.
    m_view->installEventFilter(this);
    // The view turned the arrow off and made a heading's press select its column when it took
    // the header; sorting here is the header's own.
    disconnect(m_header, &QHeaderView::sectionPressed, m_view, nullptr);
    disconnect(m_header, &QHeaderView::sectionEntered, m_view, nullptr);
    m_header->setSortIndicatorShown(true);
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(true);
    m_header->setStretchLastSection(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setMinimumSectionSize(24);
    // Section -1 starts the grid unsorted, with rows in the query's own order.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);

    // The bar the operator sees, placed under the footer; it stays hidden until the inner bar has
    // a range to scroll.
    m_hbar = new QScrollBar(Qt::Horizontal, m_frame);
    m_hbar->setObjectName(QStringLiteral("horizontalScrollBar"));
    m_hbar->hide();
    m_inner = new MirroredScrollBar([this] {
        // Skips calls made while m_inner is not yet set.
        if (!m_inner)
            return;
        m_hbar->setRange(m_inner->minimum(), m_inner->maximum());
        m_hbar->setPageStep(m_inner->pageStep());
        m_hbar->setSingleStep(m_inner->singleStep());
        m_hbar->setValue(m_inner->value());
        // Shown only when the range is not empty, that is, when the columns are wider than the
        // viewport.
        m_hbar->setVisible(m_inner->maximum() > m_inner->minimum());
    });
    m_view->setHorizontalScrollBar(m_inner);
    // The view's own bar never shows; m_hbar stands in for it below the footer.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Dragging the visible bar scrolls the view, and the inner bar's change then runs the
    // callback. That callback sets m_hbar to the value it already has, which emits no
    // valueChanged, so the exchange stops there.
    connect(m_hbar, &QScrollBar::valueChanged, m_inner, &QScrollBar::setValue);
    // After the scroll bar is in place: the footer follows it.
    m_footer = new GridFooter(m_view, m_proxy, m_frame);
    m_footer->hide();

    auto *inner = new QVBoxLayout(m_frame);
    // Margins equal to the frame width keep the children inside the frame's border.
    inner->setContentsMargins(m_frame->frameWidth(), m_frame->frameWidth(), m_frame->frameWidth(),
                              m_frame->frameWidth());
    inner->setSpacing(0);
    inner->addWidget(m_view, 1);
    inner->addWidget(m_footer);
    inner->addWidget(m_hbar);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    // Giving focus to the grid gives it to the view.
    setFocusProxy(m_view);

    // A selection moved by click or key moves the query as well.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { currentRowChanged(current); });
    connect(m_header, &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { m_proxy->sort(column, order); });
    connect(m_header, &FilterHeader::filterRequested, this, &DataGrid::openFilter);
    // The two signals bracket a reorder or refilter in the proxy. The counter stops selection
    // changes made during it from moving the query, and the last closing signal puts the selection
    // back on the query's row.
    connect(m_proxy, &GridProxyModel::listAboutToChange, this, [this] { ++m_syncing; });
    connect(m_proxy, &GridProxyModel::listChanged, this, [this] {
        if (--m_syncing == 0)
            showQueryRow();
    });
    // A row about to leave the list schedules a move to whatever then sits at its position, in
    // case the current record went. Removals made by deleteCurrentRow are left out, because it
    // picks the next row itself.
    connect(m_proxy, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first) {
                if (!m_deleting)
                    scheduleAdopt(first);
            });
    // After a reset, a grid whose columns come from the query's fields lays them out again when
    // their count changed.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        if (!m_model->hasOwnColumns() && m_model->columnCount() != m_autoColumns)
            applyColumnLayout();
        // A sort on a column that went away is dropped; the arrow goes with it.
        if (m_header->sortIndicatorSection() != m_proxy->sortColumn()) {
            // Blocked so that restoring the arrow does not send sortIndicatorChanged back and
            // start another sort.
            const QSignalBlocker block(m_header);
            m_header->setSortIndicator(m_proxy->sortColumn(), m_proxy->sortOrder());
        }
    });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // The proxy row is mapped back to the query row; a negative result means no row.
        const int row = m_proxy->sourceRow(index.row());
        if (row >= 0)
            emit rowActivated(row);
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, &DataGrid::showContextMenu);
}

DataGrid::~DataGrid()
{
    // Nothing the view does while it goes may move the query.
    m_syncing = 1 << 20;
    // The inner bar belongs to the view and can still change while the view is deleted; clearing
    // the callback keeps it from touching m_hbar.
    static_cast<MirroredScrollBar *>(m_inner)->clearCallback();
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    // No slot of the grid may run during teardown.
    disconnect(m_proxy, nullptr, this, nullptr);
    disconnect(m_view->selectionModel(), nullptr, this, nullptr);
    // Deleting the frame removes the view, header, footer and bars first. The models are direct
    // children of the grid and go afterwards, in QObject's own destructor.
    delete m_frame;
}

void DataGrid::setPrompts(Prompts *prompts)
{
    // Without prompts, row moves run unguarded and deletion is refused.
    m_prompts = prompts;
}

void DataGrid::setQuery(Query *query)
{
    // Setting the same query again changes nothing and keeps its filters and sort.
    if (m_query == query)
        return;
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    // A new query starts with no filters and no sort, since those belonged to the old rows.
    m_proxy->clearFilters();
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_model->setQuery(query);
    if (query) {
        connect(query, &Query::currentChanged, this, &DataGrid::queryMoved);
        // A reset of the query schedules a move to the first listed row, but only when the current
        // record is no longer listed.
        connect(query, &Query::reset, this, [this] { scheduleAdopt(0); });
    }
    // Columns derived from the query's fields are laid out again; a grid given its own columns
    // keeps them as they are.
    if (!m_model->hasOwnColumns())
        applyColumnLayout();
    showQueryRow();
}

Query *DataGrid::query() const
{
    return m_query;
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    applyColumnLayout();
    showQueryRow();
}

QList<GridColumn> DataGrid::columns() const
{
    return m_model->columns();
}

QTableView *DataGrid::view() const
{
    return m_view;
}

void DataGrid::applyColumnLayout()
{
    const QList<GridColumn> &columns = m_model->columns();
    bool footer = false;
    const QFontMetrics fm = m_header->fontMetrics();
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn &c = columns[i];
        int width = c.width;
        if (!m_model->hasOwnColumns()) {
            // Wide enough for the field name, its sort arrow and the filter button.
            width = qMax(width, fm.horizontalAdvance(c.field) + 3 * fm.height());
        }
        // Auto-derived columns get at least the width of their name plus room for the arrow and
        // the filter button. For example, a name 40 pixels wide with a 16-pixel font height gives
        // 88.
        m_header->resizeSection(i, width);
        m_view->setColumnHidden(i, !c.visible);
        // The footer is shown as soon as any column has a total.
        footer = footer || c.footer != GridColumn::Footer::None;
    }
    m_footer->setVisible(footer);
    // The value -1 marks fixed columns, so modelReset never lays them out again; otherwise the
    // stored count lets a reset tell whether the fields changed.
    m_autoColumns = m_model->hasOwnColumns() ? -1 : int(columns.size());
}

void DataGrid::sortByColumn(int column, Qt::SortOrder order)
{
    // Only sets the arrow; the sortIndicatorChanged connection made in the constructor does the
    // sorting.
    m_header->setSortIndicator(column, order);
}

int DataGrid::sortColumn() const
{
    return m_proxy->sortColumn();
}

Qt::SortOrder DataGrid::sortOrder() const
{
    return m_proxy->sortOrder();
}

QStringList DataGrid::filterValues(int column) const
{
    return m_proxy->distinctValues(column);
}

void DataGrid::setFilter(int column, const QStringList &values)
{
    // Each filter change goes through changeList, so a current record that gets filtered out hands
    // over to a neighbour.
    changeList([&] { m_proxy->setFilter(column, values); });
}

void DataGrid::clearFilter(int column)
{
    changeList([&] { m_proxy->clearFilter(column); });
}

void DataGrid::clearFilters()
{
    changeList([&] { m_proxy->clearFilters(); });
}

bool DataGrid::isFiltered() const
{
    return m_proxy->isFiltered();
}

bool DataGrid::isColumnFiltered(int column) const
{
    return m_proxy->isFiltered(column);
}

int DataGrid::listedRowCount() const
{
    return m_proxy->rowCount();
}

QList<int> DataGrid::listedRows() const
{
    return m_proxy->listedRows();
}

QString DataGrid::footerText(int column) const
{
    return m_proxy->footerText(column);
}

void DataGrid::setDeleteEnabled(bool enabled)
{
    m_deleteEnabled = enabled;
}

int DataGrid::currentQueryRow() const
{
    // Returns -1 when there is no query or it is closed.
    if (!m_query || !m_query->isActive())
        return -1;
    const int row = m_query->recNo();
    // Also returns -1 when recNo lies outside the query's rows or the model's rows, so a row the
    // model does not hold is never selected.
    return row >= 0 && row < m_query->rowCount() && row < m_model->rowCount() ? row : -1;
}

// Searches in on-screen order, since sections are movable; returns 0 if every column is hidden.
int DataGrid::firstVisibleColumn() const
{
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(column))
            return column;
    }
    return 0;
}

void DataGrid::showQueryRow()
{
    // Counted so that the selection change below is not taken for a click that should move the
    // query.
    ++m_syncing;
    QItemSelectionModel *selection = m_view->selectionModel();
    const int source = currentQueryRow();
    // Maps the query row to its place in the sorted, filtered list; -1 when it is filtered out.
    const int row = source >= 0 ? m_proxy->listedRow(source) : -1;
    if (row < 0) {
        selection->clear();
    } else {
        const QModelIndex current = selection->currentIndex();
        // Keeps the column the operator was in, so a row change does not jump sideways.
        const int column = current.isValid() && !m_header->isSectionHidden(current.column())
                               ? current.column()
                               : firstVisibleColumn();
        const QModelIndex index = m_proxy->index(row, column);
        // Selects again only when something differs, which spares a selection signal.
        if (current != index || !selection->isRowSelected(row))
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
        // Scrolled to once the query stops moving: a window's pass over 100,000 rows must not
        // scroll the view 100,000 times.
        if (!m_scrollPending) {
            m_scrollPending = true;
            QMetaObject::invokeMethod(this, &DataGrid::scrollToCurrent, Qt::QueuedConnection);
        }
    }
    --m_syncing;
}

void DataGrid::scrollToCurrent()
{
    // Cleared first, so a showQueryRow after this point queues a new scroll.
    m_scrollPending = false;
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    // Into sight without scrolling sideways.
    const int x = m_inner->value();
    m_view->scrollTo(current);
    m_inner->setValue(x);
}

void DataGrid::queryMoved()
{
    // A move the grid made itself; the code that made it brings the view along.
    if (m_syncing > 0)
        return;
    if (m_walking) {
        // Moved again before the event loop ran: a window walking its rows. Selecting each row
        // would cost more than the walk; the view shows where the walk ends.
        m_walkMoved = true;
        return;
    }
    m_walking = true;
    // The queued call ends the walk once control returns to the event loop, and shows the final
    // row if more moves came in meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_walking = false;
            if (m_walkMoved) {
                m_walkMoved = false;
                showQueryRow();
            }
        },
        Qt::QueuedConnection);
    // The first move of a burst is shown at once.
    showQueryRow();
}

void DataGrid::currentRowChanged(const QModelIndex &current)
{
    // Selection changes made while syncing come from the grid itself.
    if (m_syncing > 0 || !current.isValid())
        return;
    const int row = m_proxy->sourceRow(current.row());
    if (row >= 0 && row != currentQueryRow())
        moveQueryTo(row);
}

void DataGrid::moveQueryTo(int row)
{
    // Out-of-range rows and a closed query are ignored, though the selection is still not set
    // here.
    if (!m_query || !m_query->isActive() || row < 0 || row >= m_query->rowCount())
        return;
    if (row != m_query->recNo()) {
        // Moving may post a pending edit, which can fail. The view is set below, not as a
        // follower of the query.
        auto move = [this, row] {
            ++m_syncing;
            const auto done = qScopeGuard([this] { --m_syncing; });
            m_query->moveTo(row);
        };
        if (m_prompts) {
            // A failed move is reported through the prompts.
            runGuarded(*m_prompts, this, move);
        } else {
            try {
                move();
            } catch (const std::exception &e) {
                // Without prompts a failure is only logged, and the queued showQueryRow below
                // undoes the selection.
                qWarning("DataGrid: %s", e.what());
            }
        }
    }
    // Refused: the selection goes back to the query's row, once the view has finished applying
    // the click or key that moved it.
    if (m_query && m_query->recNo() != row)
        QMetaObject::invokeMethod(this, &DataGrid::showQueryRow, Qt::QueuedConnection);
    else
        showQueryRow();
}

void DataGrid::changeList(const std::function<void()> &change)
{
    // The rows as listed and the current record are taken before the change, so adoptListedRow can
    // pick a neighbour in the old order.
    const QVector<int> before = m_proxy->listedRows();
    const int current = currentQueryRow();
    change();
    adoptListedRow(before, current);
}

void DataGrid::adoptListedRow(const QVector<int> &before, int current)
{
    if (!m_query || m_proxy->rowCount() == 0)
        return;
    // Nothing to do while the current record is still listed.
    if (current >= 0 && m_proxy->listedRow(current) >= 0)
        return;
    // The next row still listed after it, as the list was; else the one before it.
    int target = -1;
    const int at = current >= 0 ? int(before.indexOf(current)) : -1;
    if (at >= 0) {
        // Example: before is [4, 7, 9, 2] and record 9 gets filtered out. Record 2 is chosen if it
        // is still listed; otherwise the search goes back to 7, then 4.
        for (int i = at + 1; i < before.size() && target < 0; ++i) {
            if (m_proxy->listedRow(before[i]) >= 0)
                target = before[i];
        }
        for (int i = at - 1; i >= 0 && target < 0; --i) {
            if (m_proxy->listedRow(before[i]) >= 0)
                target = before[i];
        }
    }
    // When no neighbour is left, or there was no current record, the first listed row is used.
    if (target < 0)
        target = m_proxy->sourceRow(0);
    moveQueryTo(target);
}

void DataGrid::scheduleAdopt(int position)
{
    // Calls made before the timer fires keep only the latest position, and only one timer runs.
    m_adoptPosition = position;
    if (m_adoptScheduled)
        return;
    m_adoptScheduled = true;
    // Deferred so the proxy has finished removing or resetting rows before rowCount and sourceRow
    // are read.
    QTimer::singleShot(0, this, &DataGrid::adoptDeferred);
}

void DataGrid::adoptDeferred()
{
    m_adoptScheduled = false;
    // A query outside browse state, such as one being edited, is left where it is.
    if (!m_query || m_query->state() != Query::State::Browse || m_proxy->rowCount() == 0)
        return;
    const int current = currentQueryRow();
    if (current >= 0 && m_proxy->listedRow(current) >= 0)
        return;
    // The position is clamped to the list. If the last of five listed rows goes, position 4
    // becomes 3, the new last row.
    moveQueryTo(m_proxy->sourceRow(qBound(0, m_adoptPosition, m_proxy->rowCount() - 1)));
}

bool DataGrid::deleteCurrentRow()
{
    // Refused when deletion is off, there are no prompts, or the query is closed.
    if (!m_deleteEnabled || !m_prompts || !m_query || !m_query->isActive())
        return false;
    const int current = currentQueryRow();
    const int position = current >= 0 ? m_proxy->listedRow(current) : -1;
    // A current record that is filtered out is never deleted.
    if (position < 0)
        return false;
    if (!m_prompts->question(this, QStringLiteral("Delete record?")))
        return false;
    bool removed = false;
    // m_deleting stops rowsAboutToBeRemoved from scheduling a move; the move below takes its
    // place.
    m_deleting = true;
    runGuarded(*m_prompts, this, [&] {
        m_query->remove();
        removed = true;
    });
    m_deleting = false;
    // The row that took its place on the screen becomes current.
    if (removed && m_proxy->rowCount() > 0)
        moveQueryTo(m_proxy->sourceRow(qMin(position, m_proxy->rowCount() - 1)));
    return removed;
}

void DataGrid::activateCurrent()
{
    const int row = currentQueryRow();
    if (row >= 0 && m_proxy->listedRow(row) >= 0)
        emit rowActivated(row);
}

void DataGrid::copyCurrentRow() const
{
    const int row = currentQueryRow();
    if (row < 0 || m_proxy->listedRow(row) < 0)
        return;
    QStringList cells;
    // Copies visible columns in on-screen order as tab-separated display text.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(column))
            cells.append(m_model->displayText(row, column));
    }
    QApplication::clipboard()->setText(cells.join(u'\t'));
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return and Enter activate the current row instead of moving down.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            activateCurrent();
            return true;
        }
        // Plain Delete is taken only when deletion is enabled; otherwise the view gets the key.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && m_deleteEnabled) {
            deleteCurrentRow();
            return true;
        }
        if (key->matches(QKeySequence::Copy)) {
            copyCurrentRow();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::showContextMenu(const QPoint &pos)
{
    const int row = currentQueryRow();
    const bool selected = row >= 0 && m_proxy->listedRow(row) >= 0;
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("复制"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selected);
    QAction *remove = nullptr;
    if (m_deleteEnabled) {
        remove = menu.addAction(QStringLiteral("删除记录"));
        remove->setShortcut(QKeySequence::Delete);
        // Enabled only with prompts, because deleteCurrentRow needs them to ask.
        remove->setEnabled(selected && m_prompts);
    }
    menu.addSeparator();
    QAction *clear = menu.addAction(QStringLiteral("清除全部筛选"));
    clear->setEnabled(isFiltered());
    // exec blocks until the menu closes and returns null when it is dismissed.
    QAction *chosen = menu.exec(m_view->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen == copy)
        copyCurrentRow();
    else if (chosen == remove)
        deleteCurrentRow();
    else if (chosen == clear)
        clearFilters();
}

void DataGrid::openFilter(int column)
{
    if (!m_proxy->isFilterable(column))
        return;
    const QStringList values = m_proxy->distinctValues(column);
    // The boxes start checked for the column's current filter, or for every value when the column
    // is unfiltered.
    const QStringList checked = m_proxy->isFiltered(column) ? m_proxy->filter(column) : values;
    auto *popup = new FilterPopup(values, checked, m_proxy->isFiltered(), this);
    connect(popup, &FilterPopup::accepted, this,
            [this, column](const QStringList &chosen, bool all) {
                // With every value checked the column's filter is dropped rather than stored as a
                // full list.
                if (all)
                    clearFilter(column);
                else
                    setFilter(column, chosen);
            });
    connect(popup, &FilterPopup::clearAllRequested, this, &DataGrid::clearFilters);
    // Placed under the heading's left edge and made as wide as the column.
    const QPoint at = m_header->viewport()->mapToGlobal(
        QPoint(m_header->sectionViewportPosition(column), m_header->viewport()->height()));
    popup->popup(at, m_header->sectionSize(column));
}

void DataGrid::print(Prompts &prompts, QWidget *parent, const QString &title) const
{
    QList<ListPrinter::Column> columns;
    QList<int> shown;
    // The printout follows the screen: on-screen column order, hidden columns left out, header
    // widths and numeric alignment.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        if (m_header->isSectionHidden(column))
            continue;
        shown.append(column);
        columns.append({m_model->headerData(column, Qt::Horizontal).toString(),
                        m_header->sectionSize(column), m_model->isNumeric(column)});
    }
    ListPrinter list(title, columns);
    // Rows are taken in listed order, so the print matches the current sort and filter.
    for (int row : m_proxy->listedRows()) {
        QStringList cells;
        cells.reserve(shown.size());
        for (int column : std::as_const(shown))
            cells.append(m_model->displayText(row, column));
        list.addRow(cells);
    }
    // The lambda holds its own copy of list, so the preview can repaint after this method returns.
    prompts.preview(parent, title, [list](QPrinter &printer) { list.paint(printer); });
}
