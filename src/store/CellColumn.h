#pragma once

#include <QString>
#include <QVariant>
#include <vector>

// One column of a result set held compactly. A whole list can hold millions of cells, most of
// them of the column's one type or null: those live in a plain array of that type with a null
// bit each (a column of nulls only holds nothing per cell). A column whose cells mix types
// falls back to one QVariant per cell. What at() gives back is what was stored, type and all;
// a null comes back as an invalid QVariant.
class CellColumn
{
public:
    int size() const { return m_size; }
    QVariant at(int row) const;
    // The cell's text where the column holds texts; nullptr for a null or another type.
    const QString *textAt(int row) const
    {
        return m_kind == Kind::Text && !m_null[size_t(row)] ? &m_texts[size_t(row)] : nullptr;
    }
    void append(QVariant value);
    void appendPresent(QVariant &&value); // value not null: its text is moved in, not shared
    // The same without a QVariant: a text, or a value of a packed type (LongLong, QDate as its
    // julian day, Bool, Money as its units).
    void appendText(QString &&text);
    void appendPacked(int type, qint64 bits);
    void appendNull();
    void set(int row, const QVariant &value);
    void removeAt(int row);
    void clear();
    void reserve(int rows);

    // The same value, type and all (nulls alike), so one column can stand for both.
    static bool identical(const QVariant &a, const QVariant &b);

private:
    enum class Kind : quint8
    {
        Null,    // every cell null
        Number,  // m_type held as a 64-bit pattern in m_numbers
        Text,    // QString in m_texts
        Variant, // anything, in m_variants
    };
    static bool packs(int type);
    static qint64 pack(const QVariant &value, int type);
    static QVariant unpack(int type, qint64 bits);
    bool accepts(const QVariant &value) const;
    void adopt(const QVariant &value); // from Null: the column takes the value's type
    void toVariants();
    void store(int row, const QVariant &value);

    Kind m_kind = Kind::Null;
    int m_type = 0; // metatype id of Number and Text cells
    int m_size = 0;
    std::vector<bool> m_null; // Number and Text
    std::vector<qint64> m_numbers;
    std::vector<QString> m_texts;
    std::vector<QVariant> m_variants;
};
