/*
 * Query keeps a statement text, runs it through Connection and holds the whole result in memory
 * column by column. Typed values live in m_values; on SQLite, columns whose typed form differs
 * from the value as read also keep that raw form in m_raw. open() translates the statement, loads
 * every row and moves to the first one. Every move first posts a pending change. edit, append and
 * setValue change the cached row, and post() writes it back with INSERT or UPDATE ... RETURNING,
 * finding the stored row by ctid and xmin on PostgreSQL, or by rowid plus the values as read on
 * SQLite.
 */
#include "Query.h"

#include "Connection.h"
#include "Dates.h"
#include "DbError.h"
#include "FileCells.h"
#include "Money.h"
#include "ServerCells.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Names the expected kind of value in convertWrite's refusal message; Text, LongText and any other
// type read as 文本.
QString typeName(LogicalType type)
{
    switch (type) {
    case LogicalType::Integer:
    case LogicalType::Key:
        return QStringLiteral("整数");
    case LogicalType::Currency:
        return QStringLiteral("金额");
    case LogicalType::Number:
        return QStringLiteral("数字");
    case LogicalType::Date:
        return QStringLiteral("日期 (yyyy-mm-dd)");
    case LogicalType::DateTime:
        return QStringLiteral("日期时间 (yyyy-mm-dd hh:mm:ss)");
    case LogicalType::Boolean:
        return QStringLiteral("是/否");
    default:
        return QStringLiteral("文本");
    }
}

// The engine type a column's cells are kept in as read: what convertRead gives back unchanged.
constexpr int kAnyType = -1;  // an untyped column that is not a number: whatever was read
// No metatype id is -2, so a column marked with it never matches a cell and always goes through
// convertRead.
constexpr int kNoneType = -2; // amounts: always converted
// Gives the metatype a column's cells must already have to be stored without conversion. For
// example, a typed Integer column keeps a LongLong cell as it is, while an Int cell is converted.
// Untyped columns other than Number take anything. Currency, Number and DateTime are always
// converted.
int asIsType(const Query::Column &column)
{
    if (!column.typed)
        return column.type == LogicalType::Number ? kNoneType : kAnyType;
    switch (column.type) {
    case LogicalType::Integer:
    case LogicalType::Key:
        return QMetaType::LongLong;
    case LogicalType::Date:
        return QMetaType::QDate;
    case LogicalType::DateTime:
        return QMetaType::QDateTime;
    case LogicalType::Boolean:
        return QMetaType::Bool;
    case LogicalType::Text:
    case LogicalType::LongText:
        return QMetaType::QString;
    default:
        return kNoneType;
    }
}

// How a PostgreSQL column is read from the client library's buffers: only where that gives
// what the ordinary read followed by convertRead would.
ServerCells::Kind directRead(const Query::Column &column, ServerCells::Kind server)
{
    using K = ServerCells::Kind;
    // Untyped columns are read directly only where convertRead would change nothing or would read
    // an amount: Number columns from numerics, all other untyped columns from text.
    if (!column.typed) {
        if (column.type == LogicalType::Number)
            return server == K::Numeric ? server : K::Other;
        return server == K::Text ? server : K::Other;
    }
    // DateTime has no direct read, so it always takes the ordinary read followed by convertRead.
    switch (column.type) {
    case LogicalType::Text:
    case LogicalType::LongText:
        return server == K::Text ? server : K::Other;
    case LogicalType::Integer:
    case LogicalType::Key:
        return server == K::Integer ? server : K::Other;
    case LogicalType::Currency:
    case LogicalType::Number:
        return server == K::Numeric ? server : K::Other;
    case LogicalType::Date:
        return server == K::Date ? server : K::Other;
    case LogicalType::Boolean:
        return server == K::Boolean ? server : K::Other;
    default:
        return K::Other;
    }
}

// Reads one cell through the client library's buffers; false when it must be read as usual.
bool readDirect(ServerCells &server, ServerCells::Kind kind, int column, CellColumn &into)
{
    using K = ServerCells::Kind;
    // A null is appended before the kind is looked at, so a null cell never falls back to the
    // ordinary read.
    if (server.isNull(column)) {
        into.appendNull();
        return true;
    }
    switch (kind) {
    case K::Text: {
        const QByteArrayView utf8 = server.bytes(column);
        // The column gets the UTF-8 bytes together with a function that makes the QString from
        // them.
        into.appendText(utf8, [utf8] { return QString::fromUtf8(utf8); });
        return true;
    }
    case K::Integer:
        // When the library's reader yields nothing, false makes the caller append q.value for this
        // cell instead.
        if (const auto v = server.integer(column)) {
            into.appendPacked(QMetaType::LongLong, *v);
            return true;
        }
        return false;
    case K::Numeric:
        if (const auto m = server.money(column)) {
            static const int moneyType = QMetaType::fromType<Money>().id();
            // Amounts are stored packed as their unit count under Money's metatype id. Dates below
            // are stored as Julian day numbers, and booleans as 0 or 1.
            into.appendPacked(moneyType, m->units());
            return true;
        }
        return false;
    case K::Date:
        if (const auto d = server.date(column)) {
            into.appendPacked(QMetaType::QDate, d->toJulianDay());
            return true;
        }
        return false;
    case K::Boolean:
        if (const auto b = server.boolean(column)) {
            into.appendPacked(QMetaType::Bool, *b ? 1 : 0);
            return true;
        }
        return false;
    case K::Other:
        return false;
    }
    return false;
}

// Doubles follow fromDouble's shortest-text rule. Integers must fit fromInt's range, and an
// overflow gives nullopt instead of throwing. Any other type is parsed from its text, so "12.50"
// becomes 125000 units.
std::optional<Money> moneyOf(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        try {
            return Money::fromInt(v.toLongLong());
        } catch (const std::exception &) {
            return std::nullopt;
        }
    default:
        return Money::parse(v.toString());
    }
}

} // namespace

// Holds a reference to the connection, so the Connection must outlive the Query.
Query::Query(Connection &connection, QObject *parent) : QObject(parent), m_connection(connection) {}

Query::~Query() = default;

void Query::setSql(const QString &statement)
{
    m_sql = statement;
}

void Query::addLine(const QString &line)
{
    // Lines are joined with CRLF. The first line becomes the text with no leading break.
    m_sql = m_sql.isEmpty() ? line : m_sql + QStringLiteral("\r\n") + line;
}

void Query::clearSql()
{
    m_sql.clear();
}

// Hands m_sql to the connection and leaves the cached rows, state and position untouched.
int Query::execute()
{
    return m_connection.execute(m_sql);
}

void Query::open()
{
    close();
    // Translation supplies the engine's statement, the table the rows belong to, and how many
    // leading row-id columns come before the visible ones.
    const TranslatedStatement t = m_connection.translate(m_sql, true);
    m_nativeSql = t.sql;
    m_baseTable = t.baseTable;
    m_rowIdColumns = t.rowIdColumns;
    {
        // The busy scope covers only the load; the state change and signals below come after it
        // ends.
        const Connection::BusyScope busy(m_connection);
        load();
    }
    setState(State::Browse);
    m_current = -1;
    m_eof = m_bof = true;
    // An empty result leaves current at -1 with both eof and bof set.
    if (m_rowCount > 0) {
        m_current = 0;
        m_eof = m_bof = false;
    }
    emit reset();
    emit currentChanged(m_current);
}

void Query::load()
{
    QSqlQuery q = m_connection.runNative(m_nativeSql);
    // Until every row is read the rows held before stay at hand: a read that breaks off (a
    // damaged file, a lost server) puts them back.
    struct
    {
        QVector<Column> columns;
        QVector<CellColumn> values;
        QVector<CellColumn> raw;
        QVector<bool> rawApart;
        QVector<CellColumn> rowIds;
        int rowCount;
        bool keepRaw;
    } before{std::exchange(m_columns, {}),
             std::exchange(m_values, {}),
             std::exchange(m_raw, {}),
             std::exchange(m_rawApart, {}),
             std::exchange(m_rowIds, {}),
             std::exchange(m_rowCount, 0),
             m_keepRaw};
    // Every row field was taken out above with std::exchange, so readRows fills empty containers.
    // On any exception the earlier result is moved back before rethrowing, so the caller still
    // sees it.
    try {
        readRows(q);
    } catch (...) {
        m_columns = std::move(before.columns);
        m_values = std::move(before.values);
        m_raw = std::move(before.raw);
        m_rawApart = std::move(before.rawApart);
        m_rowIds = std::move(before.rowIds);
        m_rowCount = before.rowCount;
        // m_keepRaw was copied, not cleared, because readRows sets it again for the new result.
        m_keepRaw = before.keepRaw;
        throw;
    }
}

void Query::readRows(QSqlQuery &q)
{
    const QSqlRecord rec = q.record();
    const TableDef *table = Schema::table(m_baseTable);
    // The first m_rowIdColumns fields are row ids held in m_rowIds. Visible column c is record
    // field c + m_rowIdColumns everywhere below.
    for (int i = m_rowIdColumns; i < rec.count(); ++i) {
        const QString reported = rec.fieldName(i);
        Column c;
        // Only a column of the base table gets a tableColumn index. That index is what setValue,
        // post, returningList and rowIdWhere treat as writable.
        c.name = Schema::canonicalColumn(reported, table);
        const ColumnDef *def = table ? table->column(c.name) : nullptr;
        if (table && def)
            c.tableColumn = table->indexOf(c.name);
        // A name outside the base table still takes its type from any table that defines it, but
        // it stays unwritable.
        if (!def)
            def = Schema::anyColumn(c.name);
        if (def) {
            c.typed = true;
            c.type = def->type;
        } else {
            c.type = LogicalType::Text;
            if (rec.field(i).metaType().id() == QMetaType::Double)
                c.type = LogicalType::Number; // engine numerics (sums) read as exact amounts
        }
        m_columns.append(c);
    }
    const int n = rec.count();
    const int columns = n - m_rowIdColumns;
    // PostgreSQL finds a stored row by its row version alone: the values as read are only
    // compared when writing back on SQLite.
    m_keepRaw = m_connection.engine() == Engine::SQLite;
    m_values.resize(columns);
    m_raw.resize(columns);
    // No column starts with a separate raw copy. A copy is made only when a cell's typed value
    // first differs from what was read.
    m_rawApart.fill(false, columns);
    m_rowIds.resize(m_rowIdColumns);
    // The as-is type is worked out once per column, not once per cell.
    std::vector<int> asIs(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        asIs[size_t(c)] = asIsType(m_columns[c]);
    // On PostgreSQL (no raw copies) most cells are read from the client library's buffers.
    ServerCells server(q);
    std::vector<ServerCells::Kind> direct(static_cast<size_t>(columns), ServerCells::Kind::Other);
    // Direct reads are set up only when no raw copies are kept, so never on SQLite.
    if (server.valid() && !m_keepRaw) {
        for (int c = 0; c < columns; ++c)
            direct[size_t(c)] = directRead(m_columns[c], server.kind(c + m_rowIdColumns));
    }
    // On SQLite every cell is read from the driver's statement.
    FileCells file(q);
    const bool fromFile = file.valid();
    // A cell as the driver reads it, kept as read or converted.
    const auto append = [&](int c, QVariant raw) {
        // A null goes into the typed column, and also into the raw copy if the column has one.
        if (raw.isNull()) {
            m_values[c].appendNull();
            if (m_rawApart[c])
                m_raw[c].appendNull();
            return;
        }
        const int type = asIs[size_t(c)];
        // A cell that already has the as-is type is stored once, with no conversion.
        if (type == kAnyType || type == raw.metaType().id()) {
            if (m_rawApart[c])
                m_raw[c].append(raw);
            m_values[c].appendPresent(std::move(raw));
            return;
        }
        QVariant typed = convertRead(raw, m_columns[c]);
        // The first cell whose converted value differs splits the column: separateRaw copies the
        // earlier cells, which were identical so far, and from then on each cell goes into both.
        // For example, a Currency column read as the double 12.5 splits at its first row, because
        // Money(125000 units) is not that double.
        if (m_keepRaw && !m_rawApart[c] && !CellColumn::identical(raw, typed))
            separateRaw(c);
        m_values[c].append(std::move(typed));
        if (m_rawApart[c])
            m_raw[c].append(raw);
    };
    // The same for SQLite's texts and integers that are kept as read, without a QVariant.
    const auto appendFromFile = [&](int c) {
        const int type = asIs[size_t(c)];
        switch (file.at(c + m_rowIdColumns)) {
        case FileCells::Type::Null:
            m_values[c].appendNull();
            if (m_rawApart[c])
                m_raw[c].appendNull();
            return;
        case FileCells::Type::Text:
            // Text skips the QVariant only while the column has no raw copy; otherwise value() and
            // append put the cell into both copies.
            if ((type == kAnyType || type == QMetaType::QString) && !m_rawApart[c]) {
                m_values[c].appendText(file.utf8(), [&file] { return file.text(); });
                return;
            }
            break;
        case FileCells::Type::Integer:
            // An integer that needs no conversion is stored packed, and also in the raw copy if
            // one exists.
            if (type == kAnyType || type == QMetaType::LongLong) {
                const qint64 value = file.integer();
                if (m_rawApart[c])
                    m_raw[c].append(qlonglong(value));
                m_values[c].appendPacked(QMetaType::LongLong, value);
                return;
            }
            break;
        default:
            break;
        }
        // Floats, blobs, and texts or integers that need conversion take the driver-like value
        // through the general path.
        append(c, file.value());
    };
    // When FileCells is valid it steps the statement itself, and q is not advanced.
    while (fromFile ? file.next() : q.next()) {
        for (int i = 0; i < m_rowIdColumns; ++i)
            m_rowIds[i].append(fromFile ? file.value(i) : q.value(i));
        if (fromFile) {
            for (int c = 0; c < columns; ++c)
                appendFromFile(c);
            ++m_rowCount;
            continue;
        }
        // When the buffers don't match the query's current row, every cell of this row is read the
        // ordinary way.
        const bool fromBuffers = server.valid() && server.atRow(q);
        for (int c = 0; c < columns; ++c) {
            const ServerCells::Kind kind = direct[size_t(c)];
            if (fromBuffers && kind != ServerCells::Kind::Other &&
                readDirect(server, kind, c + m_rowIdColumns, m_values[c]))
                continue;
            append(c, q.value(c + m_rowIdColumns));
        }
        ++m_rowCount;
    }
    for (CellColumn &values : m_values)
        values.endAppending();
    // A read that broke off part way is not a short list.
    const QSqlError failed = fromFile ? file.error() : q.lastError();
    // If fail throws, load's handler puts the earlier rows back, so a broken-off read never looks
    // like a short result.
    if (failed.isValid())
        m_connection.fail(failed, m_nativeSql);
}

// Leaves m_columns and m_keepRaw alone. close clears the columns itself, and load replaces them.
void Query::clearRows()
{
    m_values.clear();
    m_raw.clear();
    m_rawApart.clear();
    m_rowIds.clear();
    m_rowCount = 0;
}

// Makes the raw copy from the current values. It must run before a differing value is stored,
// while the two still agree. Without m_keepRaw it does nothing, and rawAt then falls back to
// m_values.
void Query::separateRaw(int column)
{
    if (m_rawApart[column] || !m_keepRaw)
        return;
    m_raw[column] = m_values[column];
    m_rawApart[column] = true;
}

// A column with no separate copy has raw values equal to its typed ones.
QVariant Query::rawAt(int row, int column) const
{
    return m_rawApart[column] ? m_raw[column].at(row) : m_values[column].at(row);
}

// Separating first means the raw column keeps the value as read while the typed value changes.
void Query::setTyped(int row, int column, const QVariant &typed)
{
    separateRaw(column);
    m_values[column].set(row, typed);
}

// An identical pair on an unsplit column is stored once. A differing pair splits the column first,
// so that the raw value lands in m_raw.
void Query::setCell(int row, int column, const QVariant &typed, const QVariant &raw)
{
    if (m_keepRaw && !m_rawApart[column] && !CellColumn::identical(raw, typed))
        separateRaw(column);
    m_values[column].set(row, typed);
    if (m_rawApart[column])
        m_raw[column].set(row, raw);
}

// A full copy of one row: typed values, raw values and row ids. It serves as the edit backup and
// as the row in a RowMark.
Query::Row Query::rowAt(int row) const
{
    Row r;
    const int columns = int(m_columns.size());
    r.values.resize(columns);
    r.raw.resize(columns);
    for (int c = 0; c < columns; ++c) {
        r.values[c] = m_values[c].at(row);
        r.raw[c] = rawAt(row, c);
    }
    for (const CellColumn &id : m_rowIds)
        r.rowId.append(id.at(row));
    return r;
}

// value(c) gives a null QVariant for an index past the end of a shorter Row.
void Query::setRow(int row, const Row &values)
{
    for (int c = 0; c < m_columns.size(); ++c)
        setCell(row, c, values.values.value(c), values.raw.value(c));
    for (int i = 0; i < m_rowIds.size(); ++i)
        m_rowIds[i].set(row, values.rowId.value(i));
}

// The new row is all null, with a raw cell added only in columns that have a raw copy.
void Query::appendRow()
{
    for (CellColumn &c : m_values)
        c.append(QVariant());
    for (int c = 0; c < m_raw.size(); ++c) {
        if (m_rawApart[c])
            m_raw[c].append(QVariant());
    }
    for (CellColumn &id : m_rowIds)
        id.append(QVariant());
    ++m_rowCount;
}

void Query::removeRow(int row)
{
    for (CellColumn &c : m_values)
        c.removeAt(row);
    for (int c = 0; c < m_raw.size(); ++c) {
        if (m_rawApart[c])
            m_raw[c].removeAt(row);
    }
    for (CellColumn &id : m_rowIds)
        id.removeAt(row);
    --m_rowCount;
}

// Signals go out only when something was open, so a second close emits nothing.
void Query::close()
{
    const bool wasActive = m_state != State::Inactive;
    clearRows();
    m_columns.clear();
    m_current = -1;
    m_eof = m_bof = true;
    setState(State::Inactive);
    if (wasActive) {
        emit reset();
        emit currentChanged(-1);
    }
}

// Turns a value as read into the column's logical type and returns it unchanged when that fails.
// For example, "2024-03-01" becomes a QDate in a Date column and midnight of that day in a
// DateTime column, while an unreadable date text stays text.
QVariant Query::convertRead(const QVariant &raw, const Column &column) const
{
    if (raw.isNull())
        return QVariant();
    if (!column.typed && column.type != LogicalType::Number)
        return raw;
    switch (column.type) {
    case LogicalType::Integer:
    case LogicalType::Key:
        // PostgreSQL's integer columns read as int: spared the general conversion.
        if (raw.metaType().id() == QMetaType::Int)
            return qlonglong(*static_cast<const int *>(raw.constData()));
        return raw.toLongLong();
    case LogicalType::Currency:
    case LogicalType::Number: {
        if (const auto m = moneyOf(raw))
            return QVariant::fromValue(*m);
        return raw;
    }
    case LogicalType::Date:
        if (raw.metaType().id() == QMetaType::QDate)
            return raw;
        if (raw.metaType().id() == QMetaType::QDateTime)
            return raw.toDateTime().date();
        if (const auto d = Dates::parseDate(raw.toString()))
            return *d;
        return raw;
    case LogicalType::DateTime:
        if (raw.metaType().id() == QMetaType::QDateTime)
            return raw;
        if (const auto d = Dates::parseDateTime(raw.toString()))
            return *d;
        if (const auto d = Dates::parseDate(raw.toString()))
            return QDateTime(*d, QTime(0, 0));
        return raw;
    case LogicalType::Boolean:
        if (raw.metaType().id() == QMetaType::Bool)
            return raw;
        // Any other type counts as true when its integer value is non-zero, so -1 is true.
        return raw.toLongLong() != 0;
    case LogicalType::Text:
    case LogicalType::LongText:
        return raw.toString();
    }
    return raw;
}

// Invalid and null both give an empty string. Money uses its shortest text, dates use the fixed
// forms, booleans give 1 or 0, and doubles give the shortest round-trip text in 'g' form.
QString Query::displayText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.canConvert<Money>() && v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return Dates::dateText(v.toDate());
    case QMetaType::QDateTime:
        return Dates::dateTimeText(v.toDateTime());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return v.toString();
    }
}

// A case-insensitive linear search: the first match wins, and -1 means no match.
int Query::columnIndex(QStringView name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Query::requireColumn(QStringView name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("结果集中没有 \"%1\" 列。").arg(name), m_sql);
    return i;
}

// An inactive query and a missing current row give different messages, and the statement is
// attached to both.
void Query::requireCurrent() const
{
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("查询没有打开。"), m_sql);
    if (m_current < 0 || m_current >= m_rowCount)
        throw DbError(QStringLiteral("没有当前记录。"), m_sql);
}

void Query::requireModifiable() const
{
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("查询没有打开。"), m_sql);
    if (!canModify())
        throw DbError(QStringLiteral("这个查询的结果不能修改。"), m_sql);
}

// The column is checked before the current row, so an unknown name is reported even when the
// result is empty.
QVariant Query::value(QStringView name) const
{
    const int c = requireColumn(name);
    requireCurrent();
    return m_values[c].at(m_current);
}

QString Query::text(QStringView name) const
{
    return displayText(value(name));
}

// Checks and converts a value being written into the column's logical type, throwing DbError that
// names the column whenever it refuses. Null or invalid input gives a null result. So does blank
// text in any column that is not a text column.
QVariant Query::convertWrite(const QVariant &v, const Column &column)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    const bool isText = v.metaType().id() == QMetaType::QString;
    const QString s = isText ? v.toString() : QString();
    // refuse always throws; its QVariant return type only lets it stand inside return expressions.
    auto refuse = [&]() -> QVariant {
        throw DbError(QStringLiteral("\"%1\" 列的值 \"%2\" 不是有效的%3。")
                          .arg(column.name, displayText(v), typeName(column.type)));
    };
    if (column.type == LogicalType::Text || column.type == LogicalType::LongText) {
        const QString text = isText ? s : displayText(v);
        // A text column takes any value through its display text, but refuses it when
        // SqlTranslator reports a character that cannot be stored.
        if (const qsizetype bad = SqlTranslator::invalidCharacter(text); bad >= 0)
            throw DbError(QStringLiteral("\"%1\" 列的文本含有不能保存的字符 (%2),没有写入。")
                              .arg(column.name, SqlTranslator::invalidCharacterText(text, bad)));
        return text;
    }
    if (isText && s.trimmed().isEmpty())
        return QVariant();
    switch (column.type) {
    case LogicalType::Integer:
    case LogicalType::Key: {
        qlonglong n = 0;
        bool ok = false;
        if (isText) {
            n = s.trimmed().toLongLong(&ok);
        } else {
            const int id = v.metaType().id();
            ok = id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt ||
                 id == QMetaType::ULongLong || id == QMetaType::Short;
            // A ULongLong above maxInteger is refused here, before it is turned into a signed
            // value.
            if (id == QMetaType::ULongLong && v.toULongLong() > quint64(Schema::maxInteger))
                ok = false;
            n = v.toLongLong();
        }
        if (!ok)
            return refuse();
        // Parsed text and native integer types both end at the schema's range check, so 2^40
        // passes only if maxInteger allows it.
        if (n < Schema::minInteger || n > Schema::maxInteger)
            throw DbError(QStringLiteral("\"%1\" 列的值 %2 超出了整数的范围 (%3 到 %4)。")
                              .arg(column.name)
                              .arg(n)
                              .arg(Schema::minInteger)
                              .arg(Schema::maxInteger));
        return n;
    }
    case LogicalType::Currency:
    case LogicalType::Number: {
        std::optional<Money> m;
        if (v.metaType() == QMetaType::fromType<Money>())
            m = v.value<Money>();
        else
            m = isText ? Money::parse(s) : moneyOf(v);
        if (!m)
            return refuse();
        // The limit on units is the same on both sides of zero, and the message shows it as Money
        // text.
        if (m->units() > Schema::maxAmountUnits || m->units() < -Schema::maxAmountUnits)
            throw DbError(QStringLiteral("\"%1\" 列的值 %2 超出了能保存的范围 (绝对值最大 %3)。")
                              .arg(column.name, m->toString(),
                                   Money::fromUnits(Schema::maxAmountUnits).toString()));
        return QVariant::fromValue(*m);
    }
    case LogicalType::Date: {
        if (v.metaType().id() == QMetaType::QDate)
            return v.toDate().isValid() ? v : refuse();
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().date();
        // s is empty unless the input was text, so any other type reaching this point is refused.
        if (const auto d = Dates::parseDate(s.trimmed()))
            return *d;
        return refuse();
    }
    case LogicalType::DateTime: {
        if (v.metaType().id() == QMetaType::QDateTime)
            return v;
        if (v.metaType().id() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (const auto d = Dates::parseDateTime(s.trimmed()))
            return *d;
        if (const auto d = Dates::parseDate(s.trimmed()))
            return QDateTime(*d, QTime(0, 0));
        return refuse();
    }
    case LogicalType::Boolean: {
        if (v.metaType().id() == QMetaType::Bool)
            return v;
        const QString t = isText ? s.trimmed().toLower() : displayText(v);
        // Text is trimmed and lower-cased first, so " TRUE " is true. Other types compare by
        // display text, so the integer 1 gives "1".
        if (t == u"1" || t == u"-1" || t == u"true")
            return true;
        if (t == u"0" || t == u"false")
            return false;
        return refuse();
    }
    default:
        return v;
    }
}

// Turns a typed value into what a bound parameter carries. Amounts, dates and date-times become
// their text, and booleans become bool on PostgreSQL and 0 or 1 elsewhere. A missing value becomes
// a null of a concrete type.
QVariant Query::bindValue(const QVariant &typed, const Column &column, Engine engine)
{
    const bool pg = engine == Engine::PostgreSQL;
    if (!typed.isValid()) {
        // A typed null, so the engine knows what the parameter is.
        switch (column.type) {
        case LogicalType::Integer:
        case LogicalType::Key:
            return QVariant(QMetaType::fromType<qlonglong>());
        case LogicalType::Boolean:
            return pg ? QVariant(QMetaType::fromType<bool>())
                      : QVariant(QMetaType::fromType<qlonglong>());
        default:
            return QVariant(QMetaType::fromType<QString>());
        }
    }
    switch (column.type) {
    case LogicalType::Currency:
    case LogicalType::Number:
        return typed.value<Money>().toString();
    case LogicalType::Date:
        return Dates::dateText(typed.toDate());
    case LogicalType::DateTime:
        return Dates::dateTimeText(typed.toDateTime());
    case LogicalType::Boolean:
        return pg ? QVariant(typed.toBool()) : QVariant(qlonglong(typed.toBool() ? 1 : 0));
    default:
        return typed;
    }
}

// Works only in Insert or Edit state and only on base-table columns that are not Key. The value is
// converted before the cell changes, so a refused value leaves the row as it was.
void Query::setValue(QStringView name, const QVariant &v)
{
    const int c = requireColumn(name);
    requireCurrent();
    if (m_state != State::Insert && m_state != State::Edit)
        throw DbError(QStringLiteral("记录不在编辑状态,不能修改 \"%1\"。").arg(name), m_sql);
    const Column &col = m_columns[c];
    if (col.tableColumn < 0)
        throw DbError(QStringLiteral("\"%1\" 列不能修改。").arg(col.name), m_sql);
    if (col.type == LogicalType::Key)
        throw DbError(QStringLiteral("\"%1\" 列由数据库生成,不能修改。").arg(col.name), m_sql);
    setTyped(m_current, c, convertWrite(v, col));
    emit rowChanged(m_current);
}

// Writes one row with bound values, without touching any Query's cached rows. Column names are
// checked against the schema table, and each value is converted as setValue does. Columns whose
// value comes out null are left out of the list, and when none remain the statement uses DEFAULT
// VALUES.
void Query::insertRow(Connection &connection, QStringView table,
                      const QList<QPair<QString, QVariant>> &values)
{
    const TableDef *def = Schema::table(table);
    if (!def)
        throw DbError(QStringLiteral("数据库中没有 \"%1\" 表。").arg(table));
    const Engine engine = connection.engine();
    QString names, marks;
    QVariantList binds;
    for (const auto &[name, value] : values) {
        const int index = def->indexOf(name);
        if (index < 0)
            throw DbError(QStringLiteral("\"%1\" 表中没有 \"%2\" 列。").arg(def->name, name));
        Column col;
        col.name = def->columns[index].name;
        col.type = def->columns[index].type;
        col.typed = true;
        col.tableColumn = index;
        if (col.type == LogicalType::Key)
            throw DbError(QStringLiteral("\"%1\" 列由数据库生成,不能修改。").arg(col.name));
        const QVariant typed = convertWrite(value, col);
        if (!typed.isValid())
            continue;
        if (!binds.isEmpty()) {
            names += QStringLiteral(", ");
            marks += QStringLiteral(", ");
        }
        names += Schema::engineIdentifier(col.name, engine);
        marks += u'?';
        binds << bindValue(typed, col, engine);
    }
    const QString target = Schema::engineIdentifier(def->name, engine);
    connection.runPrepared(
        binds.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(target, names, marks),
        binds);
}

// Emits stateChanged only when the state really changes.
void Query::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// Captures the position, state, current row and edit backup, so restore can bring back local
// changes after a failed step.
Query::RowMark Query::mark() const
{
    RowMark m;
    m.row = m_current;
    m.state = m_state;
    if (m_current >= 0 && m_current < m_rowCount)
        m.current = rowAt(m_current);
    m.backup = m_backup;
    return m;
}

// Applies only while the same row is still current and within range; otherwise it does nothing.
void Query::restore(const RowMark &mark)
{
    if (mark.row < 0 || mark.row >= m_rowCount || mark.row != m_current)
        return;
    setRow(m_current, mark.current);
    m_backup = mark.backup;
    setState(mark.state);
    emit rowChanged(m_current);
}

void Query::setCurrent(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    emit currentChanged(row);
}

// Posting before every move means leaving a row writes it. A failed post throws, and the move does
// not happen.
void Query::checkBrowseMode()
{
    if (m_state == State::Insert || m_state == State::Edit)
        post();
}

// An empty result sets eof and bof together and puts current at -1.
void Query::first()
{
    checkBrowseMode();
    m_eof = m_bof = m_rowCount == 0;
    setCurrent(m_rowCount == 0 ? -1 : 0);
}

void Query::last()
{
    checkBrowseMode();
    m_eof = m_bof = m_rowCount == 0;
    setCurrent(m_rowCount == 0 ? -1 : m_rowCount - 1);
}

// At the last row current stays where it is and only eof is set; bof is cleared by any call.
void Query::next()
{
    checkBrowseMode();
    m_bof = false;
    if (m_current + 1 < m_rowCount)
        setCurrent(m_current + 1);
    else
        m_eof = true;
}

void Query::prior()
{
    checkBrowseMode();
    m_eof = false;
    if (m_current > 0)
        setCurrent(m_current - 1);
    else
        m_bof = true;
}

// The range is checked before posting, so a bad row number throws without writing the pending row.
void Query::moveTo(int row)
{
    if (row < 0 || row >= m_rowCount)
        throw DbError(QStringLiteral("没有第 %1 条记录。").arg(row + 1), m_sql);
    checkBrowseMode();
    m_eof = m_bof = false;
    setCurrent(row);
}

// Any pending edit is posted first. Then an all-null row is added at the end in Insert state, and
// rowInserted goes out before currentChanged.
void Query::append()
{
    requireModifiable();
    checkBrowseMode();
    appendRow();
    m_eof = m_bof = false;
    setState(State::Insert);
    emit rowInserted(m_rowCount - 1);
    setCurrent(m_rowCount - 1);
}

// The backup is taken only once. Calling edit again while editing keeps the first backup, which
// post compares against and cancel restores.
void Query::edit()
{
    requireModifiable();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    requireCurrent();
    m_backup = rowAt(m_current);
    setState(State::Edit);
}

// Row ids come first, then the base table's columns in result order. readReturned reads them back
// in exactly that order.
QString Query::returningList() const
{
    const Engine engine = m_connection.engine();
    QString list = SqlTranslator::rowIdSelect(engine);
    QStringList cols;
    for (const Column &c : m_columns) {
        if (c.tableColumn >= 0)
            cols << Schema::engineIdentifier(c.name, engine);
    }
    if (cols.isEmpty())
        list.chop(2); // the trailing ", "
    return list + cols.join(QStringLiteral(", "));
}

// Returned values are read as on a fresh load, so the raw copies and row ids match the stored row
// for the next update or delete.
void Query::readReturned(QSqlQuery &q, int row)
{
    for (int i = 0; i < m_rowIdColumns; ++i)
        m_rowIds[i].set(row, q.value(i));
    int k = m_rowIdColumns;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].tableColumn < 0)
            continue;
        const QVariant raw = q.value(k++);
        setCell(row, c, convertRead(raw, m_columns[c]), raw);
    }
}

// On SQLite every base column is compared with IS against its value as read, so a null matches a
// null. A row that someone else changed, or a reused rowid, therefore matches nothing.
QString Query::rowIdWhere(QVariantList &binds, const Row &row) const
{
    const Engine engine = m_connection.engine();
    if (engine == Engine::PostgreSQL) {
        // A row version's ctid and xmin change with every update: a match is exactly the
        // version that was read.
        binds << row.rowId.value(0) << row.rowId.value(1);
        return QStringLiteral("ctid = CAST(? AS tid) AND xmin::text = ?");
    }
    // A rowid can be reused after a delete, so the stored values must still be those read.
    QString where = QStringLiteral("rowid = ?");
    binds << row.rowId.value(0);
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].tableColumn < 0)
            continue;
        where += QStringLiteral(" AND ") + Schema::engineIdentifier(m_columns[c].name, engine) +
                 QStringLiteral(" IS ?");
        binds << row.raw[c];
    }
    return where;
}

// Insert sends only base, non-Key columns whose value is not null. Edit sends only the columns
// whose typed value differs from the backup, and an edit that changed nothing goes back to Browse
// without running a statement. The RETURNING row is read into the cache, and no row means nothing
// matched.
void Query::post()
{
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    requireCurrent();
    const Engine engine = m_connection.engine();
    const QString table = Schema::engineIdentifier(m_baseTable, engine);
    const Row row = rowAt(m_current);
    QVariantList binds;
    QString sql;
    if (m_state == State::Insert) {
        QStringList names, marks;
        for (int c = 0; c < m_columns.size(); ++c) {
            const Column &col = m_columns[c];
            if (col.tableColumn < 0 || col.type == LogicalType::Key || !row.values[c].isValid())
                continue;
            names << Schema::engineIdentifier(col.name, engine);
            marks << QStringLiteral("?");
            binds << bindValue(row.values[c], col, engine);
        }
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, names.join(QStringLiteral(", ")),
                                         marks.join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (int c = 0; c < m_columns.size(); ++c) {
            const Column &col = m_columns[c];
            if (col.tableColumn < 0 || row.values[c] == m_backup.values[c])
                continue;
            sets << Schema::engineIdentifier(col.name, engine) + QStringLiteral(" = ?");
            binds << bindValue(row.values[c], col, engine);
        }
        if (sets.isEmpty()) {
            setState(State::Browse);
            return;
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(table, sets.join(QStringLiteral(", ")));
        sql += rowIdWhere(binds, m_backup);
    }
    sql += QStringLiteral(" RETURNING ") + returningList();

    QSqlQuery q = m_connection.runNative(sql, binds);
    const bool found = q.next();
    if (found)
        readReturned(q, m_current);
    // The result is released before the throw below, so a failed save leaves no open result on the
    // connection.
    q.finish();
    // After a failure the state stays Insert or Edit, so the operator's changes remain in the row.
    if (!found)
        throw DbError(QStringLiteral("这条记录已被删除或已被其他用户修改,没有保存。请刷新后再试。"),
                      sql);
    setState(State::Browse);
    emit rowChanged(m_current);
}

// An inserted row is removed, and current moves to the same index, or to the last row if it was
// the end. An edit puts the backup back.
void Query::cancel()
{
    if (m_state == State::Insert) {
        // The current row is valid again before anyone hears of the change.
        const int row = m_current;
        removeRow(row);
        m_current = m_rowCount == 0 ? -1 : qMin(row, m_rowCount - 1);
        m_eof = m_bof = m_rowCount == 0;
        emit rowRemoved(row);
        setState(State::Browse);
        emit currentChanged(m_current);
    } else if (m_state == State::Edit) {
        setRow(m_current, m_backup);
        setState(State::Browse);
        emit rowChanged(m_current);
    }
}

// A row still being inserted is just dropped. An edit is cancelled first, so the WHERE uses the
// values as read. Exactly one affected row counts as success.
void Query::remove()
{
    requireModifiable();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    requireCurrent();
    const Engine engine = m_connection.engine();
    QVariantList binds;
    const QString sql =
        QStringLiteral("DELETE FROM %1 WHERE ").arg(Schema::engineIdentifier(m_baseTable, engine)) +
        rowIdWhere(binds, rowAt(m_current));
    QSqlQuery q = m_connection.runNative(sql, binds);
    if (q.numRowsAffected() != 1)
        throw DbError(QStringLiteral("这条记录已被删除或已被其他用户修改,没有删除。请刷新后再试。"),
                      sql);
    const int row = m_current;
    removeRow(row);
    m_current = m_rowCount == 0 ? -1 : qMin(row, m_rowCount - 1);
    m_eof = m_bof = m_rowCount == 0;
    emit rowRemoved(row);
    emit currentChanged(m_current);
}

// Posts any pending change, remembers the first row id of the current row, reloads, and looks for
// that id again. When it is not found the old index is clamped; for example, row 7 in a result
// that now has 5 rows becomes row 4.
void Query::refresh()
{
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("查询没有打开。"), m_sql);
    checkBrowseMode();
    const QVariant keep =
        m_current >= 0 && !m_rowIds.isEmpty() ? m_rowIds[0].at(m_current) : QVariant();
    const int oldRow = m_current;
    {
        const Connection::BusyScope busy(m_connection);
        load();
    }
    int row = -1;
    if (keep.isValid()) {
        for (int i = 0; i < m_rowCount && row < 0; ++i) {
            if (m_rowIds[0].at(i) == keep)
                row = i;
        }
    }
    if (row < 0 && !m_rowCount == 0)
        row = qBound(0, oldRow, m_rowCount - 1);
    m_current = row;
    m_eof = m_bof = m_rowCount == 0;
    emit reset();
    emit currentChanged(m_current);
}
