/*
 * Checks a BIFF workbook stream before it is read, and rewrites worksheet DIMENSION records to fit
 * their cells. checkStructure walks the records while tracking BOF/EOF nesting and notes where
 * each top-level substream starts and what kind it is. It checks font names, the shared string
 * table, dimensions and every cell record against declared sizes and limits, then matches the
 * globals' sheet list against those substream offsets. Every failure throws through corrupt().
 * fitDimensions first collects each worksheet's cell extent from a read-only view, then writes the
 * ranges back in place.
 */
#include "BiffCheck.h"

#include "ByteView.h"

#include <algorithm>

namespace Biff {

namespace {

// The strings of the SST record and the CONTINUE records after it, walked as FreeXL walks them:
// a text cut at a record boundary goes on after a fresh flag byte; anything else runs on plainly.
class SstCheck
{
public:
    // The SST data comes first, then each CONTINUE record's data, in stream order.
    explicit SstCheck(QList<QByteArrayView> parts) : m_parts(std::move(parts)) {}

    // Walks every string without keeping its text and returns the unique count, which LABELSST
    // indexes are checked against; any read past the last part throws.
    qint64 strings()
    {
        skip(4); // total count
        const qint64 unique = u32();
        for (qint64 i = 0; i < unique; ++i) {
            const qint64 count = u16();
            const qint64 flags = u8();
            // The run count and extended size precede the characters, but their blocks are skipped
            // after them.
            const qint64 runs = flags & 0x08 ? u16() : 0;
            const qint64 extra = flags & 0x04 ? u32() : 0;
            bool wide = flags & 0x01;
            for (qint64 left = count; left > 0;) {
                // Characters remain but the part is used up: the text goes on in the next part
                // behind a fresh flag byte, which may switch the width.
                if (m_at == m_parts[m_part].size()) {
                    nextPart();
                    wide = u8() & 0x01;
                }
                // Five wide characters with 6 bytes left take 3 here and 2 after the boundary; a
                // single byte left with wide text gives room 0.
                const qint64 room = (m_parts[m_part].size() - m_at) / (wide ? 2 : 1);
                if (room == 0)
                    corrupt(QStringLiteral("共享字符串表有误"));
                const qint64 take = qMin(left, room);
                m_at += take * (wide ? 2 : 1);
                left -= take;
            }
            // Four bytes per run, then the extended block's byte length.
            skip(4 * runs + extra);
        }
        return unique;
    }

private:
    void nextPart()
    {
        if (++m_part >= m_parts.size())
            corrupt(QStringLiteral("共享字符串表不完整"));
        m_at = 0;
    }
    qint64 u8()
    {
        // A loop rather than a single step, so empty CONTINUE parts are passed over.
        while (m_at == m_parts[m_part].size())
            nextPart();
        return uchar(m_parts[m_part][m_at++]);
    }
    qint64 u16()
    {
        // The low byte is held in a local so it is read first; the operands of | have no fixed
        // evaluation order.
        const qint64 low = u8();
        return low | u8() << 8;
    }
    qint64 u32()
    {
        const qint64 low = u16();
        return low | u16() << 16;
    }
    // Crosses part boundaries, so a skipped block may span records.
    void skip(qint64 n)
    {
        while (n > 0) {
            while (m_at == m_parts[m_part].size())
                nextPart();
            const qint64 take = qMin(n, m_parts[m_part].size() - m_at);
            m_at += take;
            n -= take;
        }
    }

    QList<QByteArrayView> m_parts;
    qsizetype m_part = 0;
    // Byte offset within the part m_part indexes.
    qint64 m_at = 0;
};

} // namespace

void checkStructure(QByteArrayView stream, const Globals &globals)
{
    constexpr qint64 MaxRecord = 8224;
    const qint64 xfCount = globals.xfFormats.size();
    RecordStream records(stream);
    QHash<qint64, quint16> substreams; // offset -> kind (5 globals, 0x10 worksheet, ...)
    int depth = 0;
    bool inGlobals = false, inWorksheet = false, dimensioned = false;
    // Stays -1 until an SST is seen; qMax below turns that into 0, so any LABELSST fails without a
    // table.
    qint64 strings = -1;
    // Taken from DIMENSION as one past the last row and column.
    quint32 rowLimit = 0, columnLimit = 0;

    // Checks a cell's length, that it comes after the sheet's DIMENSION, that its row and columns
    // lie inside the range, and that its first column is not past its last. MULRK and MULBLANK
    // skip the single XF check, since each of their cells is checked below.
    auto cell = [&](const Record &r, qint64 minimum, qint64 lastColumn) {
        if (r.data.size() < minimum)
            corrupt(QStringLiteral("单元格记录太短"));
        if (!dimensioned)
            corrupt(QStringLiteral("单元格在工作表范围之前"));
        if (r.u16(0) >= rowLimit || lastColumn >= columnLimit || r.u16(2) > lastColumn)
            corrupt(QStringLiteral("单元格超出了工作表范围"));
        if (r.u16(4) >= xfCount && r.type != RecordMulRk && r.type != RecordMulBlank)
            corrupt(QStringLiteral("单元格格式不存在"));
    };

    while (!records.atEnd()) {
        const qint64 at = records.position();
        if (depth == 0 && !substreams.isEmpty()) {
            // After the last substream only padding may follow.
            const QByteArrayView rest = byteSlice(stream, at, stream.size() - at);
            if (std::all_of(rest.begin(), rest.end(), [](char c) { return c == 0; }))
                break;
        }
        // A non-zero tail falls through to here, where it must begin with a BOF.
        const Record r = records.next();
        if (r.data.size() > MaxRecord)
            corrupt(QStringLiteral("记录太长"));
        // Between substreams only a BOF is accepted.
        if (depth == 0 && r.type != RecordBof)
            corrupt(QStringLiteral("子数据流有误"));
        switch (r.type) {
        case RecordBof:
            if (depth == 0) {
                substreams.insert(at, r.u16(2));
                // The first substream, and only the first, must be the globals one.
                inGlobals = substreams.size() == 1;
                if (inGlobals != (r.u16(2) == SubstreamGlobals))
                    corrupt(QStringLiteral("子数据流有误"));
                inWorksheet = r.u16(2) == SubstreamWorksheet;
                dimensioned = false;
            }
            // Nested BOFs raise depth too, up to 8 levels.
            if (++depth > 8)
                corrupt(QStringLiteral("子数据流嵌套太深"));
            continue;
        case RecordEof:
            // An EOF cannot arrive at depth 0, because the check above rejects it, so depth never
            // drops below 0.
            --depth;
            continue;
        default:
            break;
        }
        // Records of nested substreams are not checked.
        if (depth != 1)
            continue;
        if (inGlobals && r.type == RecordFont) { // its name must fit
            const qint64 count = r.u8(14);
            // BIFF8 names start at 16, behind a flag byte at 15 whose bit 0 doubles each
            // character; older names start at 15. A BIFF8 name of 10 two-byte characters needs 36
            // bytes.
            if ((globals.biff8 ? 16 + count * ((r.u8(15) & 1) ? 2 : 1) : 15 + count) >
                r.data.size())
                corrupt(QStringLiteral("字体记录有误"));
            continue;
        }
        if (inGlobals && r.type == RecordSst) {
            QList<QByteArrayView> parts{r.data};
            // The CONTINUE records that follow are consumed here, so the main loop never sees
            // them.
            for (auto next = records.peek(); next && next->type == RecordContinue;
                 next = records.peek())
                parts << records.next().data;
            strings = SstCheck(parts).strings();
            continue;
        }
        if (!inWorksheet)
            continue;
        const bool biff8 = globals.biff8;
        switch (r.type) {
        case RecordDimension:
            if (biff8) {
                // BIFF8 stores first row and row after last as 32-bit values, then first and
                // after-last column; the older layout's first row and column are not checked.
                rowLimit = r.u32(4);
                columnLimit = r.u16(10);
                if (r.u32(0) > rowLimit || r.u16(8) > columnLimit)
                    corrupt(QStringLiteral("工作表范围有误"));
            } else {
                rowLimit = r.u16(2);
                columnLimit = r.u16(6);
            }
            if (rowLimit > 65536 || columnLimit > 256)
                corrupt(QStringLiteral("工作表范围有误"));
            dimensioned = true;
            break;
        case RecordNumber:
            cell(r, 14, r.u16(2));
            break;
        case RecordRk:
            cell(r, 10, r.u16(2));
            break;
        case RecordBlank:
            cell(r, 6, r.u16(2));
            break;
        case RecordBoolErr:
            cell(r, 8, r.u16(2));
            break;
        case RecordFormula:
            cell(r, 20, r.u16(2));
            break;
        case RecordLabelSst:
            cell(r, 10, r.u16(2));
            // The string index at offset 6 must be below the SST's unique count.
            if (r.u32(6) >= quint32(qMax<qint64>(0, strings)))
                corrupt(QStringLiteral("共享字符串不存在"));
            break;
        case RecordLabel:
        case RecordRString: {
            cell(r, 8, r.u16(2));
            const qint64 count = r.u16(6);
            // BIFF8 text starts at 9, behind a flag byte at 8; older text starts at 8 with one
            // byte per character.
            const qint64 bytes = biff8 ? 9 + count * ((r.u8(8) & 1) ? 2 : 1) : 8 + count;
            if (bytes > r.data.size())
                corrupt(QStringLiteral("文字记录太短"));
            break;
        }
        case RecordMulRk:
        case RecordMulBlank: {
            // Each MULRK cell is an XF plus a 4-byte RK value, and each MULBLANK cell is an XF
            // only.
            const qint64 each = r.type == RecordMulRk ? 6 : 2;
            if (r.data.size() < 6 + each)
                corrupt(QStringLiteral("单元格记录太短"));
            const qint64 last = r.u16(r.data.size() - 2);
            cell(r, 6 + each, last);
            // Row, first column and last column take 6 bytes, so a MULRK over columns 2 to 4 holds
            // 3 cells and must be 24 bytes long. Matching the length first keeps the XF reads
            // below inside the record.
            if (r.data.size() != 6 + each * (last - r.u16(2) + 1))
                corrupt(QStringLiteral("单元格记录长度有误"));
            for (qint64 i = 0; i < last - r.u16(2) + 1; ++i) {
                if (r.u16(4 + i * each) >= xfCount)
                    corrupt(QStringLiteral("单元格格式不存在"));
            }
            break;
        }
        default:
            break;
        }
    }
    if (depth != 0)
        corrupt(QStringLiteral("子数据流不完整"));
    // Each sheet of the list starts a substream, a worksheet exactly where the list says one.
    for (const Sheet &s : globals.sheets) {
        // A listed sheet must point at a recorded substream start other than offset 0, and has
        // type 0 exactly when that substream is a worksheet.
        const auto it = substreams.constFind(s.position);
        if (it == substreams.cend() || it.key() == 0 ||
            (s.type == 0) != (it.value() == SubstreamWorksheet))
            corrupt(QStringLiteral("工作表的位置有误"));
    }
}

// Only worksheets at the top level that have a DIMENSION record get one rewritten.
void fitDimensions(QByteArray &stream, bool biff8)
{
    struct Fit
    {
        qint64 at; // of the DIMENSION record's data
        // The row and column just past the last cell seen.
        quint32 rows;
        quint32 columns;
    };
    QList<Fit> fits;
    {
        // The view lives only in this block, so it is gone before stream is written to below.
        const QByteArrayView view(stream);
        RecordStream records(view);
        int depth = 0;
        bool inWorksheet = false, seen = false;
        Fit fit{-1, 0, 0};
        while (!records.atEnd()) {
            const qint64 at = records.position();
            if (depth == 0 && seen) {
                const QByteArrayView rest = byteSlice(view, at, view.size() - at);
                if (std::all_of(rest.begin(), rest.end(), [](char c) { return c == 0; }))
                    break;
            }
            const Record r = records.next();
            if (r.type == RecordBof) {
                if (depth++ == 0) {
                    seen = true;
                    inWorksheet = r.u16(2) == SubstreamWorksheet;
                    // Each top-level BOF starts a fresh fit; nested BOFs only raise depth.
                    fit = Fit{-1, 0, 0};
                }
                continue;
            }
            if (r.type == RecordEof) {
                // A worksheet without a DIMENSION record gets nothing written.
                if (--depth == 0 && inWorksheet && fit.at >= 0)
                    fits.append(fit);
                continue;
            }
            if (depth != 1 || !inWorksheet)
                continue;
            qint64 lastColumn = -1;
            switch (r.type) {
            case RecordDimension:
                // Skips the 4-byte record header to reach the data.
                fit.at = at + 4;
                break;
            case RecordNumber:
            case RecordRk:
            case RecordBoolErr:
            case RecordFormula:
            case RecordLabelSst:
            case RecordLabel:
            case RecordRString:
                lastColumn = r.u16(2);
                break;
            case RecordMulRk:
                lastColumn = r.u16(r.data.size() - 2);
                break;
            default:
                break;
            }
            // BLANK and MULBLANK set no lastColumn, so blank cells do not widen the range.
            if (lastColumn >= 0) {
                // A last cell at row 99, column 4 gives 100 rows and 5 columns.
                fit.rows = qMax(fit.rows, quint32(r.u16(0)) + 1);
                fit.columns = qMax(fit.columns, quint32(lastColumn) + 1);
            }
        }
    }
    // Writes the low 16 bits, low byte first.
    const auto put16 = [&](qint64 at, quint32 v) {
        stream[at] = char(v & 0xff);
        stream[at + 1] = char((v >> 8) & 0xff);
    };
    for (Fit f : std::as_const(fits)) {
        // Never an empty range: a sheet without cells keeps one, as writers declare it.
        f.rows = qMax<quint32>(f.rows, 1);
        f.columns = qMax<quint32>(f.columns, 1);
        if (biff8) { // first row, row after the last, first column, column after the last
            put16(f.at, 0);
            put16(f.at + 2, 0);
            put16(f.at + 4, f.rows & 0xffff);
            // In BIFF8 the row count is 32-bit, written as two 16-bit halves.
            put16(f.at + 6, f.rows >> 16);
            put16(f.at + 8, 0);
            put16(f.at + 10, f.columns);
        } else {
            put16(f.at, 0);
            put16(f.at + 2, f.rows);
            put16(f.at + 4, 0);
            put16(f.at + 6, f.columns);
        }
    }
}

} // namespace Biff
