#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <memory>

// A zip archive held in memory, as an xlsx file is one: the central directory, and stored or
// deflated entries read piece by piece with sizes and CRC checked. Reading stops with
// SheetFormatError on anything malformed, on an encrypted entry, and once the entries read
// would inflate past MaxInflated in all (a small file that unpacks to gigabytes).
// The bytes must outlive the archive and its readers. Not part of the library's interface.
class ZipArchive
{
public:
    static constexpr qint64 MaxInflated = qint64(256) * 1024 * 1024;

    explicit ZipArchive(QByteArrayView data);
    ~ZipArchive();

    // Names compare without case, as part names of an xlsx package do.
    bool contains(const QString &name) const;

    // Successive pieces of one entry, at most ChunkSize bytes each.
    class Reader
    {
    public:
        static constexpr qsizetype ChunkSize = 256 * 1024;
        ~Reader();
        bool atEnd() const { return m_done; }
        QByteArray read(); // empty at the end; throws SheetFormatError
        Reader(const Reader &) = delete;
        Reader &operator=(const Reader &) = delete;

    private:
        friend class ZipArchive;
        struct State;
        explicit Reader(std::unique_ptr<State> state);
        std::unique_ptr<State> m_state;
        bool m_done = false;
    };

    std::unique_ptr<Reader> open(const QString &name);
    QByteArray readAll(const QString &name); // for small parts

private:
    struct Entry
    {
        QString name;
        quint16 method = 0;
        quint16 flags = 0;
        quint32 crc = 0;
        qint64 compressedSize = 0;
        qint64 size = 0;
        qint64 localOffset = 0;
    };

    QByteArrayView m_data;
    QHash<QString, Entry> m_entries; // by lower-case name
    qint64 m_budget = MaxInflated;
};
