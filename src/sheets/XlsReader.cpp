/*
 * Reads one worksheet of a .xls by combining its own BIFF parsing with FreeXL. It opens the
 * compound file, refuses encrypted packages, takes the "Workbook" or "Book" stream, reads its
 * globals, picks the sheet and runs checkStructure and fitDimensions on the stream. SheetScan
 * collects that sheet's formula, boolean and error cells. The stream is then rebuilt into a fresh
 * compound file in a temporary file, and FreeXL fills the remaining cells with numbers, texts and
 * dates. The scanned cells are set last and take the place of FreeXL's values for the same
 * positions.
 */
#include "XlsReader.h"

#include "BiffCheck.h"
#include "BiffRecords.h"
#include "ByteView.h"
#include "CellText.h"
#include "CompoundFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryFile>

#include <freexl.h>

#include <cstring>

using namespace Biff;

namespace {

// A cell value taken from the records themselves, used instead of FreeXL's reading of that cell.
struct Override
{
    CellKind kind;
    QString text;
};

// Reads what FreeXL leaves out of a sheet substream: the formula cells (their stored results)
// and the boolean and error cells (which FreeXL gives as integers).
class SheetScan
{
public:
    // Keeps a reference to globals, which must outlive the scan.
    explicit SheetScan(const Globals &globals) : m_globals(globals) {}

    // Formula, boolean and error cells of the sheet substream at `position`, by (row, column).
    QHash<QPair<int, int>, Override> scan(QByteArrayView stream, quint32 position)
    {
        // position must point at the sheet's BOF record; any other first record means the offset
        // taken from the globals is wrong.
        RecordStream records(stream, position);
        if (records.next().type != RecordBof)
            corrupt(QStringLiteral("工作表的位置有误"));
        int depth = 1; // charts inside a sheet bring their own BOF ... EOF
        while (!records.atEnd()) {
            const Record r = records.next();
            if (r.type == RecordBof) {
                ++depth;
            } else if (r.type == RecordEof) {
                // Only the EOF that brings depth back to 0 ends the sheet. Records inside nested
                // substreams are ignored because depth is then above 1.
                if (--depth == 0)
                    return m_cells;
            } else if (depth == 1 && r.type == RecordFormula) {
                formula(r, records);
            } else if (depth == 1 && r.type == RecordBoolErr) {
                // Byte 7 selects error or boolean, and byte 6 holds the value: an error code, or
                // zero for FALSE and nonzero for TRUE.
                const bool error = r.u8(7) != 0;
                const quint8 value = r.u8(6);
                put(r, error ? CellKind::Error : CellKind::Boolean,
                    error   ? errorText(value)
                    : value ? QStringLiteral("TRUE")
                            : QStringLiteral("FALSE"));
            }
        }
        // Running out of records before the sheet's own EOF is reported as an incomplete sheet.
        corrupt(QStringLiteral("工作表记录不完整"));
    }

private:
    void put(const Record &r, CellKind kind, const QString &text)
    {
        // Records count rows and columns from 0, and the keys count from 1 as SheetData does.
        // QHash::insert replaces an earlier entry for the same cell, so the last record for a cell
        // wins.
        m_cells.insert({r.u16(0) + 1, r.u16(2) + 1}, Override{kind, text});
    }

    void formula(const Record &r, RecordStream &records)
    {
        // When the two bytes at offset 12 are not 0xffff, the eight bytes at offset 6 are read as
        // a double. Otherwise byte 6 tells which kind of result the formula holds.
        if (r.u16(12) != 0xffff) {
            double value = 0;
            const QByteArrayView bytes = byteSlice(r.data, 6, 8);
            if (bytes.size() != 8)
                corrupt(QStringLiteral("公式记录太短"));
            quint64 bits = 0;
            // The bits are built from the highest byte down, which reads the eight bytes as
            // little-endian whatever the host's byte order. memcpy then reinterprets the bits
            // without aliasing the double.
            for (int i = 7; i >= 0; --i)
                bits = bits << 8 | uchar(bytes[i]);
            static_assert(sizeof(value) == sizeof(bits));
            std::memcpy(&value, &bits, sizeof(value));
            // The XF index at offset 4 decides whether the number is shown as a date. When
            // serialText gives nothing, the cell stays a Number.
            const CellText::DateParts parts = dateParts(r.u16(4));
            if (parts.any()) {
                if (const auto text = CellText::serialText(value, m_globals.date1904, parts)) {
                    put(r, CellKind::Date, *text);
                    return;
                }
            }
            put(r, CellKind::Number, CellText::numberText(value));
            return;
        }
        switch (r.u8(6)) {
        case 0: // the text follows in a STRING record
            // The STRING record comes after the formula, so this reads ahead in the same stream
            // and consumes it; scan() then carries on after it.
            put(r, CellKind::Text, stringResult(records));
            break;
        case 1:
            put(r, CellKind::Boolean, r.u8(8) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        case 2:
            put(r, CellKind::Error, errorText(r.u8(8)));
            break;
        case 3:
            // An empty text is also the placeholder writers leave when they do not calculate;
            // only a workbook saved by a calculating program vouches for it.
            put(r, m_globals.recalculated ? CellKind::Text : CellKind::Unreadable, QString());
            break;
        default:
            // Any other result type is marked Unreadable rather than guessed.
            put(r, CellKind::Unreadable, QString());
            break;
        }
    }

    // Skips the records between the FORMULA and its STRING and returns the text. A STRING that is
    // absent, or cut short without CONTINUE records, is reported as corrupt.
    QString stringResult(RecordStream &records)
    {
        // Shared or array formulas put their own records between the formula and its text.
        for (;;) {
            const auto peeked = records.peek();
            if (!peeked || (peeked->type != RecordSharedFormula && peeked->type != RecordArray &&
                            peeked->type != RecordTable))
                break;
            records.next();
        }
        const auto peeked = records.peek();
        if (!peeked || peeked->type != RecordString)
            corrupt(QStringLiteral("公式结果缺少文字"));
        Record r = records.next();
        // The character count sits at offset 0. Versions before BIFF8 hold single-byte characters
        // from offset 2, read as Latin-1.
        const qint64 count = r.u16(0);
        if (!m_globals.biff8)
            return latin1(r.data, 2, count);
        QString text;
        qint64 at = 2;
        // BIFF8 texts come in pieces, each opened by a flag byte whose bit 0 means two bytes per
        // character. Example: count 8 and a 13-byte STRING with a wide flag at offset 2 give room
        // (13 - 3) / 2 = 5 characters; a CONTINUE record then supplies its own flag and the other
        // 3.
        while (text.size() < count) {
            const bool wide = r.u8(at) & 1;
            ++at;
            const qint64 room = (r.data.size() - at) / (wide ? 2 : 1);
            const qint64 take = qMin(count - text.size(), room);
            text += biff8Chars(r.data, at, take, wide);
            if (text.size() < count) {
                // A long text goes on in CONTINUE records, each starting with its own flag byte.
                const auto next = records.peek();
                if (!next || next->type != RecordContinue)
                    corrupt(QStringLiteral("公式结果文字不完整"));
                r = records.next();
                at = 0;
            }
        }
        return text;
    }

    // Maps an XF index to the date and time parts its number format shows. An index outside the XF
    // list gives no parts. A format id defined in the workbook is classified from its text, and
    // any other id is treated as built-in.
    CellText::DateParts dateParts(int xf) const
    {
        if (xf < 0 || xf >= m_globals.xfFormats.size())
            return {};
        const int id = m_globals.xfFormats[xf];
        const auto it = m_globals.formats.constFind(id);
        return it != m_globals.formats.cend() ? CellText::classifyFormat(*it)
                                              : CellText::builtinFormat(id);
    }

    const Globals &m_globals;
    QHash<QPair<int, int>, Override> m_cells;
};

// FreeXL's handle, closed however we leave.
class FreeXl
{
public:
    // Lack of memory in FreeXL becomes TooLarge; any other failed open is reported as corrupt,
    // with FreeXL's code.
    explicit FreeXl(const QString &path)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            freexl_close(m_handle); // a failed open holds memory too
            m_handle = nullptr;
        }
        if (rc == FREEXL_INSUFFICIENT_MEMORY)
            throw SheetFormatError{SheetFormatError::TooLarge, QString()};
        if (rc != FREEXL_OK)
            corrupt(QStringLiteral("FreeXL 错误 %1").arg(rc));
    }
    ~FreeXl()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    FreeXl(const FreeXl &) = delete;
    FreeXl &operator=(const FreeXl &) = delete;
    // The handle stays owned by this object; it is null only when the open failed, and then the
    // constructor has already thrown.
    const void *handle() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

// Any FreeXL call that does not return FREEXL_OK is reported as a corrupt file, with the code.
void check(int rc)
{
    if (rc != FREEXL_OK)
        corrupt(QStringLiteral("FreeXL 错误 %1").arg(rc));
}

} // namespace

SheetData XlsReader::read(QByteArrayView data)
{
    const CompoundFile file(data);
    if (file.contains(u"EncryptedPackage"))
        throw SheetFormatError{SheetFormatError::Password, QString()}; // an xlsx with a password
    QString streamName = QStringLiteral("Workbook");
    // An empty result covers both a missing stream and an empty one; either way the older name is
    // tried next.
    QByteArray stream = file.stream(streamName);
    if (stream.isEmpty()) {
        streamName = QStringLiteral("Book"); // Excel 95
        stream = file.stream(streamName);
    }
    if (stream.isEmpty())
        throw SheetFormatError{SheetFormatError::NotWorkbook, QString()};

    const Globals globals = readGlobals(stream);
    // The sheet the workbook opens on; a chart or macro sheet there has no cells, so then the first
    // one.
    int chosen = -1;
    // Only sheets of type 0 are read. Example: with sheets [chart, worksheet, worksheet] and
    // activeTab 0, sheet 1 is chosen.
    if (globals.activeTab < globals.sheets.size() && globals.sheets[globals.activeTab].type == 0)
        chosen = globals.activeTab;
    for (int i = 0; chosen < 0 && i < globals.sheets.size(); ++i) {
        if (globals.sheets[i].type == 0)
            chosen = i;
    }
    if (chosen < 0)
        throw SheetFormatError{SheetFormatError::NotWorkbook, QStringLiteral("工作簿中没有工作表")};
    // Structure and dimensions are checked on the stream before the scan or FreeXL reads it.
    checkStructure(stream, globals);
    fitDimensions(stream, globals.biff8);
    const auto overrides = SheetScan(globals).scan(stream, globals.sheets[chosen].position);

    // FreeXL gets a container of our making around the checked stream: it never sees the file's
    // own directory and sector tables, which it would believe as readily as the records.
    QTemporaryFile clean(QDir::tempPath() + QStringLiteral("/quenlor-XXXXXX.xls"));
    // Only this one stream, under its original name, goes into the rebuilt container.
    const QByteArray rebuilt = CompoundFile::build(streamName, stream);
    // A failed open, a short write or a failed flush all mean the temporary file could not be
    // made.
    if (!clean.open() || clean.write(rebuilt) != rebuilt.size() || !clean.flush())
        throw SheetFormatError{SheetFormatError::NoTemporaryFile, QString()};
    // Closed so FreeXL can open it by name. The object keeps the file until it goes out of scope,
    // and because it is declared before xl, FreeXL's handle is closed first.
    clean.close();
    FreeXl xl(clean.fileName());
    unsigned int info = 0;
    check(freexl_get_info(xl.handle(), FREEXL_BIFF_PASSWORD, &info));
    if (info == FREEXL_BIFF_OBFUSCATED)
        throw SheetFormatError{SheetFormatError::Password, QString()};
    unsigned int sheetCount = 0;
    check(freexl_get_info(xl.handle(), FREEXL_BIFF_SHEET_COUNT, &sheetCount));
    // FreeXL numbers worksheets its own way: find ours by name, else by its place among them.
    int index = -1;
    // ordinal counts the worksheets before the chosen one and is the fallback when no name
    // matches. With [worksheet, chart, worksheet] and chosen 2, it is 1.
    int ordinal = 0;
    for (int i = 0; i < chosen; ++i)
        ordinal += globals.sheets[i].type == 0 ? 1 : 0;
    // The first FreeXL worksheet whose UTF-8 name equals the chosen sheet's name wins.
    for (unsigned int i = 0; i < sheetCount && index < 0; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(xl.handle(), static_cast<unsigned short>(i), &name) ==
                FREEXL_OK &&
            name && QString::fromUtf8(name) == globals.sheets[chosen].name)
            index = int(i);
    }
    if (index < 0)
        index = ordinal;
    // Also catches an ordinal past FreeXL's worksheet count.
    if (index >= int(sheetCount))
        corrupt(QStringLiteral("找不到工作表"));
    check(freexl_select_active_worksheet(xl.handle(), static_cast<unsigned short>(index)));
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Every position in the grid FreeXL reports is asked for, row by row.
    check(freexl_worksheet_dimensions(xl.handle(), &rows, &columns));

    SheetData sheet;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            // Overridden cells are not asked of FreeXL at all.
            if (overrides.contains({int(r) + 1, int(c) + 1}))
                continue;
            FreeXL_CellValue v;
            check(freexl_get_cell_value(xl.handle(), r, c, &v));
            const int row = int(r) + 1;
            const int column = int(c) + 1;
            switch (v.type) {
            case FREEXL_CELL_INT:
                sheet.setCell(row, column, CellKind::Number, QString::number(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                sheet.setCell(row, column, CellKind::Number,
                              CellText::numberText(v.value.double_value));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                sheet.setCell(row, column, CellKind::Text, QString::fromUtf8(v.value.text_value));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                sheet.setCell(row, column, CellKind::Date, QString::fromUtf8(v.value.text_value));
                break;
            // Empty cells and any other value type set nothing, so those cells stay Empty.
            default:
                break;
            }
        }
    }
    // Set after the grid and in hash order, so these cells do not arrive by row and column.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        sheet.setCell(it.key().first, it.key().second, it->kind, it->text);
    return sheet;
}
