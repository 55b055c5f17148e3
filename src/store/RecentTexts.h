#pragma once

#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>
#include <cstring>
#include <vector>

// Per column, the short texts read last, by a hash of their bytes: a text read again comes back
// as the string already made, shared. List columns repeat a few values (states, items,
// tenants), and each string kept is an allocation to make and free. Only recent ones: a table of
// every text costs more in cache misses than it saves.
class RecentTexts
{
public:
    static constexpr qsizetype MaxBytes = 40;

    // The string for these bytes of the column: the one made last for them, or make()'s.
    template<typename Make>
    QString get(int column, QByteArrayView bytes, Make &&make)
    {
        if (bytes.size() > MaxBytes)
            return make();
        if (size_t(column) >= m_columns.size())
            m_columns.resize(size_t(column) + 1);
        std::vector<Slot> &recent = m_columns[size_t(column)];
        if (recent.empty())
            recent.resize(Slots);
        Slot &slot = recent[qHash(bytes) & (Slots - 1)];
        if (slot.size == bytes.size() &&
            (bytes.isEmpty() || std::memcmp(slot.bytes, bytes.data(), size_t(bytes.size())) == 0))
            return slot.text;
        // The bytes are kept before make() runs: it may reuse the buffer they are in.
        slot.size = int(bytes.size());
        if (!bytes.isEmpty())
            std::memcpy(slot.bytes, bytes.data(), size_t(bytes.size()));
        slot.text = make();
        return slot.text;
    }

private:
    struct Slot
    {
        QString text;
        int size = -1;
        char bytes[MaxBytes];
    };
    static constexpr int Slots = 512; // a power of two
    std::vector<std::vector<Slot>> m_columns;
};
