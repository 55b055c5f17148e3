#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>
#include <vector>

// One column of a result set held compactly. A whole list can hold millions of cells, most of
// them of the column's one type or null: numbers, dates and amounts live in a plain array of
// that type, texts in one buffer for the whole column, with a null bit each (a column of nulls
// only holds nothing per cell). A column whose cells mix types falls back to one QVariant per
// cell. What at() gives back is what was stored, type and all; a null comes back as an invalid
// QVariant.
class CellColumn
{
public:
    int size() const { return m_size; }
    QVariant at(int row) const;
    // The cell's text where the column holds texts; nullopt for a null or another type. The
    // view lasts until the column next changes. Equal texts appended close together share one
    // place, so their views have the same address.
    std::optional<QStringView> textAt(int row) const
    {
        if (m_kind != Kind::Text || m_null[size_t(row)])
            return std::nullopt;
        const Span &s = m_spans[size_t(row)];
        return QStringView(m_chars.data() + s.at, qsizetype(s.size));
    }
    void append(QVariant value);
    void appendPresent(QVariant &&value); // value not null
    // The same without a QVariant: a text, or a value of a packed type (LongLong, QDate as its
    // julian day, Bool, Money as its units).
    void appendText(QStringView text);
    void appendPacked(int type, qint64 bits);
    // A text as read, known by its bytes: make() (giving the text as a QString or QStringView)
    // runs only when the column has not just met the same bytes. Lists repeat a few values
    // (states, items, tenants): those are converted and kept once.
    template <typename Make> void appendText(QByteArrayView key, Make &&make)
    {
        if (m_kind == Kind::Null)
            adoptText();
        if (m_kind != Kind::Text) {
            appendText(QStringView(make()));
            return;
        }
        bool met = false;
        RecentText *slot = recent(key, met);
        if (!slot)
            appendText(QStringView(make()));
        else if (met)
            appendSpan(slot->span);
        else
            appendRecent(*slot, QStringView(make()));
    }
    void appendNull();
    void set(int row, const QVariant &value);
    void removeAt(int row);
    void clear();
    void reserve(int rows);
    // Reading is over: the table of texts met last goes.
    void endAppending() { m_recent = {}; }

    // The same value, type and all (nulls alike), so one column can stand for both.
    static bool identical(const QVariant &a, const QVariant &b);

private:
    enum class Kind : quint8
    {
        Null,    // every cell null
        Number,  // m_type held as a 64-bit pattern in m_numbers
        Text,    // in m_chars, where m_spans says
        Variant, // anything, in m_variants
    };
    struct Span
    {
        quint32 at;
        quint32 size;
    };
    // The texts appended last, by a hash of their bytes as read: a short text met again takes
    // the place it already has. Only recent ones: a table of every text costs more in cache
    // misses than it saves.
    struct RecentText
    {
        static constexpr qsizetype MaxBytes = 40;
        Span span{0, 0};
        bool placed = false; // span is the text of these bytes
        int size = -1;       // of the bytes
        char bytes[MaxBytes];
    };
    static constexpr int RecentTexts = 512; // a power of two
    // The slot for these bytes, and whether they were met; a slot not met holds the bytes
    // already (make() may reuse the buffer they are in) and is filled by appendRecent().
    // nullptr for bytes too long to keep.
    RecentText *recent(QByteArrayView key, bool &met);
    void appendRecent(RecentText &slot, QStringView text);
    void appendSpan(Span span);
    // Copies the text into m_chars; false when the buffer cannot take it (offsets are 32-bit),
    // and the column then holds QVariants.
    bool place(QStringView text, Span &span);

    static bool packs(int type);
    static qint64 pack(const QVariant &value, int type);
    static QVariant unpack(int type, qint64 bits);
    QString textOf(int row) const;
    bool accepts(const QVariant &value) const;
    void adopt(const QVariant &value); // from Null: the column takes the value's type
    void adoptText();
    void toVariants();
    void store(int row, const QVariant &value);

    Kind m_kind = Kind::Null;
    int m_type = 0; // metatype id of Number and Text cells
    int m_size = 0;
    std::vector<bool> m_null; // Number and Text
    std::vector<qint64> m_numbers;
    std::vector<char16_t> m_chars;
    std::vector<Span> m_spans;
    std::vector<QVariant> m_variants;
    std::vector<RecentText> m_recent; // while texts are appended by their bytes
};
