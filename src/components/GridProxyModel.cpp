/*
 * Lists a QueryModel's rows, filtered by sets of values per column and sorted by one column.
 * m_order maps listed rows to source rows and m_position maps them back, and the two are kept in
 * step. Per-column caches are built lazily from the source: sort keys, distinct texts with an id
 * per row, collation ranks and footer sums. They feed filtering, sorting, the filter popup's value
 * lists and the footer line, and invalidate drops all of them except the ranks whenever source
 * data changes. Sorting, filter changes and source resets recompute the whole order, while
 * inserted rows are appended at the end and removed rows are taken out in place without
 * re-sorting.
 */
#include "GridProxyModel.h"

#include "Money.h"
#include "QueryModel.h"

#include <QDateTime>
#include <QLocale>
#include <QtNumeric>
#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// Kind order: an ascending sort puts null and blank first, then numbers, then dates, then texts,
// and a descending sort reverses it.
enum KeyKind : quint8
{
    NullKey,
    NumberKey,
    DateKey,
    TextKey
};

// Dates and date-times are keyed in milliseconds counted from the Julian day, so both compare on
// one scale; a plain date sorts at midnight of its day.
constexpr qint64 MsPerDay = 86400000;
constexpr int MaxToolTipValues = 12;

// In a column that also holds amounts, integers are multiplied up to amount units. A product past
// the qint64 range sticks at the end of the range on the value's side, so it still sorts beyond
// every other number.
qint64 saturatedScale(qint64 value)
{
    qint64 out = 0;
    if (qMulOverflow(value, Money::Scale, &out))
        return value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return out;
}

// Bool is left out: sortKeys maps it to 0 or 1 itself, and footerText does not add it.
bool isIntegerType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Numbers the distinct texts of a column in the order met. Equal texts read close together
// share one place in the result set, so a row is mostly found by its text's address before any
// hashing. The address is only trusted for texts that outlive the numbering (the result set's
// own cells): a string made for the occasion may be freed and its address reused by another.
class TextNumbering
{
public:
    // texts is the caller's list and receives each new text, so a text's index there is its id.
    // Cache slots start with size -1, which no real view matches.
    explicit TextNumbering(QStringList &texts) : m_texts(texts)
    {
        m_slots.resize(Slots);
        m_table.assign(Slots, -1);
    }

    // The slot is picked from the text's address with the low four bits dropped. A hit on the same
    // address and length gives the id without reading the text; a miss computes the id by content
    // and takes the slot over.
    int idOfCell(QStringView cell)
    {
        Slot &slot = m_slots[(quintptr(cell.data()) >> 4) & (Slots - 1)];
        if (slot.data == cell.data() && slot.size == cell.size())
            return slot.id;
        const int id = idOf(cell);
        slot = {cell.data(), cell.size(), id};
        return id;
    }

    // By content, in a table of its own: QHash<QString> would want a QString made per lookup.
    int idOf(QStringView text)
    {
        // Grows before inserting so the table stays at most half full; probe runs stay short and a
        // free entry always ends the search.
        if (2 * (m_hashes.size() + 1) > m_table.size())
            grow();
        const size_t hash = qHash(text);
        const size_t mask = m_table.size() - 1;
        // Linear probing: after a collision the next entry is tried, wrapping at the end.
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const int id = m_table[i];
            if (id < 0) {
                m_table[i] = int(m_hashes.size());
                m_hashes.push_back(hash);
                m_texts.append(text.toString());
                return m_table[i];
            }
            // Hashes are compared first, which skips most text comparisons.
            if (m_hashes[size_t(id)] == hash && m_texts[id] == text)
                return id;
        }
    }

private:
    // Doubles the table and reinserts each id by its stored hash, so no text is hashed again.
    void grow()
    {
        std::vector<int> table(m_table.size() * 2, -1);
        const size_t mask = table.size() - 1;
        for (size_t id = 0; id < m_hashes.size(); ++id) {
            size_t i = m_hashes[id] & mask;
            while (table[i] >= 0)
                i = (i + 1) & mask;
            table[i] = int(id);
        }
        m_table = std::move(table);
    }

    static constexpr int Slots = 1024; // a power of two
    struct Slot
    {
        // Address and length of the cell last seen in this slot, and its id.
        const QChar *data = nullptr;
        qsizetype size = -1;
        int id = -1;
    };
    QStringList &m_texts;
    std::vector<Slot> m_slots;
    std::vector<int> m_table;     // ids by hash, -1 where free; a power of two long
    std::vector<size_t> m_hashes; // by id
};

} // namespace

// Texts compare by the Chinese collation for China.
GridProxyModel::GridProxyModel(QObject *parent)
    : QAbstractProxyModel(parent), m_collator(QLocale(QLocale::Chinese, QLocale::China))
{
    // Room numbers and the like are text: "9" before "10" before "101".
    m_collator.setNumericMode(true);
}

// The label shown in place of an empty text in value lists and filter tooltips. setFilter maps it
// back to the empty text, so a real value equal to this label is treated as blank.
QString GridProxyModel::blankText()
{
    return QStringLiteral("(空白)");
}

// Only a QueryModel is taken; any other model leaves no source, which debug builds assert. The
// whole switch sits inside one reset: old connections are cut, caches dropped, filters and sort
// whose field changed removed, and the order rebuilt.
void GridProxyModel::setSourceModel(QAbstractItemModel *model)
{
    beginResetModel();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = qobject_cast<QueryModel *>(model);
    Q_ASSERT(m_source || !model);
    QAbstractProxyModel::setSourceModel(m_source);
    if (m_source) {
        connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this,
                &GridProxyModel::sourceAboutToBeReset);
        connect(m_source, &QAbstractItemModel::modelReset, this, &GridProxyModel::sourceReset);
        connect(m_source, &QAbstractItemModel::rowsInserted, this,
                &GridProxyModel::sourceRowsInserted);
        connect(m_source, &QAbstractItemModel::rowsRemoved, this,
                &GridProxyModel::sourceRowsRemoved);
        connect(m_source, &QAbstractItemModel::dataChanged, this,
                &GridProxyModel::sourceDataChanged);
    }
    invalidate();
    dropStaleSettings();
    m_order = computeOrder();
    rebuildPositions();
    endResetModel();
}

QModelIndex GridProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!m_source || !proxyIndex.isValid() || proxyIndex.row() >= m_order.size())
        return QModelIndex();
    return m_source->index(m_order[proxyIndex.row()], proxyIndex.column());
}

QModelIndex GridProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return QModelIndex();
    // Goes through m_position, so a source row that is filtered out maps to no index.
    const int row = listedRow(sourceIndex.row());
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QModelIndex GridProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= m_order.size() ||
        column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex GridProxyModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

QModelIndex GridProxyModel::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

bool GridProxyModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_order.isEmpty() && columnCount() > 0;
}

int GridProxyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int GridProxyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->columnCount();
}

QVariant GridProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_source)
        return QVariant();
    // Row headings number the listed rows from 1, not the source rows.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    switch (role) {
    case FilteredRole:
        return isFiltered(section);
    case FilterableRole:
        return isFilterable(section);
    case Qt::ToolTipRole:
        if (isFiltered(section)) {
            QStringList values = filter(section);
            // For example, 20 filter values show the first 12 of the sorted list followed by an
            // ellipsis.
            if (values.size() > MaxToolTipValues) {
                values = values.mid(0, MaxToolTipValues);
                values << QStringLiteral("…");
            }
            return QStringLiteral("筛选: ") + values.join(QStringLiteral(", "));
        }
        return QVariant();
    default:
        return m_source->headerData(section, orientation, role);
    }
}

// A column past the source's count means unsorted. The field name is kept so a source reset can
// tell whether the column still holds the same field. relist(true) keeps the rows and only
// reorders them.
void GridProxyModel::sort(int column, Qt::SortOrder order)
{
    if (!m_source)
        return;
    if (column >= m_source->columnCount())
        column = -1;
    m_sortColumn = column;
    m_sortOrder = order;
    m_sortField = column >= 0 ? m_source->column(column).field : QString();
    relist(true);
}

// Built once per column and cached until invalidate. Each source row gets a kind and a 64-bit
// value, so the sort never reads cells: texts get a collation rank, integers and bools their
// value, amounts their units, dates their milliseconds. Null, invalid and blank cells keep the
// default key.
const QVector<GridProxyModel::SortKey> &GridProxyModel::sortKeys(int column) const
{
    const auto found = m_keys.find(column);
    if (found != m_keys.end())
        return found->second;

    const int n = m_source->rowCount();
    QVector<SortKey> keys(n);
    QVector<int> integers; // scaled to amount units when the column also holds amounts
    bool amounts = false;
    QStringList texts;
    TextNumbering textIds(texts);
    for (int r = 0; r < n; ++r) {
        // A cell that textAt yields as text is numbered through the address cache, which is sound
        // because the result set's cells outlive the numbering.
        if (const std::optional<QStringView> text = m_source->textAt(r, column)) {
            if (!text->isEmpty()) // blank sorts with null
                keys[r] = {TextKey, textIds.idOfCell(*text)};
            continue;
        }
        const QVariant v = m_source->value(r, column);
        if (!v.isValid() || v.isNull())
            continue;
        SortKey &k = keys[r];
        const int type = v.metaType().id();
        if (v.metaType() == QMetaType::fromType<Money>()) {
            k = {NumberKey, v.value<Money>().units()};
            amounts = true;
        } else if (isIntegerType(type)) {
            k = {NumberKey, v.toLongLong()};
            integers.append(r);
        } else if (type == QMetaType::Bool) {
            k = {NumberKey, v.toBool() ? 1 : 0};
            integers.append(r);
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            // A double becomes amount units when Money can hold it. Any other non-NaN double goes
            // to the end of the range on its sign's side, and NaN keeps the default key.
            const double d = v.toDouble();
            if (const auto m = Money::fromDouble(d))
                k = {NumberKey, m->units()};
            else if (!qIsNaN(d))
                k = {NumberKey, d < 0 ? std::numeric_limits<qint64>::min()
                                      : std::numeric_limits<qint64>::max()};
            amounts = true;
        } else if (type == QMetaType::QDate) {
            const QDate date = v.toDate();
            if (date.isValid())
                k = {DateKey, date.toJulianDay() * MsPerDay};
        } else if (type == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            if (dt.isValid())
                k = {DateKey,
                     dt.date().toJulianDay() * MsPerDay + dt.time().msecsSinceStartOfDay()};
        } else {
            // Any other type sorts by its text, numbered by content because this string is made
            // here.
            const QString text = v.toString();
            if (text.isEmpty())
                continue; // blank sorts with null
            k = {TextKey, textIds.idOf(text)};
        }
    }
    // Integers were keyed as plain values. Once the column holds any amount they are scaled by
    // Money::Scale, so they compare with amounts in units.
    if (amounts) {
        for (int r : std::as_const(integers))
            keys[r].value = saturatedScale(keys[r].value);
    }
    // Text ids become ranks: texts that collate equal tie, and ties then fall back to the query
    // order.
    if (!texts.isEmpty()) {
        const QVector<qint64> &rank = textRanks(column, texts);
        for (SortKey &k : keys) {
            if (k.kind == TextKey)
                k.value = rank[k.value];
        }
    }
    // The reference returned points into m_keys and holds until invalidate clears it.
    return m_keys.emplace(column, std::move(keys)).first->second;
}

const QVector<qint64> &GridProxyModel::textRanks(int column, const QStringList &texts) const
{
    // A refresh mostly reads the same texts in the same order: their ranks stand.
    TextRanks &known = m_textRanks[column];
    // Ranks live outside invalidate, per column, and are reused only when the list of distinct
    // texts is equal in content and order.
    if (known.texts == texts)
        return known.rank;
    // Collate each distinct text once; rows then sort by its rank.
    std::vector<QCollatorSortKey> collated;
    collated.reserve(texts.size());
    for (const QString &t : texts)
        collated.push_back(m_collator.sortKey(t));
    std::vector<int> byOrder(texts.size());
    std::iota(byOrder.begin(), byOrder.end(), 0);
    // Index sort on precomputed collation keys, so no strings are collated during the comparisons.
    std::sort(byOrder.begin(), byOrder.end(),
              [&](int a, int b) { return collated[a].compare(collated[b]) < 0; });
    QVector<qint64> rank(texts.size());
    qint64 r = 0;
    // Texts that collate equal share a rank; e.g. keys sorting a < b = c < d give ranks 0, 1, 1,
    // 2.
    for (size_t i = 0; i < byOrder.size(); ++i) {
        if (i > 0 && collated[byOrder[i - 1]].compare(collated[byOrder[i]]) != 0)
            ++r;
        rank[byOrder[i]] = r;
    }
    known = {texts, std::move(rank)};
    return known.rank;
}

// Maps each source row to the id of the text it shows, with blank cells as the empty text.
// Filtering and the value lists compare these texts with filter values. Cached per column until
// invalidate.
const GridProxyModel::Distinct &GridProxyModel::distinct(int column) const
{
    const auto found = m_distinct.find(column);
    if (found != m_distinct.end())
        return found->second;
    const int n = m_source->rowCount();
    Distinct d;
    d.id.resize(n);
    TextNumbering ids(d.texts);
    // Masked and memo texts are shown otherwise than stored; the others as stored.
    const GridColumn::Kind kind = m_source->column(column).kind;
    // For masked and memo columns the display text is numbered instead, by content, since it is
    // built per call.
    const bool shownAsStored = kind != GridColumn::Kind::Masked && kind != GridColumn::Kind::Memo;
    for (int r = 0; r < n; ++r) {
        const std::optional<QStringView> cell =
            shownAsStored ? m_source->textAt(r, column) : std::nullopt;
        d.id[r] = cell ? ids.idOfCell(*cell) : ids.idOf(m_source->displayText(r, column));
    }
    return m_distinct.emplace(column, std::move(d)).first->second;
}

// Rows passing every column filter except exceptColumn's, in source order. Each filter becomes an
// accept table by distinct id, so each row costs one lookup per filter; e.g. a column with 30
// distinct texts needs 30 set lookups, not one per row.
QVector<int> GridProxyModel::filteredRows(int exceptColumn) const
{
    struct Test
    {
        const QVector<int> *ids;
        QVector<char> accepted; // per distinct id
    };
    QVector<Test> tests;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        if (it.key() == exceptColumn)
            continue;
        const Distinct &d = distinct(it.key());
        Test t{&d.id, QVector<char>(d.texts.size())};
        // Filter values hold the empty text for blank, which matches the id of blank cells.
        for (int i = 0; i < d.texts.size(); ++i)
            t.accepted[i] = it->values.contains(d.texts[i]);
        tests.append(std::move(t));
    }
    const int n = m_source ? m_source->rowCount() : 0;
    QVector<int> rows;
    rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        bool pass = true;
        for (const Test &t : std::as_const(tests)) {
            if (!t.accepted[(*t.ids)[r]]) {
                pass = false;
                break;
            }
        }
        if (pass)
            rows.append(r);
    }
    return rows;
}

void GridProxyModel::sortRows(QVector<int> &rows) const
{
    // With no valid sort column the rows stay in query order.
    if (m_sortColumn < 0 || !m_source || m_sortColumn >= m_source->columnCount())
        return;
    const QVector<SortKey> &keys = sortKeys(m_sortColumn);
    struct Item
    {
        quint8 kind;
        qint64 value;
        int row;
    };
    // Each key is copied beside its row so the sort works on contiguous items.
    std::vector<Item> items;
    items.reserve(rows.size());
    for (int r : std::as_const(rows))
        items.push_back({keys[r].kind, keys[r].value, r});
    // Ties keep the query's order in both directions.
    if (m_sortOrder == Qt::AscendingOrder) {
        std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
            if (a.kind != b.kind)
                return a.kind < b.kind;
            if (a.value != b.value)
                return a.value < b.value;
            return a.row < b.row;
        });
    } else {
        // Descending reverses the kinds as well, so null and blank rows go last.
        std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
            if (a.kind != b.kind)
                return a.kind > b.kind;
            if (a.value != b.value)
                return a.value > b.value;
            return a.row < b.row;
        });
    }
    for (size_t i = 0; i < items.size(); ++i)
        rows[qsizetype(i)] = items[i].row;
}

QVector<int> GridProxyModel::computeOrder() const
{
    QVector<int> rows = filteredRows(-1);
    sortRows(rows);
    return rows;
}

// Source rows that are not listed map to -1; entries outside the source's range are skipped.
void GridProxyModel::rebuildPositions()
{
    const int n = m_source ? m_source->rowCount() : 0;
    m_position.fill(-1, n);
    for (int i = 0; i < m_order.size(); ++i) {
        if (m_order[i] >= 0 && m_order[i] < n)
            m_position[m_order[i]] = i;
    }
}

// Drops the caches built from source data. m_textRanks stays because textRanks checks its texts
// itself.
void GridProxyModel::invalidate()
{
    m_keys.clear();
    m_distinct.clear();
    m_footers.clear();
}

void GridProxyModel::relist(bool reorderOnly)
{
    QVector<int> order = computeOrder();
    emit listAboutToChange();
    // Only sort passes true, and the filters are then unchanged, so an equal count means the same
    // rows.
    if (reorderOnly && order.size() == m_order.size()) {
        // The same rows in another order: the footers stand.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QVector<int> before = m_order;
        m_order = std::move(order);
        rebuildPositions();
        // Persistent indexes, such as the view's current and selected cells, move to where their
        // source row is now listed: before gives each old row's source row, and listedRow maps it
        // through the new positions.
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex &i : from) {
            const int row = listedRow(before.value(i.row(), -1));
            to.append(row < 0 ? QModelIndex() : index(row, i.column()));
        }
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    } else {
        // Another set of rows: a reset is cheapest for the views, and keeps the header as it is.
        m_footers.clear();
        beginResetModel();
        m_order = std::move(order);
        rebuildPositions();
        endResetModel();
    }
    emit listChanged();
}

// Filters and sort are keyed by column number but remember their field. After a source change, any
// whose column is gone or now holds another field (compared case-insensitively) is dropped, so it
// never applies to a different field.
void GridProxyModel::dropStaleSettings()
{
    const int columns = m_source ? m_source->columnCount() : 0;
    auto fieldOf = [&](int c) { return c < columns ? m_source->column(c).field : QString(); };
    for (auto it = m_filters.begin(); it != m_filters.end();) {
        if (it.key() >= columns || fieldOf(it.key()).compare(it->field, Qt::CaseInsensitive) != 0)
            it = m_filters.erase(it);
        else
            ++it;
    }
    if (m_sortColumn >= 0 && fieldOf(m_sortColumn).compare(m_sortField, Qt::CaseInsensitive) != 0) {
        m_sortColumn = -1;
        m_sortField.clear();
    }
}

// Values for the filter popup: the distinct texts of rows that pass every other column's filter,
// so the list follows the other filters but not this column's own. Blank comes first, then the
// order of each text's first row's sort key, then plain text order; blank is shown as blankText.
QStringList GridProxyModel::distinctValues(int column) const
{
    if (!isFilterable(column))
        return {};
    const Distinct &d = distinct(column);
    const QVector<SortKey> &keys = sortKeys(column);
    // One row per distinct text: its sort key stands for the text.
    QVector<int> firstRow(d.texts.size(), -1);
    for (int r : filteredRows(column)) {
        int &f = firstRow[d.id[r]];
        if (f < 0)
            f = r;
    }
    QVector<int> ids;
    for (int i = 0; i < d.texts.size(); ++i) {
        if (firstRow[i] >= 0)
            ids.append(i);
    }
    std::sort(ids.begin(), ids.end(), [&](int a, int b) {
        const bool blankA = d.texts[a].isEmpty(), blankB = d.texts[b].isEmpty();
        if (blankA != blankB)
            return blankA;
        const SortKey &ka = keys[firstRow[a]], &kb = keys[firstRow[b]];
        if (ka.kind != kb.kind)
            return ka.kind < kb.kind;
        if (ka.value != kb.value)
            return ka.value < kb.value;
        // Equal keys fall back to plain string order, so the list order is fixed.
        return d.texts[a] < d.texts[b];
    });
    QStringList out;
    out.reserve(ids.size());
    for (int i : std::as_const(ids))
        out.append(d.texts[i].isEmpty() ? blankText() : d.texts[i]);
    return out;
}

// Replaces the column's whole filter; blankText among the values stands for blank cells. The
// listed rows change, so relist resets, and the header repaints to show the filtered state.
void GridProxyModel::setFilter(int column, const QStringList &values)
{
    if (!m_source || column < 0 || column >= m_source->columnCount() || !isFilterable(column))
        return;
    Filter f{m_source->column(column).field, {}};
    for (const QString &v : values)
        f.values.insert(v == blankText() ? QString() : v);
    m_filters.insert(column, f);
    relist(false);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void GridProxyModel::clearFilter(int column)
{
    if (!m_filters.remove(column))
        return;
    relist(false);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void GridProxyModel::clearFilters()
{
    // With no filter set nothing changes, and there is no reset.
    if (m_filters.isEmpty())
        return;
    m_filters.clear();
    relist(false);
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Sorted by plain string comparison with blank shown as blankText; the header's tooltip lists
// these.
QStringList GridProxyModel::filter(int column) const
{
    const auto it = m_filters.constFind(column);
    if (it == m_filters.constEnd())
        return {};
    QStringList out;
    for (const QString &v : it->values)
        out.append(v.isEmpty() ? blankText() : v);
    std::sort(out.begin(), out.end());
    return out;
}

bool GridProxyModel::isFilterable(int column) const
{
    // A masked column would list its secrets' lengths and nothing useful.
    return m_source && column >= 0 && column < m_source->columnCount() &&
           m_source->column(column).kind != GridColumn::Kind::Masked;
}

// Count is the number of listed rows. Sum adds the listed rows' values and is cached until
// invalidate or a relisting reset. Money values, doubles Money can hold and texts Money::parse
// reads add as amounts. Integers add apart and join the amount only when some amount was seen;
// e.g. integers 2 and 3 beside one amount add Money::fromInt(5) to it.
QString GridProxyModel::footerText(int column) const
{
    if (!m_source || column < 0 || column >= m_source->columnCount())
        return QString();
    const GridColumn::Footer kind = m_source->column(column).footer;
    if (kind == GridColumn::Footer::None)
        return QString();
    if (kind == GridColumn::Footer::Count)
        return QString::number(m_order.size());
    const auto cached = m_footers.constFind(column);
    if (cached != m_footers.constEnd())
        return *cached;

    Money amount;
    qint64 integer = 0;
    bool amounts = false;
    QString text;
    try {
        for (int r : m_order) {
            const QVariant v = m_source->value(r, column);
            if (!v.isValid() || v.isNull())
                continue;
            const int type = v.metaType().id();
            if (v.metaType() == QMetaType::fromType<Money>()) {
                amount += v.value<Money>();
                amounts = true;
            } else if (isIntegerType(type)) {
                // Integer overflow is reported the same way as amount overflow, through
                // MoneyOverflow.
                if (qAddOverflow(integer, v.toLongLong(), &integer))
                    throw MoneyOverflow();
            } else if (type == QMetaType::Double || type == QMetaType::Float) {
                if (const auto m = Money::fromDouble(v.toDouble())) {
                    amount += *m;
                    amounts = true;
                }
            } else if (type == QMetaType::QString) {
                if (const auto m = Money::parse(v.toString())) {
                    amount += *m;
                    amounts = true;
                }
            }
        }
        text = amounts ? (amount + Money::fromInt(integer)).toString() : QString::number(integer);
    } catch (const MoneyOverflow &) {
        text = QStringLiteral("溢出");
    }
    m_footers.insert(column, text);
    return text;
}

// The reset begins with the source's, so no view reads rows of the old order against the new
// source.
void GridProxyModel::sourceAboutToBeReset()
{
    emit listAboutToChange();
    beginResetModel();
}

// Rebuilds as setSourceModel does (caches, stale filters and sort, the order), then ends the reset
// begun in sourceAboutToBeReset.
void GridProxyModel::sourceReset()
{
    invalidate();
    dropStaleSettings();
    m_order = computeOrder();
    rebuildPositions();
    endResetModel();
    emit listChanged();
}

void GridProxyModel::sourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    emit listAboutToChange();
    invalidate();
    const int count = last - first + 1;
    // Listed source rows at or past first are renumbered by the inserted count; e.g. inserting 2
    // rows at 5 turns listed source row 7 into 9.
    for (int &r : m_order) {
        if (r >= first)
            r += count;
    }
    // Listed at the end, whatever the sort and filters, so the operator sees the new row.
    const int at = int(m_order.size());
    beginInsertRows(QModelIndex(), at, at + count - 1);
    for (int r = first; r <= last; ++r)
        m_order.append(r);
    rebuildPositions();
    endInsertRows();
    emit listChanged();
}

void GridProxyModel::sourceRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    emit listAboutToChange();
    invalidate();
    const int count = last - first + 1;
    QVector<int> gone;
    for (int i = 0; i < m_order.size(); ++i) {
        int &r = m_order[i];
        if (r > last)
            r -= count;
        else if (r >= first)
            gone.append(i);
    }
    // Removed from the back so the earlier indexes in gone stay valid; each listed row removed
    // gets its own pair of signals.
    for (int i = int(gone.size()) - 1; i >= 0; --i) {
        beginRemoveRows(QModelIndex(), gone[i], gone[i]);
        m_order.remove(gone[i]);
        endRemoveRows();
    }
    rebuildPositions();
    emit listChanged();
}

// Changed rows are reported at their listed place, one row at a time, and rows not listed are
// skipped. The order is not recomputed, so a changed row stays put even if it no longer sorts
// there or passes the filters.
void GridProxyModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    invalidate();
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const int row = listedRow(r);
        if (row >= 0)
            emit dataChanged(index(row, topLeft.column()), index(row, bottomRight.column()));
    }
}
