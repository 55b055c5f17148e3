/*
 * Holds one column's cells. A column starts as Kind::Null, and store() through adopt() gives it
 * the kind of its first non-null value. Numbers, dates, bools and Money are packed into 64-bit
 * patterns in m_numbers, and texts are copied into m_chars with a Span per row. A value the kind
 * cannot take, or a text past 32-bit offsets, makes toVariants() rewrite every cell as a QVariant,
 * and the column then stays Variant. Append paths try the typed route first and otherwise add a
 * null row and store() into it.
 */
#include "CellColumn.h"

#include "Money.h"

#include <QDate>
#include <QHashFunctions>
#include <cstring>
#include <limits>

namespace {

// Looked up once: Money's id is not a fixed QMetaType enumerator, so packs() tests it in its
// default branch rather than as a case label.
int moneyType()
{
    static const int id = QMetaType::fromType<Money>().id();
    return id;
}

} // namespace

// Two nulls are identical whatever their types, and a null never matches a non-null. Requiring
// equal metatypes keeps an int 1 apart from a double 1.0, whatever QVariant's == says of them.
bool CellColumn::identical(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull();
    if (aNull || b.isNull())
        return aNull == b.isNull();
    return a.metaType() == b.metaType() && a == b;
}

bool CellColumn::packs(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QDate:
        return true;
    default:
        return type == moneyType();
    }
}

// A double keeps its exact bit pattern through memcpy, so unpack() returns the same double. A date
// becomes its Julian day: 2000-01-01 packs as 2451545. The default branch reads Money, the only
// other type packs() admits.
qint64 CellColumn::pack(const QVariant &value, int type)
{
    switch (type) {
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double: {
        const double d = value.toDouble();
        qint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        return bits;
    }
    case QMetaType::QDate:
        return value.toDate().toJulianDay();
    default:
        return value.value<Money>().units();
    }
}

QVariant CellColumn::unpack(int type, qint64 bits)
{
    switch (type) {
    case QMetaType::Int:
        return int(bits);
    case QMetaType::LongLong:
        return qlonglong(bits);
    case QMetaType::Bool:
        return bits != 0;
    case QMetaType::Double: {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case QMetaType::QDate:
        return QDate::fromJulianDay(bits);
    default:
        return QVariant::fromValue(Money::fromUnits(bits));
    }
}

QString CellColumn::textOf(int row) const
{
    const Span &s = m_spans[size_t(row)];
    // An empty text as the drivers give it: empty, not a null string.
    if (s.size == 0)
        return QStringLiteral("");
    // m_chars holds UTF-16 units laid out as QChar; this builds a QString from them, where
    // textAt() only gives a view.
    return QString(reinterpret_cast<const QChar *>(m_chars.data() + s.at), qsizetype(s.size));
}

QVariant CellColumn::at(int row) const
{
    switch (m_kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Number:
        // m_null is read first because a null cell's slot holds 0 or an empty span.
        return m_null[row] ? QVariant() : unpack(m_type, m_numbers[row]);
    case Kind::Text:
        return m_null[row] ? QVariant() : QVariant(textOf(row));
    case Kind::Variant:
        return m_variants[row];
    }
    return QVariant();
}

bool CellColumn::accepts(const QVariant &value) const
{
    switch (m_kind) {
    case Kind::Null:
    case Kind::Variant:
        return true;
    case Kind::Number:
    case Kind::Text:
        // An exact type match is needed: an Int column refuses a LongLong, and store() then turns
        // it into QVariants.
        return value.metaType().id() == m_type;
    }
    return true;
}

// Runs only while the column is Null, so every existing row is null. The new arrays are sized to
// m_size with all rows still null. Text and Variant return early; only Number falls through to set
// m_type and the null bits.
void CellColumn::adopt(const QVariant &value)
{
    const int type = value.metaType().id();
    if (packs(type)) {
        m_kind = Kind::Number;
        m_numbers.assign(size_t(m_size), 0);
    } else if (type == QMetaType::QString) {
        adoptText();
        return;
    } else {
        m_kind = Kind::Variant;
        m_variants.assign(size_t(m_size), QVariant());
        return;
    }
    m_type = type;
    m_null.assign(size_t(m_size), true);
}

void CellColumn::adoptText()
{
    m_kind = Kind::Text;
    m_type = QMetaType::QString;
    m_spans.assign(size_t(m_size), Span{0, 0});
    m_null.assign(size_t(m_size), true);
}

// Every row is read through at() before the kind changes. Then all typed storage is freed,
// m_recent included, so no slot keeps a span into the freed buffer.
void CellColumn::toVariants()
{
    std::vector<QVariant> all;
    all.reserve(std::max(m_numbers.capacity(), m_spans.capacity()));
    for (int r = 0; r < m_size; ++r)
        all.push_back(at(r));
    m_variants = std::move(all);
    m_kind = Kind::Variant;
    m_type = 0;
    m_null = {};
    m_numbers = {};
    m_chars = {};
    m_spans = {};
    m_recent = {};
}

void CellColumn::store(int row, const QVariant &value)
{
    // The kind is settled first, so the switch below meets one that can hold the value; a null
    // never changes the kind.
    const bool null = value.isNull();
    if (!null && m_kind == Kind::Null)
        adopt(value);
    else if (!null && !accepts(value))
        toVariants();
    switch (m_kind) {
    case Kind::Null:
        break;
    case Kind::Number:
        m_null[row] = null;
        m_numbers[row] = null ? 0 : pack(value, m_type);
        break;
    case Kind::Text: {
        Span span{0, 0};
        if (!null && !place(value.toString(), span)) {
            m_variants[row] = value; // place() turned the column into QVariants
            break;
        }
        m_null[row] = null;
        m_spans[row] = span;
        break;
    }
    case Kind::Variant:
        // A null is stored as an invalid QVariant, so at() reports null whatever type the null
        // had.
        m_variants[row] = null ? QVariant() : value;
        break;
    }
}

void CellColumn::appendNull()
{
    switch (m_kind) {
    case Kind::Null:
        break;
    case Kind::Number:
        m_null.push_back(true);
        m_numbers.push_back(0);
        break;
    case Kind::Text:
        m_null.push_back(true);
        m_spans.push_back(Span{0, 0});
        break;
    case Kind::Variant:
        m_variants.emplace_back();
        break;
    }
    ++m_size;
}

void CellColumn::append(QVariant value)
{
    if (value.isNull()) {
        appendNull();
        return;
    }
    appendPresent(std::move(value));
}

void CellColumn::appendPresent(QVariant &&value)
{
    // The fast path needs the exact packed type. Anything else becomes a null row, which store()
    // then adopts or converts.
    if (m_kind == Kind::Number && value.metaType().id() == m_type) {
        m_null.push_back(false);
        m_numbers.push_back(pack(value, m_type));
        ++m_size;
        return;
    }
    if (m_kind == Kind::Text && value.metaType().id() == QMetaType::QString) {
        // The QString is read in place; place() copies its units into m_chars.
        appendText(QStringView(*static_cast<const QString *>(value.constData())));
        return;
    }
    appendNull();
    store(m_size - 1, value);
}

void CellColumn::appendText(QStringView text)
{
    Span span;
    // When place() fails the column is already Variant, so appendPresent() stores the text as a
    // QVariant.
    if (m_kind != Kind::Text || !place(text, span)) {
        appendPresent(QVariant(text.toString()));
        return;
    }
    appendSpan(span);
}

bool CellColumn::place(QStringView text, Span &span)
{
    // The buffer may reach 2^32-1 units: at 4,294,967,290 units, a 6-unit text would pass the
    // limit.
    if (m_chars.size() + size_t(text.size()) > std::numeric_limits<quint32>::max()) {
        toVariants();
        return false;
    }
    span = {quint32(m_chars.size()), quint32(text.size())};
    m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
    return true;
}

void CellColumn::appendSpan(Span span)
{
    m_null.push_back(false);
    m_spans.push_back(span);
    ++m_size;
}

CellColumn::RecentText *CellColumn::recent(QByteArrayView key, bool &met)
{
    if (key.size() > RecentText::MaxBytes)
        return nullptr;
    if (m_recent.empty())
        m_recent.resize(RecentTexts);
    // Masking with RecentTexts-1 needs a power of two: with 512 slots the index is 0..511. Keys
    // that collide just overwrite the slot, which costs one more conversion.
    RecentText &slot = m_recent[qHash(key) & (RecentTexts - 1)];
    met = slot.placed && slot.size == key.size() &&
          (key.isEmpty() || std::memcmp(slot.bytes, key.data(), size_t(key.size())) == 0);
    if (!met) {
        slot.placed = false;
        slot.size = int(key.size());
        if (!key.isEmpty())
            std::memcpy(slot.bytes, key.data(), size_t(key.size()));
    }
    return &slot;
}

void CellColumn::appendRecent(RecentText &slot, QStringView text)
{
    Span span;
    if (!place(text, span)) {
        appendPresent(QVariant(text.toString()));
        return;
    }
    slot.span = span;
    // The slot is marked placed only once its text is in the buffer.
    slot.placed = true;
    appendSpan(span);
}

void CellColumn::appendPacked(int type, qint64 bits)
{
    // Bits are taken as they are only by a Number column of the same type. Otherwise they are
    // unpacked, so that adopt() or conversion applies.
    if (m_kind != Kind::Number || m_type != type) {
        appendPresent(unpack(type, bits));
        return;
    }
    m_null.push_back(false);
    m_numbers.push_back(bits);
    ++m_size;
}

void CellColumn::set(int row, const QVariant &value)
{
    Q_ASSERT(row >= 0 && row < m_size);
    store(row, value);
}

void CellColumn::removeAt(int row)
{
    Q_ASSERT(row >= 0 && row < m_size);
    switch (m_kind) {
    case Kind::Null:
        break;
    case Kind::Number:
        m_null.erase(m_null.begin() + row);
        m_numbers.erase(m_numbers.begin() + row);
        break;
    // Only the span goes; the row's characters stay in m_chars.
    case Kind::Text:
        m_null.erase(m_null.begin() + row);
        m_spans.erase(m_spans.begin() + row);
        break;
    case Kind::Variant:
        m_variants.erase(m_variants.begin() + row);
        break;
    }
    --m_size;
}

void CellColumn::clear()
{
    *this = CellColumn();
}

// Reserves only for the current kind. A Null column reserves nothing, as adopt() sizes its arrays
// later.
void CellColumn::reserve(int rows)
{
    switch (m_kind) {
    case Kind::Null:
        break;
    case Kind::Number:
        m_null.reserve(size_t(rows));
        m_numbers.reserve(size_t(rows));
        break;
    case Kind::Text:
        m_null.reserve(size_t(rows));
        m_spans.reserve(size_t(rows));
        break;
    case Kind::Variant:
        m_variants.reserve(size_t(rows));
        break;
    }
}
