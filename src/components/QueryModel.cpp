/*
 * Exposes a Query as a read-only table model for the grids. setColumns fixes which fields appear
 * and how, and setQuery follows the query's signals. rebuild resolves the configured columns
 * against the query's columns and caches the row count. Reads go through queryColumn to the
 * query's values, and displayText turns those into the text each column kind shows. data adds
 * alignment from isNumeric and tool tips for memo columns.
 */
#include "QueryModel.h"

#include "Dates.h"
#include "Money.h"
#include "Query.h"

namespace {

// The longest memo tool tip, in characters, before it is cut and marked with an ellipsis.
constexpr int MaxToolTip = 2000;

} // namespace

QueryModel::QueryModel(QObject *parent) : QAbstractTableModel(parent) {}

void QueryModel::setQuery(Query *query)
{
    // Setting the same query again does nothing, not even a reset.
    if (m_query == query)
        return;
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (query) {
        connect(query, &Query::reset, this, &QueryModel::queryReset);
        connect(query, &Query::rowChanged, this, &QueryModel::queryRowChanged);
        connect(query, &Query::rowInserted, this, &QueryModel::queryRowInserted);
        connect(query, &Query::rowRemoved, this, &QueryModel::queryRowRemoved);
        connect(query, &QObject::destroyed, this, &QueryModel::queryReset);
    }
    rebuild();
}

void QueryModel::setColumns(const QList<GridColumn> &columns)
{
    m_configured = columns;
    rebuild();
}

void QueryModel::rebuild()
{
    beginResetModel();
    resolveColumns();
    // The row count is cached, so the model's count changes only through the reset, insert and
    // remove notifications.
    m_rowCount = m_query && m_query->isActive() ? m_query->rowCount() : 0;
    endResetModel();
}

void QueryModel::resolveColumns()
{
    m_columns = m_configured;
    const bool active = m_query && m_query->isActive();
    // Without configured columns, an active query shows one column per query column, in query
    // order. These columns have no heading, so the field name heads each one.
    if (m_columns.isEmpty() && active) {
        for (int i = 0; i < m_query->columnCount(); ++i) {
            GridColumn c;
            c.field = m_query->columnName(i);
            m_columns.append(c);
        }
    }
    m_queryColumns.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        m_queryColumns[i] = active ? m_query->columnIndex(m_columns[i].field) : -1;
}

void QueryModel::queryReset()
{
    rebuild();
}

void QueryModel::queryRowChanged(int row)
{
    // Rows outside the cached count are ignored, and so is any change while there are no columns.
    if (row < 0 || row >= m_rowCount || m_columns.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void QueryModel::queryRowInserted(int row)
{
    // One row per signal; the cached count grows in step, so rowCount matches what the views were
    // told.
    beginInsertRows(QModelIndex(), row, row);
    ++m_rowCount;
    endInsertRows();
}

void QueryModel::queryRowRemoved(int row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    --m_rowCount;
    endRemoveRows();
}

bool QueryModel::isNumeric(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return false;
    // Currency columns are always numeric and Masked, Date and Memo columns never are; a Plain
    // column depends on its query column's type.
    switch (m_columns[column].kind) {
    case GridColumn::Kind::Currency:
        return true;
    case GridColumn::Kind::Plain:
        break;
    default:
        return false;
    }
    const int qc = queryColumn(column);
    if (qc < 0 || !m_query)
        return false;
    const Query::Column &c = m_query->column(qc);
    // An untyped column counts as numeric only when its type is Number; a typed one is numeric for
    // Integer, Key, Currency or Number.
    if (!c.typed && c.type != LogicalType::Number)
        return false;
    switch (c.type) {
    case LogicalType::Integer:
    case LogicalType::Key:
    case LogicalType::Currency:
    case LogicalType::Number:
        return true;
    default:
        return false;
    }
}

QVariant QueryModel::value(int row, int column) const
{
    const int qc = queryColumn(column);
    // Checked against the query's live row count, not the cached one.
    if (qc < 0 || !m_query || row < 0 || row >= m_query->rowCount())
        return QVariant();
    return m_query->value(row, qc);
}

std::optional<QStringView> QueryModel::textAt(int row, int column) const
{
    const int qc = queryColumn(column);
    if (qc < 0 || !m_query || row < 0 || row >= m_query->rowCount())
        return std::nullopt;
    return m_query->textAt(row, qc);
}

QString QueryModel::displayText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    return displayText(value(row, column), m_columns[column].kind);
}

QString QueryModel::displayText(const QVariant &value, GridColumn::Kind kind)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (kind) {
    case GridColumn::Kind::Masked:
        // One asterisk per character of the text, so a four-character value shows as ****.
        return QString(Query::displayText(value).size(), u'*');
    case GridColumn::Kind::Date:
        // Date-time values show only their date; other values show as the query formats them.
        if (value.metaType().id() == QMetaType::QDateTime)
            return Dates::dateText(value.toDateTime().date());
        return Query::displayText(value);
    case GridColumn::Kind::Memo: {
        const QString text = Query::displayText(value);
        qsizetype end = 0;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        if (end == text.size())
            return text;
        // Lines after the first are hinted at, not shown.
        const bool more = !QStringView(text).mid(end).trimmed().isEmpty();
        return text.left(end) + (more ? QStringLiteral("…") : QString());
    }
    case GridColumn::Kind::Currency:
    case GridColumn::Kind::Plain:
        return Query::displayText(value);
    }
    // Reached only for a kind outside the listed ones.
    return Query::displayText(value);
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columns.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case ValueRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Numeric columns are right-aligned and all others left-aligned.
        return int((isNumeric(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ToolTipRole: {
        const GridColumn::Kind kind = m_columns[index.column()].kind;
        if (kind != GridColumn::Kind::Memo)
            return QVariant();
        const QString text = Query::displayText(value(index.row(), index.column()));
        // No tip when the cell already shows the whole text, as for a single-line memo.
        if (text == displayText(index.row(), index.column()))
            return QVariant();
        return text.size() > MaxToolTip ? text.left(MaxToolTip) + QStringLiteral("…") : text;
    }
    default:
        return QVariant();
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return QVariant();
    const GridColumn &c = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        // The field name stands in when a column has no heading.
        return c.heading.isEmpty() ? c.field : c.heading;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    // Never editable in place: windows edit through their own forms.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}
