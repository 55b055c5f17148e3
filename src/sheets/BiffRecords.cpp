/*
 * Walks the BIFF records of a workbook stream and reads its global substream into Globals. Each
 * record is a little-endian 16-bit type and a 16-bit length, followed by that many bytes.
 * RecordStream hands out Record views into the same buffer, so the stream must outlive every
 * Record it returns. Any overrun throws through corrupt() instead of reading past the end.
 * readGlobals drives one RecordStream from position 0 to the globals' EOF, and the version in the
 * first BOF decides whether strings are read with biff8Chars or latin1.
 */
#include "BiffRecords.h"

#include "ByteView.h"

namespace Biff {

RecordStream::RecordStream(QByteArrayView stream, qint64 position)
    : m_stream(stream), m_position(position)
{
    // A position equal to the size is allowed: the stream then starts at its end and atEnd() is
    // true.
    if (position < 0 || position > stream.size())
        corrupt(QStringLiteral("工作表的位置有误"));
}

Record RecordStream::next()
{
    // Both header words must be present; with three bytes left this throws rather than reading a
    // partial type and length.
    if (m_position + 4 > m_stream.size())
        corrupt(QStringLiteral("记录不完整"));
    Record r;
    r.type = quint16(uchar(m_stream[m_position]) | uchar(m_stream[m_position + 1]) << 8);
    const qint64 length = uchar(m_stream[m_position + 2]) | uchar(m_stream[m_position + 3]) << 8;
    // The length is at most 65535; a declared length past the end throws here rather than being
    // clamped by byteSlice.
    if (m_position + 4 + length > m_stream.size())
        corrupt(QStringLiteral("记录不完整"));
    r.data = byteSlice(m_stream, m_position + 4, length);
    m_position += 4 + length;
    return r;
}

std::optional<Record> RecordStream::peek() const
{
    // Only a copy advances, so this stream's position stays where it was.
    RecordStream copy = *this;
    if (copy.atEnd())
        return std::nullopt;
    return copy.next();
}

QString biff8Chars(QByteArrayView data, qint64 at, qint64 count, bool wide)
{
    // Wide characters take two bytes each, low byte first.
    const qint64 bytes = wide ? count * 2 : count;
    if (at + bytes > data.size())
        corrupt(QStringLiteral("字符串不完整"));
    if (!wide)
        return QString::fromLatin1(
            byteSlice(data, at, count)); // the high bytes, all zero, are left out
    QString s(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        s[i] = QChar(quint16(uchar(data[at + 2 * i]) | uchar(data[at + 2 * i + 1]) << 8));
    return s;
}

QString latin1(QByteArrayView data, qint64 at, qint64 count)
{
    if (at + count > data.size())
        corrupt(QStringLiteral("字符串不完整"));
    return QString::fromLatin1(byteSlice(data, at, count));
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0f:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1d:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2a:
        return QStringLiteral("#N/A");
    default:
        // Unknown codes keep their number in decimal, e.g. code 5 gives "#ERR5".
        return QStringLiteral("#ERR%1").arg(code);
    }
}

Globals readGlobals(QByteArrayView stream)
{
    Globals g;
    RecordStream records(stream);
    Record bof = records.next();
    if (bof.type != RecordBof)
        throw SheetFormatError{SheetFormatError::NotWorkbook, QString()};
    // 0x0600 is BIFF8 and 0x0500 BIFF5; every other version is refused before any further record
    // is read.
    const quint16 version = bof.u16(0);
    if (version != 0x0600 && version != 0x0500)
        throw SheetFormatError{SheetFormatError::Unsupported, QStringLiteral("旧版本的Excel文件")};
    g.biff8 = version == 0x0600;
    bool windowSeen = false;
    while (!records.atEnd()) {
        const Record r = records.next();
        switch (r.type) {
        case RecordEof:
            return g;
        case RecordFilePass:
            throw SheetFormatError{SheetFormatError::Password, QString()};
        case RecordDateMode:
            g.date1904 = r.u16(0) == 1;
            break;
        case RecordRecalcId:
            g.recalculated = true;
            break;
        case RecordWindow1:
            // Only the first WINDOW1 record sets the active tab.
            if (!windowSeen)
                g.activeTab = r.u16(10);
            windowSeen = true;
            break;
        case RecordXf:
            // XF records are appended in stream order, so an XF index is its position in this
            // list; the value kept is the format id at offset 2.
            g.xfFormats.append(r.u16(2));
            break;
        case RecordFormat:
            // BIFF8 FORMAT holds the id, a 16-bit character count and an options byte whose low
            // bit means UTF-16, then the characters. BIFF5 has an 8-bit length and one byte per
            // character.
            if (g.biff8)
                g.formats.insert(r.u16(0), biff8Chars(r.data, 5, r.u16(2), r.u8(4) & 1));
            else
                g.formats.insert(r.u16(0), latin1(r.data, 3, r.u8(2)));
            break;
        case RecordBoundSheet: {
            Sheet s;
            // The offset of the sheet's substream in the workbook stream; it is not checked here.
            s.position = r.u32(0);
            s.type = r.u8(5);
            if (g.biff8)
                s.name = biff8Chars(r.data, 8, r.u8(6), r.u8(7) & 1);
            else
                s.name = latin1(r.data, 7, r.u8(6));
            g.sheets.append(s);
            break;
        }
        default:
            break;
        }
    }
    // Running out of records before EOF means the globals are truncated.
    corrupt(QStringLiteral("工作簿记录不完整"));
}

} // namespace Biff
