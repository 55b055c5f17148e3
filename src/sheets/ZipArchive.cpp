/*
 * Reads a zip archive held in memory. The constructor finds the end record, walks the central
 * directory and stores each entry in a hash keyed by lower-case name. open() checks the entry,
 * finds its data behind the local header and hands a Reader a State over just those compressed
 * bytes. Reader::read() returns one piece at a time: stored entries are sliced and deflated ones
 * are inflated, while the produced size and CRC are tracked until the declared size is confirmed.
 * Each call to open() spends part of the archive-wide m_budget.
 */
#include "ZipArchive.h"

#include "ByteView.h"
#include "SheetFormatError.h"

#include <zlib.h>

#include <climits>
#include <cstring>

namespace {

// Little-endian: the bytes 0x50, 0x4b give 0x4b50; the caller keeps at + 1 inside d.
quint16 u16(QByteArrayView d, qint64 at)
{
    return quint16(uchar(d[at]) | uchar(d[at + 1]) << 8);
}

// Low half first, so the bytes 50 4b 03 04 read as 0x04034b50, which is LocalSignature.
quint32 u32(QByteArrayView d, qint64 at)
{
    return quint32(u16(d, at)) | quint32(u16(d, at + 2)) << 16;
}

[[noreturn]] void corrupt(const QString &detail)
{
    throw SheetFormatError{SheetFormatError::Corrupt, detail};
}

constexpr quint32 LocalSignature = 0x04034b50;
constexpr quint32 CentralSignature = 0x02014b50;
constexpr quint32 EndSignature = 0x06054b50;
constexpr qint64 EndSize = 22;
constexpr qint64 CentralSize = 46;
constexpr qint64 LocalSize = 30;

} // namespace

// Per-entry progress: expected and expectedCrc come from the central directory, while produced and
// crc are running totals over the pieces returned so far.
struct ZipArchive::Reader::State
{
    QByteArrayView input; // the entry's compressed bytes
    qint64 position = 0;  // into input, for stored entries
    bool deflated = false;
    z_stream zs{};
    bool zsOpen = false;
    qint64 expected = 0;
    qint64 produced = 0;
    quint32 expectedCrc = 0;
    // The starting value zlib defines for a CRC over no bytes.
    uLong crc = crc32(0, nullptr, 0);
};

ZipArchive::Reader::Reader(std::unique_ptr<State> state) : m_state(std::move(state)) {}

ZipArchive::Reader::~Reader()
{
    if (m_state && m_state->zsOpen)
        inflateEnd(&m_state->zs);
}

QByteArray ZipArchive::Reader::read()
{
    if (m_done)
        return QByteArray();
    State &s = *m_state;
    QByteArray out;
    if (!s.deflated) {
        // Example: a stored entry of 600 KiB comes out as 256, 256 and 88 KiB, and the third piece
        // reaches expected, which ends the entry.
        const qint64 n = qMin<qint64>(ChunkSize, s.input.size() - s.position);
        out = byteSlice(s.input, s.position, n).toByteArray();
        s.position += n;
    } else {
        out.resize(ChunkSize);
        s.zs.next_out = reinterpret_cast<Bytef *>(out.data());
        s.zs.avail_out = uInt(out.size());
        // Inflates until the chunk is full or the stream ends; Z_BUF_ERROR with no input left
        // means the compressed bytes ran out early.
        while (s.zs.avail_out > 0) {
            const int rc = inflate(&s.zs, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                break;
            if (rc == Z_BUF_ERROR && s.zs.avail_in == 0)
                corrupt(QStringLiteral("压缩数据不完整"));
            if (rc != Z_OK)
                corrupt(QStringLiteral("压缩数据有误"));
        }
        // Keeps only the bytes inflate actually wrote.
        out.resize(out.size() - qsizetype(s.zs.avail_out));
    }
    s.produced += out.size();
    // The declared size was checked against the budget; a stream that outgrows it is a lie.
    if (s.produced > s.expected)
        corrupt(QStringLiteral("压缩数据比目录中记录的大"));
    s.crc = crc32(s.crc, reinterpret_cast<const Bytef *>(out.constData()), uInt(out.size()));
    // The end is either an empty piece or reaching the declared size; a zero-size entry ends on
    // the first call, where the CRC of no bytes must still match.
    if (out.isEmpty() || s.produced == s.expected) {
        if (s.produced != s.expected)
            corrupt(QStringLiteral("压缩数据比目录中记录的小"));
        if (s.crc != s.expectedCrc)
            corrupt(QStringLiteral("压缩数据校验失败"));
        m_done = true;
    }
    return out;
}

ZipArchive::ZipArchive(QByteArrayView data) : m_data(data)
{
    const qint64 size = data.size();
    if (size < EndSize)
        corrupt(QStringLiteral("文件太短"));
    // The end record sits in the last 64 KiB + 22 bytes (it may carry a comment).
    qint64 end = -1;
    // Searches backwards so the last candidate wins, and accepts a signature only if its comment
    // length (offset 20) fits inside the file.
    for (qint64 at = size - EndSize; at >= qMax<qint64>(0, size - EndSize - 0xffff); --at) {
        if (u32(data, at) == EndSignature && at + EndSize + u16(data, at + 20) <= size) {
            end = at;
            break;
        }
    }
    if (end < 0)
        corrupt(QStringLiteral("找不到压缩文件目录"));
    // Offsets 10, 12 and 16 of the end record hold the entry count, the directory size and the
    // directory offset.
    const qint64 count = u16(data, end + 10);
    const qint64 directorySize = u32(data, end + 12);
    const qint64 directoryOffset = u32(data, end + 16);
    // All-ones values mark ZIP64 fields.
    if (count == 0xffff || directoryOffset == 0xffffffff)
        throw SheetFormatError{SheetFormatError::Unsupported, QStringLiteral("ZIP64格式")};
    if (directoryOffset + directorySize > end)
        corrupt(QStringLiteral("压缩文件目录超出了文件"));

    qint64 at = directoryOffset;
    // Only the fixed part and the name are bounds-checked here; skipped extra or comment bytes
    // that run too far fail the next record's check.
    for (qint64 i = 0; i < count; ++i) {
        if (at + CentralSize > end || u32(data, at) != CentralSignature)
            corrupt(QStringLiteral("压缩文件目录有误"));
        Entry e;
        e.flags = u16(data, at + 8);
        e.method = u16(data, at + 10);
        e.crc = u32(data, at + 16);
        e.compressedSize = u32(data, at + 20);
        e.size = u32(data, at + 24);
        const qint64 nameLength = u16(data, at + 28);
        const qint64 extraLength = u16(data, at + 30);
        const qint64 commentLength = u16(data, at + 32);
        e.localOffset = u32(data, at + 42);
        if (at + CentralSize + nameLength > end)
            corrupt(QStringLiteral("压缩文件目录有误"));
        e.name = QString::fromUtf8(byteSlice(data, at + CentralSize, nameLength));
        at += CentralSize + nameLength + extraLength + commentLength;
        // A later name that differs only in case replaces the earlier entry.
        m_entries.insert(e.name.toLower(), e);
    }
}

ZipArchive::~ZipArchive() = default;

bool ZipArchive::contains(const QString &name) const
{
    return m_entries.contains(name.toLower());
}

std::unique_ptr<ZipArchive::Reader> ZipArchive::open(const QString &name)
{
    const auto it = m_entries.constFind(name.toLower());
    if (it == m_entries.cend())
        corrupt(QStringLiteral("缺少 %1").arg(name));
    const Entry &e = it.value();
    // Bit 0 of the general-purpose flags marks an encrypted entry.
    if (e.flags & 1)
        throw SheetFormatError{SheetFormatError::Password, QString()};
    if (e.method != 0 && e.method != 8)
        throw SheetFormatError{SheetFormatError::Unsupported,
                               QStringLiteral("压缩方式 %1").arg(e.method)};
    // The budget is charged with the declared size when the entry is opened, even if it is never
    // read to the end, and again each time the same entry is opened. After a 200 MiB entry, only
    // 56 MiB remain.
    if (e.size > m_budget)
        throw SheetFormatError{SheetFormatError::TooLarge,
                               QStringLiteral("解压后超过%1MB").arg(MaxInflated >> 20)};
    m_budget -= e.size;

    const qint64 local = e.localOffset;
    if (local + LocalSize > m_data.size() || u32(m_data, local) != LocalSignature)
        corrupt(QStringLiteral("%1 的位置有误").arg(e.name));
    // The local header has its own name and extra lengths (offsets 26 and 28), which can differ
    // from the directory's.
    const qint64 start = local + LocalSize + u16(m_data, local + 26) + u16(m_data, local + 28);
    if (start + e.compressedSize > m_data.size())
        corrupt(QStringLiteral("%1 超出了文件").arg(e.name));
    if (e.method == 0 && e.compressedSize != e.size)
        corrupt(QStringLiteral("%1 的大小有误").arg(e.name));

    auto state = std::make_unique<Reader::State>();
    state->input = byteSlice(m_data, start, e.compressedSize);
    state->expected = e.size;
    state->expectedCrc = e.crc;
    if (e.method == 8) {
        if (e.compressedSize > qint64(UINT_MAX))
            throw SheetFormatError{SheetFormatError::TooLarge, QString()};
        state->deflated = true;
        // Negative window bits select raw deflate with no zlib header, as zip entries store it.
        if (inflateInit2(&state->zs, -MAX_WBITS) != Z_OK)
            corrupt(QStringLiteral("无法解压"));
        state->zsOpen = true;
        // zlib does not write through next_in; the cast only satisfies older headers.
        state->zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(state->input.data()));
        state->zs.avail_in = uInt(state->input.size());
    }
    return std::unique_ptr<Reader>(new Reader(std::move(state)));
}

QByteArray ZipArchive::readAll(const QString &name)
{
    auto reader = open(name);
    QByteArray all;
    // The read that sets m_done also returns the last piece, so that piece is still appended.
    while (!reader->atEnd())
        all += reader->read();
    return all;
}
