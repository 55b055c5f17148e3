/*
 * These helpers produce workbook inputs as bytes. xlsx yields the part list of a minimal one-sheet
 * package, zip packs any list of ZipEntry items into an archive, compoundFile lays streams out in
 * an OLE2 container, and writeFile saves the bytes. A second block runs /usr/bin/python3 so that
 * tests can inspect files with Python modules. REQUIRE_PYTHON_MODULE turns a missing module into a
 * skip locally and a failure under CI.
 */
#pragma once

// Builders for workbook files the tests read: a small zip writer (with ways to damage what it
// writes) and a compound-file writer for .xls containers. Test code only.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <zlib.h>

namespace Fixtures {

// With deflate false the data is stored as is, and the headers give method 0.
struct ZipEntry
{
    QString name;
    QByteArray data;
    bool deflate = true;
    quint16 flags = 0;        // 1: marked encrypted
    qint64 declaredSize = -1; // the size written in the headers, when it should lie
    // When set, the headers carry a CRC that does not match the data.
    bool wrongCrc = false;
};

// Zip and compound-file fields are little-endian, hence qToLittleEndian in both writers.
inline void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

inline void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

inline QByteArray rawDeflate(const QByteArray &data)
{
    z_stream zs{};
    // Negative window bits produce a raw deflate stream with no zlib header or trailer, which is
    // the form zip method 8 carries; deflateBound makes the buffer large enough for a single
    // Z_FINISH call.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // The buffer is cut to the bytes actually produced.
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

inline QByteArray zip(const QList<ZipEntry> &entries)
{
    QByteArray out;
    QByteArray directory;
    for (const ZipEntry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        const QByteArray body = e.deflate ? rawDeflate(e.data) : e.data;
        // The CRC is taken over the uncompressed data.
        quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
        if (e.wrongCrc)
            crc ^= 0x5a5a5a5a;
        // Only the uncompressed size can be made to lie; the compressed size written is always the
        // real body length.
        const quint32 size = quint32(e.declaredSize >= 0 ? e.declaredSize : e.data.size());
        // The local header's offset, which the central directory entry records.
        const quint32 offset = quint32(out.size());
        // The fields shared by the local header and the directory entry, in order: version 20,
        // flags, method, the two fixed time and date fields, CRC, compressed size, uncompressed
        // size, name length and extra length 0.
        auto common = [&](QByteArray &h) {
            put16(h, 20);
            put16(h, e.flags | 0x0800); // names in UTF-8
            put16(h, e.deflate ? 8 : 0);
            put16(h, 0);
            put16(h, 0x21);
            put32(h, crc);
            put32(h, quint32(body.size()));
            put32(h, size);
            put16(h, quint16(name.size()));
            put16(h, 0);
        };
        put32(out, 0x04034b50);
        common(out);
        out += name;
        out += body;

        put32(directory, 0x02014b50);
        put16(directory, 20);
        common(directory);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        // Internal and external attributes, both zero, then the local header offset.
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    // End-of-directory record: disk numbers 0, the entry count twice (this disk and total), the
    // directory's size and offset, and comment length 0.
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

constexpr const char *MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char *RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

inline QString relationships(const QStringList &rels)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<Relationships "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
           rels.join(QString()) + QStringLiteral("</Relationships>");
}

// Type is the relationships namespace followed by "/" and the given type.
inline QString relationship(const QString &id, const QString &type, const QString &target)
{
    return QStringLiteral("<Relationship Id=\"%1\" Type=\"%2/%3\" Target=\"%4\"/>")
        .arg(id, QString::fromLatin1(RelNs), type, target);
}

// A one-sheet package around the given <sheetData> content (rows and cells), with the
// shared strings and the styles given (their inner XML), and workbook extras (workbookPr etc.).
inline QList<ZipEntry> xlsx(const QString &sheetData, const QString &sharedStrings = QString(),
                            const QString &styles = QString(),
                            const QString &workbookExtra = QString())
{
    QList<ZipEntry> parts;
    // The content-types part is an empty Types element, with no Default or Override entries.
    parts << ZipEntry{
        QStringLiteral("[Content_Types].xml"),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>")};
    parts << ZipEntry{
        QStringLiteral("_rels/.rels"),
        relationships({relationship(QStringLiteral("rId1"), QStringLiteral("officeDocument"),
                                    QStringLiteral("xl/workbook.xml"))})
            .toUtf8()};
    parts << ZipEntry{
        QStringLiteral("xl/workbook.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"%1\" "
                       "xmlns:r=\"%2\">%3<sheets><sheet name=\"Sheet1\" sheetId=\"1\" "
                       "r:id=\"rId1\"/></sheets></workbook>")
            .arg(QString::fromLatin1(MainNs), QString::fromLatin1(RelNs), workbookExtra)
            .toUtf8()};
    // The relationship ids are fixed (rId1 sheet, rId2 shared strings, rId3 styles), so they stay
    // distinct whichever optional parts are left out.
    QStringList rels{relationship(QStringLiteral("rId1"), QStringLiteral("worksheet"),
                                  QStringLiteral("worksheets/sheet1.xml"))};
    // Only a null string, the default, omits the part; an empty but non-null string still adds an
    // empty sst.
    if (!sharedStrings.isNull()) {
        rels << relationship(QStringLiteral("rId2"), QStringLiteral("sharedStrings"),
                             QStringLiteral("sharedStrings.xml"));
        parts << ZipEntry{
            QStringLiteral("xl/sharedStrings.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"%1\">%2</sst>")
                .arg(QString::fromLatin1(MainNs), sharedStrings)
                .toUtf8()};
    }
    if (!styles.isNull()) {
        rels << relationship(QStringLiteral("rId3"), QStringLiteral("styles"),
                             QStringLiteral("styles.xml"));
        parts << ZipEntry{QStringLiteral("xl/styles.xml"),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
                                         "xmlns=\"%1\">%2</styleSheet>")
                              .arg(QString::fromLatin1(MainNs), styles)
                              .toUtf8()};
    }
    // Written after the optional parts so that its list includes their relationships.
    parts << ZipEntry{QStringLiteral("xl/_rels/workbook.xml.rels"), relationships(rels).toUtf8()};
    parts << ZipEntry{
        QStringLiteral("xl/worksheets/sheet1.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"%1\">"
                       "<sheetData>%2</sheetData></worksheet>")
            .arg(QString::fromLatin1(MainNs), sheetData)
            .toUtf8()};
    return parts;
}

// An OLE2 compound file (version 3, 512-byte sectors) holding the given streams in its root;
// streams under 4096 bytes go to the mini stream, as real writers put them.
inline QByteArray compoundFile(const QList<QPair<QString, QByteArray>> &streamsIn)
{
    // End closes a chain, Free marks an unused FAT slot, FatMark marks a sector holding the FAT
    // itself, and None (same value as Free) means no sibling or child.
    constexpr quint32 End = 0xfffffffe, Free = 0xffffffff, FatMark = 0xfffffffd, None = 0xffffffff;
    auto sectorsFor = [](qint64 bytes, qint64 unit) { return quint32((bytes + unit - 1) / unit); };

    // Directory order must be a valid binary tree: a right-leaning chain sorted as the format
    // compares.
    QList<QPair<QString, QByteArray>> streams = streamsIn;
    std::sort(streams.begin(), streams.end(), [](const auto &a, const auto &b) {
        // Shorter names sort first, and equal lengths compare case-insensitively through toUpper.
        if (a.first.size() != b.first.size())
            return a.first.size() < b.first.size();
        return a.first.toUpper() < b.first.toUpper();
    });

    QByteArray mini;
    QList<quint32> miniFat;
    QList<quint32> starts;
    QList<QByteArray> big;
    for (const auto &s : streams) {
        if (s.second.size() < 4096) {
            // Mini sectors are 64 bytes, and this stream starts at the first one not yet used.
            const quint32 first = quint32(mini.size() / 64);
            const quint32 n = sectorsFor(s.second.size(), 64);
            // An empty stream gets no sectors and starts at End.
            starts << (n ? first : End);
            for (quint32 i = 0; i < n; ++i)
                miniFat << (i + 1 < n ? first + i + 1 : End);
            QByteArray padded = s.second;
            padded.append(QByteArray(int(n * 64 - s.second.size()), '\0'));
            mini += padded;
            // An empty entry in big keeps the index aligned with streams; small streams never go
            // to big sectors.
            big << QByteArray();
        } else {
            starts << 0; // filled in below
            big << s.second;
        }
    }
    // One 128-byte entry per stream plus the root, four per sector: 3 streams give 512 bytes, one
    // sector.
    const quint32 dirSectors = sectorsFor((streams.size() + 1) * 128, 512);
    // Each mini FAT sector holds 128 four-byte entries.
    const quint32 miniFatSectors = sectorsFor(miniFat.size() * 4, 512);
    const quint32 miniStreamSectors = sectorsFor(mini.size(), 512);
    quint32 bigSectors = 0;
    for (const QByteArray &b : big)
        bigSectors += sectorsFor(b.size(), 512);
    const quint32 rest = dirSectors + miniFatSectors + miniStreamSectors + bigSectors;
    quint32 fatSectors = 1;
    // Each FAT sector indexes 128 sectors, and the FAT must also index its own sectors: with rest
    // = 200, one sector (128 < 201) is too few and two (256 ≥ 202) suffice.
    while (fatSectors * 128 < fatSectors + rest)
        ++fatSectors;
    const quint32 total = fatSectors + rest;

    QList<quint32> fat(int(fatSectors * 128), Free);
    quint32 next = 0;
    // The FAT sectors come first, numbered 0 to fatSectors−1.
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[int(next++)] = FatMark;
    // Allocates count consecutive sectors from next, each pointing to the one after and the last
    // to End; it returns the first sector, or End when count is 0.
    auto chain = [&](quint32 count) {
        const quint32 first = count ? next : End;
        for (quint32 i = 0; i < count; ++i, ++next)
            fat[int(next)] = i + 1 < count ? next + 1 : End;
        return first;
    };
    // The chains are allocated in the same order as the bytes are appended to body below, so each
    // sector number matches its position in the file.
    const quint32 dirStart = chain(dirSectors);
    const quint32 miniFatStart = chain(miniFatSectors);
    const quint32 miniStreamStart = chain(miniStreamSectors);
    for (int i = 0; i < streams.size(); ++i) {
        if (!big[i].isEmpty())
            starts[i] = chain(sectorsFor(big[i].size(), 512));
    }
    Q_ASSERT(next == total);

    // The 512-byte header precedes sector 0.
    QByteArray out(512, '\0');
    const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    out.replace(0, 8, QByteArray(signature, 8));
    auto set16 = [&](int at, quint16 v) { qToLittleEndian(v, out.data() + at); };
    auto set32 = [&](int at, quint32 v) { qToLittleEndian(v, out.data() + at); };
    // Minor version, major version 3, the byte-order mark, sector shift 9 (512 bytes) and mini
    // sector shift 6 (64 bytes).
    set16(0x18, 0x3e);
    set16(0x1a, 3);
    set16(0x1c, 0xfffe);
    set16(0x1e, 9);
    set16(0x20, 6);
    set32(0x2c, fatSectors);
    set32(0x30, dirStart);
    // The mini stream cutoff, 4096, matches the split used above.
    set32(0x38, 4096);
    set32(0x3c, miniFatStart);
    set32(0x40, miniFatSectors);
    // No extra FAT-list sectors: all FAT sectors are listed in the header.
    set32(0x44, End);
    set32(0x48, 0);
    // The header has 109 FAT-list slots; the first fatSectors of them name sectors 0 onward and
    // the rest are Free.
    for (int i = 0; i < 109; ++i)
        set32(0x4c + 4 * i, quint32(i) < fatSectors ? quint32(i) : Free);

    QByteArray body;
    for (quint32 v : fat)
        put32(body, v);
    QByteArray dir;
    auto entry = [&](const QString &name, int type, quint32 child, quint32 right, quint32 start,
                     quint32 size) {
        QByteArray e(128, '\0');
        for (int i = 0; i < name.size(); ++i)
            qToLittleEndian(name[i].unicode(), e.data() + 2 * i);
        // Name length in bytes, counting the terminating zero.
        qToLittleEndian(quint16((name.size() + 1) * 2), e.data() + 0x40);
        e[0x42] = char(type);
        e[0x43] = 1; // black
        qToLittleEndian(None, e.data() + 0x44);
        qToLittleEndian(right, e.data() + 0x48);
        qToLittleEndian(child, e.data() + 0x4c);
        qToLittleEndian(start, e.data() + 0x74);
        qToLittleEndian(size, e.data() + 0x78);
        dir += e;
    };
    // The root's child is entry 1, the first stream, and its start and size describe the mini
    // stream.
    entry(QStringLiteral("Root Entry"), 5, streams.isEmpty() ? None : 1, None,
          mini.isEmpty() ? End : miniStreamStart, quint32(mini.size()));
    // Each stream's right sibling is the next entry (index i+2, since the root is entry 0); the
    // start of a small stream is a mini sector number.
    for (int i = 0; i < streams.size(); ++i)
        entry(streams[i].first, 2, None, i + 1 < streams.size() ? quint32(i + 2) : None, starts[i],
              quint32(streams[i].second.size()));
    // Padding fills the directory out to whole sectors, as the FAT chain assumes.
    dir.append(QByteArray(int(dirSectors * 512 - dir.size()), '\0'));
    body += dir;
    QByteArray miniFatBytes;
    for (quint32 v : miniFat)
        put32(miniFatBytes, v);
    miniFatBytes.append(QByteArray(int(miniFatSectors * 512 - miniFatBytes.size()), '\0'));
    body += miniFatBytes;
    body += mini;
    body.append(QByteArray(int(miniStreamSectors * 512 - mini.size()), '\0'));
    for (const QByteArray &b : big) {
        body += b;
        body.append(QByteArray(int(sectorsFor(b.size(), 512) * 512 - b.size()), '\0'));
    }
    return out + body;
}

// True only if the file opened and every byte was written.
inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace Fixtures

#include <QProcess>

namespace Fixtures {

// ran stays false when the process did not start or did not exit normally.
struct PythonResult
{
    bool ran = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Debian's own interpreter, whatever else is first on PATH: the modules come from Debian packages.
inline PythonResult python(const QString &script, const QStringList &args = {})
{
    PythonResult r;
    QProcess p;
    // The script is passed with -c, and the remaining args follow it on the command line.
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForStarted(10000))
        return r;
    // Waits at most 60 s for the script to finish, after allowing 10 s to start.
    p.waitForFinished(60000);
    r.ran = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

inline bool pythonHas(const QString &module)
{
    // The module counts as present when importing it exits with code 0.
    const PythonResult r = python(QStringLiteral("import %1").arg(module));
    return r.ran && r.exitCode == 0;
}

inline bool underCi()
{
    // Any value of CI other than empty or "false" counts as running under CI.
    const QString ci = qEnvironmentVariable("CI");
    return !ci.isEmpty() && ci != u"false";
}

} // namespace Fixtures

// Under CI a Debian module the test needs must be there; elsewhere its absence skips the test.
#define REQUIRE_PYTHON_MODULE(module, package)                                                     \
    do {                                                                                           \
        if (!Fixtures::pythonHas(QStringLiteral(module))) {                                        \
            if (Fixtures::underCi())                                                               \
                QFAIL("CI is set but /usr/bin/python3 lacks " module " (Debian package " package   \
                      ")");                                                                        \
            QSKIP("/usr/bin/python3 lacks " module " (Debian package " package ")");               \
        }                                                                                          \
    } while (false)
