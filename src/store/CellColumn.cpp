#include "CellColumn.h"

#include "Money.h"

#include <QDate>
#include <cstring>

namespace {

int moneyType()
{
    static const int id = QMetaType::fromType<Money>().id();
    return id;
}

} // namespace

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

QVariant CellColumn::at(int row) const
{
    switch (m_kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Number:
        return m_null[row] ? QVariant() : unpack(m_type, m_numbers[row]);
    case Kind::Text:
        return m_null[row] ? QVariant() : QVariant(m_texts[row]);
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
        return value.metaType().id() == m_type;
    }
    return true;
}

void CellColumn::adopt(const QVariant &value)
{
    const int type = value.metaType().id();
    if (packs(type)) {
        m_kind = Kind::Number;
        m_numbers.assign(size_t(m_size), 0);
    } else if (type == QMetaType::QString) {
        m_kind = Kind::Text;
        m_texts.assign(size_t(m_size), QString());
    } else {
        m_kind = Kind::Variant;
        m_variants.assign(size_t(m_size), QVariant());
        return;
    }
    m_type = type;
    m_null.assign(size_t(m_size), true);
}

void CellColumn::toVariants()
{
    std::vector<QVariant> all;
    all.reserve(m_numbers.capacity() > m_texts.capacity() ? m_numbers.capacity()
                                                          : m_texts.capacity());
    for (int r = 0; r < m_size; ++r)
        all.push_back(at(r));
    m_variants = std::move(all);
    m_kind = Kind::Variant;
    m_type = 0;
    m_null = {};
    m_numbers = {};
    m_texts = {};
}

void CellColumn::store(int row, const QVariant &value)
{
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
    case Kind::Text:
        m_null[row] = null;
        m_texts[row] = null ? QString() : value.toString();
        break;
    case Kind::Variant:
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
        m_texts.emplace_back();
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
    if (m_kind == Kind::Number && value.metaType().id() == m_type) {
        m_null.push_back(false);
        m_numbers.push_back(pack(value, m_type));
        ++m_size;
        return;
    }
    if (m_kind == Kind::Text && value.metaType().id() == QMetaType::QString) {
        m_null.push_back(false);
        m_texts.push_back(std::move(*static_cast<QString *>(value.data())));
        ++m_size;
        return;
    }
    appendNull();
    store(m_size - 1, value);
}

void CellColumn::appendText(QString &&text)
{
    if (m_kind != Kind::Text) {
        appendPresent(QVariant(std::move(text)));
        return;
    }
    m_null.push_back(false);
    m_texts.push_back(std::move(text));
    ++m_size;
}

void CellColumn::appendPacked(int type, qint64 bits)
{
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
    case Kind::Text:
        m_null.erase(m_null.begin() + row);
        m_texts.erase(m_texts.begin() + row);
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
        m_texts.reserve(size_t(rows));
        break;
    case Kind::Variant:
        m_variants.reserve(size_t(rows));
        break;
    }
}
