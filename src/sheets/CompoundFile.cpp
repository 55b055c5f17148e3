/*
 * Reads and writes the OLE2 compound file that an .xls workbook is stored in. The constructor
 * checks the header, gathers the FAT from the header's list and any DIFAT chain, and reads every
 * directory entry once. stream() finds an entry by name and follows its chain through the FAT, or
 * through the mini FAT inside the root entry's stream when the entry is below the cut-off. Every
 * chain goes through chain() and its bounds and loop checks. m_data is a view, so the input bytes
 * must outlive the object; build() writes a new file and needs no instance.
 */
#include "CompoundFile.h"

#include "ByteView.h"
#include "SheetFormatError.h"

namespace {

// These FAT values end a chain and mark an unused sector; as a start sector, either one means an
// empty stream.
constexpr quint32 EndOfChain = 0xfffffffe;
constexpr quint32 FreeSector = 0xffffffff;
constexpr qint64 HeaderSize = 512;
constexpr qint64 EntrySize = 128;
constexpr qint64 MiniSectorSize = 64;

// No bounds check here: callers keep `at` inside the view.
quint16 u16(QByteArrayView d, qint64 at)
{
    return quint16(uchar(d[at]) | uchar(d[at + 1]) << 8);
}

quint32 u32(QByteArrayView d, qint64 at)
{
    return quint32(u16(d, at)) | quint32(u16(d, at + 2)) << 16;
}

[[noreturn]] void corrupt(const QString &detail)
{
    throw SheetFormatError{SheetFormatError::Corrupt, detail};
}

} // namespace

CompoundFile::CompoundFile(QByteArrayView data) : m_data(data)
{
    static const char Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (data.size() < HeaderSize || data.first(8) != QByteArrayView(Signature, 8))
        throw SheetFormatError{SheetFormatError::NotWorkbook, QString()};
    // A shift of 9 gives 512-byte sectors and 12 gives 4096-byte sectors. The mini sector shift at
    // 0x20 must be 6, matching the 64-byte mini sectors.
    const int shift = u16(data, 0x1e);
    if ((shift != 9 && shift != 12) || u16(data, 0x20) != 6)
        corrupt(QStringLiteral("扇区大小有误"));
    m_sectorSize = qint64(1) << shift;
    // The header takes the first sector; a truncated last sector does not count.
    m_sectorCount = data.size() / m_sectorSize - 1;
    const qint64 fatSectors = u32(data, 0x2c);
    const quint32 firstDirectory = u32(data, 0x30);
    m_miniCutoff = u32(data, 0x38);
    m_firstMiniFat = u32(data, 0x3c);
    quint32 difat = u32(data, 0x44);
    // The FAT cannot take more sectors than the file holds, which also bounds the reserve below.
    if (fatSectors > m_sectorCount)
        corrupt(QStringLiteral("文件不完整"));

    // The sectors holding the FAT: 109 listed in the header, the rest in a chain of DIFAT sectors.
    QList<quint32> fatList;
    // Header slots are read only up to the declared FAT count.
    for (qint64 i = 0; i < 109 && fatList.size() < fatSectors; ++i)
        fatList.append(u32(data, 0x4c + 4 * i));
    // Each DIFAT sector lists this many FAT sectors, and its last four bytes name the next DIFAT
    // sector; that is 127 for 512-byte sectors.
    const qint64 perDifat = m_sectorSize / 4 - 1;
    // guard stops a DIFAT chain that loops, since no valid chain visits more sectors than the file
    // has.
    for (qint64 guard = 0; fatList.size() < fatSectors; ++guard) {
        if (difat >= m_sectorCount || guard > m_sectorCount)
            corrupt(QStringLiteral("文件不完整"));
        // Sector n starts at (n + 1) times the sector size, because the header fills the first
        // sector's place.
        const qint64 at = (qint64(difat) + 1) * m_sectorSize;
        for (qint64 i = 0; i < perDifat && fatList.size() < fatSectors; ++i)
            fatList.append(u32(data, at + 4 * i));
        difat = u32(data, at + 4 * perDifat);
    }
    // Each FAT sector holds sector size / 4 entries, e.g. 128 for 512-byte sectors.
    m_fat.reserve(fatSectors * (m_sectorSize / 4));
    for (quint32 sector : fatList) {
        if (sector >= m_sectorCount)
            corrupt(QStringLiteral("文件不完整"));
        const qint64 at = (qint64(sector) + 1) * m_sectorSize;
        for (qint64 i = 0; i < m_sectorSize / 4; ++i)
            m_fat.append(u32(data, at + 4 * i));
    }

    // The directory's size is not known, so its whole chain is read (size -1).
    const QByteArray directory = readChain(firstDirectory, -1);
    for (qint64 at = 0; at + EntrySize <= directory.size(); at += EntrySize) {
        Entry e;
        e.type = uchar(directory[at + 0x42]);
        // Type 0 marks an unused slot, which is left out of m_entries.
        if (e.type == 0)
            continue;
        // The name field is 64 bytes of UTF-16 and the stored length is capped to it; e.g. 22
        // bytes give 10 characters.
        const int nameBytes = qMin<int>(u16(directory, at + 0x40), 64);
        const int chars = qMax(0, nameBytes / 2 - 1); // the length counts the closing zero
        for (int i = 0; i < chars; ++i)
            e.name += QChar(u16(directory, at + 2 * i));
        e.start = u32(directory, at + 0x74);
        e.size = u32(directory, at + 0x78);
        // Only files with 4096-byte sectors use the upper 32 bits of the size.
        if (shift == 12)
            e.size |= qint64(u32(directory, at + 0x7c)) << 32;
        m_entries.append(e);
    }
    // The first entry must be the root, whose chain holds the mini stream.
    if (m_entries.isEmpty() || m_entries.first().type != 5)
        corrupt(QStringLiteral("目录有误"));
}

QList<quint32> CompoundFile::chain(quint32 start, const QList<quint32> &table, qint64 limit) const
{
    QList<quint32> sectors;
    // The loop ends only at EndOfChain; a free-sector mark or any other value outside the table
    // fails the bounds test. limit keeps sector numbers within the data, which the table may
    // exceed.
    for (quint32 s = start; s != EndOfChain;) {
        // A chain longer than the table has entries must loop.
        if (s >= quint32(table.size()) || s >= limit || sectors.size() > table.size())
            corrupt(QStringLiteral("扇区链有误"));
        sectors.append(s);
        s = table[s];
    }
    return sectors;
}

QByteArray CompoundFile::readChain(quint32 start, qint64 size) const
{
    QByteArray out;
    if (start == EndOfChain || start == FreeSector) {
        if (size > 0)
            corrupt(QStringLiteral("数据流为空"));
        return out;
    }
    const QList<quint32> sectors = chain(start, m_fat, m_sectorCount);
    // A known size must fit in the chain; a longer chain is cut to that size below.
    if (size >= 0 && qint64(sectors.size()) * m_sectorSize < size)
        corrupt(QStringLiteral("数据流不完整"));
    out.reserve(sectors.size() * m_sectorSize);
    for (quint32 s : sectors)
        out += byteSlice(m_data, (qint64(s) + 1) * m_sectorSize, m_sectorSize);
    if (size >= 0)
        out.truncate(size);
    return out;
}

const CompoundFile::Entry *CompoundFile::find(QStringView name) const
{
    for (const Entry &e : m_entries) {
        // Only stream entries match; when names repeat, the first match wins.
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

bool CompoundFile::contains(QStringView name) const
{
    return find(name) != nullptr;
}

QByteArray CompoundFile::stream(QStringView name) const
{
    const Entry *e = find(name);
    if (!e)
        return QByteArray();
    // Sizes above MaxStream are refused before any sector is read.
    if (e->size > MaxStream)
        throw SheetFormatError{SheetFormatError::TooLarge, QString()};
    // Sizes at or above the cut-off are stored in regular sectors.
    if (e->size >= m_miniCutoff)
        return readChain(e->start, e->size);

    // Small streams live in 64-byte pieces of the mini stream, itself a chain of the root entry.
    const Entry &root = m_entries.first();
    if (root.size > MaxStream)
        throw SheetFormatError{SheetFormatError::TooLarge, QString()};
    const QByteArray miniStream = readChain(root.start, root.size);
    // The mini FAT is itself a chain in the regular FAT, read whole.
    const QByteArray miniFatBytes = readChain(m_firstMiniFat, -1);
    QList<quint32> miniFat;
    miniFat.reserve(miniFatBytes.size() / 4);
    for (qint64 at = 0; at + 4 <= miniFatBytes.size(); at += 4)
        miniFat.append(u32(miniFatBytes, at));
    QByteArray out;
    // An empty stream returns without following its mini chain.
    if (e->size == 0)
        return out;
    // Mini sector numbers are limited to the 64-byte pieces the mini stream holds; e.g. a
    // 1000-byte mini stream allows sectors 0 to 14.
    const QList<quint32> sectors = chain(e->start, miniFat, miniStream.size() / MiniSectorSize);
    if (qint64(sectors.size()) * MiniSectorSize < e->size)
        corrupt(QStringLiteral("数据流不完整"));
    for (quint32 s : sectors)
        out += miniStream.mid(qint64(s) * MiniSectorSize, MiniSectorSize);
    out.truncate(e->size);
    return out;
}

// Lays out the header, the FAT sectors, one directory sector and then the stream, with sector n at
// (n + 1) × 4096, as the constructor reads it.
QByteArray CompoundFile::build(const QString &name, const QByteArray &streamIn)
{
    constexpr qint64 Sector = 4096;
    constexpr quint32 FatMark = 0xfffffffd;
    constexpr quint32 NoStream = 0xffffffff;
    constexpr qint64 PerFat = Sector / 4;
    // At least the cut-off size, so the stream stays out of the mini stream.
    QByteArray stream = streamIn;
    // The directory records the padded size, so a reader of the built file gets these zero bytes
    // as part of the stream.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    const qint64 streamSectors = (stream.size() + Sector - 1) / Sector;
    qint64 fatSectors = 1;
    // The FAT must map its own sectors, the directory and the stream; e.g. 100 stream sectors need
    // one FAT sector, since 1024 ≥ 1 + 1 + 100.
    while (fatSectors * PerFat < fatSectors + 1 + streamSectors)
        ++fatSectors;
    // Only the 109 header slots are written and no DIFAT is built, so a larger FAT is refused.
    if (fatSectors > 109)
        throw SheetFormatError{SheetFormatError::TooLarge, QString()};

    QByteArray out(Sector, '\0'); // the header, padded to a whole sector
    auto put16 = [](QByteArray &b, qint64 at, quint16 v) {
        b[at] = char(v & 0xff);
        b[at + 1] = char(v >> 8);
    };
    auto put32 = [&](QByteArray &b, qint64 at, quint32 v) {
        put16(b, at, quint16(v & 0xffff));
        put16(b, at + 2, quint16(v >> 16));
    };
    out.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(out, 0x18, 0x3e);
    put16(out, 0x1a, 4);
    put16(out, 0x1c, 0xfffe);
    // Sector shift 12 and mini sector shift 6 are the values the constructor accepts.
    put16(out, 0x1e, 12);
    put16(out, 0x20, 6);
    put32(out, 0x28, 1); // directory sectors
    put32(out, 0x2c, quint32(fatSectors));
    put32(out, 0x30, quint32(fatSectors)); // the directory follows the FAT
    put32(out, 0x38, 4096);
    put32(out, 0x3c, EndOfChain);
    put32(out, 0x44, EndOfChain);
    for (qint64 i = 0; i < 109; ++i)
        put32(out, 0x4c + 4 * i, i < fatSectors ? quint32(i) : FreeSector);

    // Every FAT entry starts free (all 0xff bytes); the FAT's own sectors, then the directory,
    // then the stream chain are filled in order.
    QByteArray fat(fatSectors * Sector, '\xff');
    qint64 sector = 0;
    for (; sector < fatSectors; ++sector)
        put32(fat, 4 * sector, FatMark);
    put32(fat, 4 * sector++, EndOfChain); // the directory
    const qint64 first = sector;
    for (qint64 i = 0; i < streamSectors; ++i, ++sector)
        put32(fat, 4 * sector, i + 1 < streamSectors ? quint32(sector + 1) : EndOfChain);
    out += fat;

    QByteArray directory(Sector, '\0');
    auto entry = [&](qint64 at, const QString &entryName, int type, quint32 child, quint32 start,
                     qint64 size) {
        for (qsizetype i = 0; i < entryName.size() && i < 31; ++i)
            put16(directory, at + 2 * i, entryName[i].unicode());
        put16(directory, at + 0x40, quint16((qMin<qsizetype>(entryName.size(), 31) + 1) * 2));
        directory[at + 0x42] = char(type);
        directory[at + 0x43] = 1; // black
        put32(directory, at + 0x44, NoStream);
        put32(directory, at + 0x48, NoStream);
        put32(directory, at + 0x4c, child);
        put32(directory, at + 0x74, start);
        put32(directory, at + 0x78, quint32(size));
        put32(directory, at + 0x7c, quint32(size >> 32));
    };
    // The root has no mini stream (start EndOfChain, size 0), and its child is entry 1, the
    // stream.
    entry(0, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entry(128, name, 2, NoStream, quint32(first), stream.size());
    for (qint64 at = 256; at < Sector; at += 128) { // unused entries point nowhere
        put32(directory, at + 0x44, NoStream);
        put32(directory, at + 0x48, NoStream);
        put32(directory, at + 0x4c, NoStream);
    }
    out += directory;
    out += stream;
    // Pads the last sector so the file ends on a sector boundary.
    out.append(QByteArray(streamSectors * Sector - stream.size(), '\0'));
    return out;
}
