/*
 * Checks that SheetReader reads legacy .xls workbooks. initTestCase runs an embedded Python script
 * using xlwt, which writes the fixture workbooks into a temporary directory. Each test reads those
 * files as they are or after patching their bytes. Patched workbooks are either edited in place,
 * or have their Workbook stream pulled out with CompoundFile, changed with withGlobalRecord and
 * wrapped again with Fixtures::compoundFile before being saved under a fresh name. The same
 * executable also serves as a helper process: started with --peak, main runs readAndReportPeak,
 * which declaredRangeCostsNothing uses to measure peak memory apart from the tests.
 */
#include "CompoundFile.h"
#include "SheetData.h"
#include "SheetError.h"
#include "SheetFixtures.h"
#include "SheetReader.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstring>

Q_DECLARE_METATYPE(CellKind)

namespace {

// Workbooks written by Debian's python3-xlwt: the formula cells it writes hold no result.
const char *const Generator = R"(
import sys, os, datetime, xlwt
out = sys.argv[1]
d = xlwt.easyxf(num_format_str='yyyy-mm-dd')
dt = xlwt.easyxf(num_format_str='yyyy-mm-dd hh:mm:ss')
t = xlwt.easyxf(num_format_str='h:mm:ss')
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('收费')
for c, h in enumerate(['房号', '承租人', '电数', '电费', '房租', '已交', '日期', '时间戳', '时刻']):
    ws.write(0, c, h)
row = [('101', None), ('张三', None), (42, None), (0.1, None), (1234567.8901, None), (True, None),
       (datetime.date(2024, 2, 29), d), (datetime.datetime(2008, 3, 5, 9, 5, 3), dt), (datetime.time(18, 0, 0), t)]
for c, (v, style) in enumerate(row):
    if style is None: ws.write(1, c, v)
    else: ws.write(1, c, v, style)
ws.write(2, 0, 'A-3'); ws.write(2, 2, 12.5); ws.write(2, 5, False); ws.row(2).set_cell_error(6, '#DIV/0!')
ws.write(3, 0, xlwt.Formula('C2*2')); ws.write(3, 1, xlwt.Formula('"ab"&"c"'))
wb.add_sheet('第二').write(0, 0, 'second')
wb.save(os.path.join(out, 'plain.xls'))

wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('low')
for r in range(2, 8):
    ws.write(r, 2, 'r%d' % (r + 1)); ws.write(r, 4, r + 1)
wb.save(os.path.join(out, 'lower.xls'))

wb = xlwt.Workbook(encoding='utf-8')
wb.add_sheet('one').write(0, 0, 'one')
wb.add_sheet('two').write(0, 0, 'two')
wb.set_active_sheet(1)
wb.save(os.path.join(out, 'active.xls'))

wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('f')
for c in range(4):
    ws.write(0, c, xlwt.Formula('1+%d' % c))
ws.write(1, 0, xlwt.Formula('1+9'), d)
wb.save(os.path.join(out, 'formula.xls'))

wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('many')
for r in range(3000):
    ws.write(r, 0, '收费第%d行' % (r + 1)); ws.write(r, 1, 'café %d' % (r + 1)); ws.write(r, 2, (r + 1) * 1.25)
wb.save(os.path.join(out, 'many.xls'))

wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('wide')
ws.write(0, 0, '房号'); ws.write(1, 1, 7)
path = os.path.join(out, 'wide.xls')
wb.save(path)
# Declare every row and column of the sheet, as some writers do: DIMENSION 0..65536 x 0..256.
import struct
data = bytearray(open(path, 'rb').read())
at = data.find(b'\x00\x02\x0e\x00')
struct.pack_into('<IIHH', data, at + 4, 0, 65536, 0, 256)
open(path, 'wb').write(data)

# A range that reaches the last row and column through styled cells without values only.
yellow = xlwt.easyxf('pattern: pattern solid, fore_colour yellow')
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('corner')
ws.write(0, 0, '房号'); ws.write(1, 1, 7)
ws.write(40000, 3, None, yellow)
for c in range(250, 256):
    ws.write(65535, c, None, yellow)
wb.save(os.path.join(out, 'corner.xls'))
)";

// Returns the whole file, or an empty array when it cannot be opened; the callers go on to index
// into the bytes, so they depend on the fixture having been generated.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The 8 result bytes of a FORMULA record: a double, or a marked boolean, error or text.
QByteArray resultBytes(double value)
{
    // Eight zero bytes are overwritten by the double in little-endian order; in formulaResults,
    // 25.0 written this way reads back as the number 25, and 45351.0 under a date format reads
    // back as 2024-02-29.
    QByteArray b(8, '\0');
    qToLittleEndian(value, b.data());
    return b;
}
QByteArray resultBytes(quint8 type, quint8 value)
{
    // Byte 0 carries the result type and byte 2 its value, and the last two bytes are set to 0xff.
    // In formulaResults, type 1 with value 1 reads back as TRUE and type 2 with value 0x07 as
    // #DIV/0!. Type 3 with value 0 is the placeholder that the xlwt files hold in their formula
    // records.
    QByteArray b(8, '\0');
    b[0] = char(type);
    b[2] = char(value);
    b[6] = b[7] = char(0xff);
    return b;
}

// Puts a record right after the workbook's BOF, moving the sheets' recorded offsets along.
QByteArray withGlobalRecord(QByteArray stream, quint16 type, const QByteArray &body)
{
    // Builds the record as a little-endian type and 16-bit length followed by the body, so a body
    // must stay under 65536 bytes or its length wraps.
    QByteArray record(4, '\0');
    qToLittleEndian(type, record.data());
    qToLittleEndian(quint16(body.size()), record.data() + 2);
    record += body;
    // The stream's first record is the BOF, whose length sits at offset 2, so the new record goes
    // in right after its 4-byte header and body.
    const qsizetype afterBof = 4 + qFromLittleEndian<quint16>(stream.constData() + 2);
    // Walks the globals one record at a time, stopping when a full 4-byte header no longer fits in
    // the stream.
    for (qsizetype at = afterBof; at + 4 <= stream.size();) {
        const quint16 t = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        // The first four body bytes of each such record hold a sheet's offset in the stream; every
        // offset lies past the insertion point, so each grows by the whole record size, e.g. by 12
        // for an 8-byte body.
        if (t == 0x0085) // BOUNDSHEET
            qToLittleEndian(qFromLittleEndian<quint32>(stream.constData() + at + 4) +
                                quint32(record.size()),
                            stream.data() + at + 4);
        // Records after this point belong to the sheets and need no change.
        if (t == 0x000a) // EOF of the globals
            break;
        at += 4 + length;
    }
    // The insert happens only after the walk, so the walk reads the original record positions.
    stream.insert(afterBof, record);
    return stream;
}

} // namespace

// Holds the fixture directory filled by initTestCase and a counter for naming patched copies; each
// test goes through SheetReader::read and checks either cells or the SheetError message.
class TestXlsReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts written files so each patched copy gets a new name, w1.xls, w2.xls and so on, and no
    // test overwrites another's input or a fixture.
    int m_files = 0;

    QString fixture(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QString write(const QByteArray &bytes)
    {
        // Copies land in the fixture directory and are removed with it; failing to write stops the
        // whole run, since no later check would mean anything.
        const QString path = m_dir.filePath(QStringLiteral("w%1.xls").arg(++m_files));
        if (!Fixtures::writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Extracts the raw Workbook record stream of a fixture, which withGlobalRecord and
    // smallStreamInMiniStream edit before packing it into a new compound file.
    QByteArray workbookStream(const char *name) const
    {
        const QByteArray bytes = readFile(fixture(name));
        return CompoundFile(bytes).stream(u"Workbook");
    }

    // Checks what both the unchanged and the rebuilt plain.xls must hold. Positions are 1-based,
    // so the script's header at row 0, column 0 is (1,1), and the sheet spans 4 rows and 9
    // columns. Row 4, the formulas, is left out because emptyResultOfCalculatedWorkbook changes
    // how B4 reads.
    static void checkPlain(const SheetData &sheet)
    {
        QCOMPARE(sheet.rowCount(), 4);
        QCOMPARE(sheet.columnCount(), 9);
        const struct
        {
            int row, column;
            CellKind kind;
            const char *text;
        } cells[] = {
            {1, 1, CellKind::Text, "房号"},
            {1, 9, CellKind::Text, "时刻"},
            {2, 1, CellKind::Text, "101"},
            {2, 2, CellKind::Text, "张三"},
            {2, 3, CellKind::Number, "42"},
            {2, 4, CellKind::Number, "0.1"},
            {2, 5, CellKind::Number, "1234567.8901"},
            {2, 6, CellKind::Boolean, "TRUE"},
            {2, 7, CellKind::Date, "2024-02-29"},
            {2, 8, CellKind::Date, "2008-03-05 09:05:03"},
            {2, 9, CellKind::Date, "18:00:00"},
            {3, 2, CellKind::Empty, ""},
            {3, 3, CellKind::Number, "12.5"},
            {3, 6, CellKind::Boolean, "FALSE"},
            {3, 7, CellKind::Error, "#DIV/0!"},
        };
        // (3,2) must read Empty because the script wrote nothing at its row 2, column 1; a
        // mismatch names the cell, and a text mismatch also prints what was read.
        for (const auto &c : cells) {
            const QString where = CellText(c.row, c.column);
            QVERIFY2(sheet.kind(c.row, c.column) == c.kind, qPrintable(where));
            QVERIFY2(sheet.text(c.row, c.column) == QString::fromUtf8(c.text),
                     qPrintable(where + u' ' + sheet.text(c.row, c.column)));
        }
    }

    // Formats a position as (row,column) for failure messages.
    static QString CellText(int row, int column)
    {
        return QStringLiteral("(%1,%2)").arg(row).arg(column);
    }

private slots:
    // Runs the generator with the temporary directory as its only argument, which the script reads
    // as sys.argv[1]; a failure to start or a nonzero exit stops the run with the script's error
    // output.
    void initTestCase()
    {
        REQUIRE_PYTHON_MODULE("xlwt", "python3-xlwt");
        QVERIFY(m_dir.isValid());
        const Fixtures::PythonResult r =
            Fixtures::python(QString::fromUtf8(Generator), {m_dir.path()});
        QVERIFY2(r.ran && r.exitCode == 0, r.err.constData());
    }

    // Texts, numbers, booleans, errors and dates of an .xls, each as its kind.
    void plainCells()
    {
        // plain.xls also holds a second sheet; the cells checked belong to the first, the one the
        // workbook opens on, and fileName gives the bare name without the directory.
        const SheetData sheet = SheetReader::read(fixture("plain.xls"));
        checkPlain(sheet);
        QCOMPARE(sheet.fileName(), QStringLiteral("plain.xls"));
    }

    // The formulas xlwt writes hold no result: they are reported, never read as empty.
    void formulaWithoutResult()
    {
        // Row 4 holds the two formulas from the script, C2*2 at A4 and "ab"&"c" at B4, both
        // written without a result.
        const SheetData sheet = SheetReader::read(fixture("plain.xls"));
        QCOMPARE(sheet.kind(4, 1), CellKind::Unreadable);
        QCOMPARE(sheet.kind(4, 2), CellKind::Unreadable);
        // Asking for the text must throw, and the message must name the cell as A4 and the file.
        try {
            sheet.text(4, 1);
            QFAIL("no error");
        } catch (const SheetError &e) {
            QVERIFY2(e.message().contains(u"A4"), qPrintable(e.message()));
            QVERIFY2(e.message().contains(u"plain.xls"), qPrintable(e.message()));
        }
    }

    // Results a calculating program stored are read: numbers (dates by their format), booleans,
    // errors; a placeholder result stays unreadable.
    void formulaResults()
    {
        // formula.xls holds five formulas, A1 to D1 and then A2 with a date format, each with the
        // placeholder result. Replaced in file order, A1 gets 25.0, B1 a boolean, C1 an error, D1
        // keeps its placeholder, and A2 gets 45351.0, which its format turns into 2024-02-29.
        QByteArray bytes = readFile(fixture("formula.xls"));
        const QByteArray placeholder = resultBytes(3, 0);
        const QList<QByteArray> results{resultBytes(25.0), resultBytes(1, 1), resultBytes(2, 0x07),
                                        placeholder, resultBytes(45351.0)};
        qsizetype at = 0;
        for (const QByteArray &result : results) {
            // Each search starts past the previous match, so the placeholder put back at D1 is
            // stepped over rather than found again.
            at = bytes.indexOf(placeholder, at);
            QVERIFY(at >= 0);
            bytes.replace(at, 8, result);
            at += 8;
        }
        const SheetData sheet = SheetReader::read(write(bytes));
        QCOMPARE(sheet.kind(1, 1), CellKind::Number);
        QCOMPARE(sheet.text(1, 1), QStringLiteral("25"));
        QCOMPARE(sheet.kind(1, 2), CellKind::Boolean);
        QCOMPARE(sheet.text(1, 2), QStringLiteral("TRUE"));
        QCOMPARE(sheet.kind(1, 3), CellKind::Error);
        QCOMPARE(sheet.text(1, 3), QStringLiteral("#DIV/0!"));
        QCOMPARE(sheet.kind(1, 4), CellKind::Unreadable);
        QCOMPARE(sheet.kind(2, 1), CellKind::Date);
        QCOMPARE(sheet.text(2, 1), QStringLiteral("2024-02-29"));
    }

    // In a workbook saved by a program that recalculates, an empty text result is trusted.
    void emptyResultOfCalculatedWorkbook()
    {
        // Inserts a record of type 0x01c1 into the globals of plain.xls; with it, B4's placeholder
        // result reads as empty text instead of Unreadable, while every other cell must read as
        // before.
        const QByteArray stream = withGlobalRecord(workbookStream("plain.xls"), 0x01c1,
                                                   QByteArray("\xc1\x01\0\0\0\0\0\0", 8));
        const SheetData sheet = SheetReader::read(
            write(Fixtures::compoundFile({{QStringLiteral("Workbook"), stream}})));
        QCOMPARE(sheet.kind(4, 2), CellKind::Text);
        QCOMPARE(sheet.text(4, 2), QString());
        checkPlain(sheet);
    }

    // A small workbook stream lives in the container's mini stream.
    void smallStreamInMiniStream()
    {
        // The stream ends in zero padding. Stripping it and putting back the three zero bytes that
        // close the EOF record brings the stream under 4096 bytes, the size below which a compound
        // file keeps a stream in its mini stream.
        QByteArray stream = workbookStream("plain.xls");
        while (stream.endsWith('\0'))
            stream.chop(1);
        stream.append(QByteArray(3, '\0')); // the EOF record ends in its zero length
        QVERIFY2(stream.size() < 4096, qPrintable(QString::number(stream.size())));
        checkPlain(SheetReader::read(
            write(Fixtures::compoundFile({{QStringLiteral("Workbook"), stream}}))));
    }

    void passwordProtected()
    {
        // Inserts a 0x002f record with a 54-byte body of 0x01 bytes; the read must be refused with
        // a message containing 密码 rather than returning cells.
        const QByteArray stream =
            withGlobalRecord(workbookStream("plain.xls"), 0x002f, QByteArray(54, '\x01'));
        const QString path = write(Fixtures::compoundFile({{QStringLiteral("Workbook"), stream}}));
        try {
            SheetReader::read(path);
            QFAIL("no error");
        } catch (const SheetError &e) {
            QVERIFY2(e.message().contains(u"密码"), qPrintable(e.message()));
        }
    }

    // Thousands of distinct texts: the shared string table runs over many CONTINUE records.
    void manyStrings()
    {
        // The expected numbers come from QString::number, e.g. row 3 gives 3.75 and row 3000 gives
        // 3750, and the reader's number text must match them.
        const SheetData sheet = SheetReader::read(fixture("many.xls"));
        QCOMPARE(sheet.rowCount(), 3000);
        for (int r = 1; r <= 3000; ++r) {
            QCOMPARE(sheet.text(r, 1), QStringLiteral("收费第%1行").arg(r));
            QCOMPARE(sheet.text(r, 2), QStringLiteral("café %1").arg(r));
            QCOMPARE(sheet.text(r, 3), QString::number(r * 1.25));
        }
    }

    // Counted from row 1 and column 1 even when the data starts at C3.
    void usedRange()
    {
        // The script filled rows 2 to 7 and columns 2 and 4, counted from 0, so the data spans
        // rows 3 to 8 and columns 3 to 5. rowCount and columnCount are the last row and column,
        // not the number filled, and a cell before the data reads as empty text.
        const SheetData sheet = SheetReader::read(fixture("lower.xls"));
        QCOMPARE(sheet.firstRow(), 3);
        QCOMPARE(sheet.firstColumn(), 3);
        QCOMPARE(sheet.rowCount(), 8);
        QCOMPARE(sheet.columnCount(), 5);
        QCOMPARE(sheet.text(3, 3), QStringLiteral("r3"));
        QCOMPARE(sheet.text(8, 5), QStringLiteral("8"));
        QCOMPARE(sheet.text(1, 1), QString());
    }

    // A sheet declaring all 65536 rows and 256 columns, or reaching them with styled cells that
    // hold no value, costs what its cells with values do, not what the range would: read in a
    // process of its own, whose peak memory stays far below the ~270 MB a cell slot for each
    // declared cell takes.
    void declaredRangeCostsNothing_data()
    {
        QTest::addColumn<QString>("file");
        // wide.xls has 2 cells with values but declares 65536 × 256, which is 16777216 cells;
        // corner.xls reaches row 65536 and column 256 only through styled empty cells.
        QTest::newRow("declared range") << "wide.xls";
        QTest::newRow("styled blanks in the last row and column") << "corner.xls";
    }
    void declaredRangeCostsNothing()
    {
#ifdef Q_OS_LINUX
        // Runs this executable again with --peak, so the peak resident memory measured belongs to
        // this one read and not to the tests already run in this process.
        QFETCH(QString, file);
        QProcess reader;
        reader.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--peak"), m_dir.filePath(file)});
        // Allows the helper two minutes.
        QVERIFY(reader.waitForFinished(120000));
        // The helper prints the count of cells with values and the peak in kB, separated by one
        // space.
        const QList<QByteArray> out = reader.readAllStandardOutput().trimmed().split(' ');
        QVERIFY2(reader.exitCode() == 0 && out.size() == 2,
                 reader.readAllStandardError().constData());
        QCOMPARE(out[0].toInt(), 2); // cells with values
        const qint64 peakKb = out[1].toLongLong();
        // 150 * 1024 kB is 150 MB, well under the ~270 MB that a slot for each of the 16777216
        // declared cells would take.
        QVERIFY2(peakKb > 0 && peakKb < 150 * 1024, out[1].constData());
#else
        QSKIP("peak memory is read from /proc");
#endif
    }

    void activeSheet()
    {
        // active.xls marks its second sheet active, so its A1 is "two"; plain.xls marks none and
        // gives its first sheet.
        QCOMPARE(SheetReader::read(fixture("active.xls")).text(1, 1), QStringLiteral("two"));
        QCOMPARE(SheetReader::read(fixture("plain.xls")).text(1, 1), QStringLiteral("房号"));
    }

    // Cut files and damaged containers fail with a message, never a crash.
    void truncatedFails()
    {
        // Cuts every 211 bytes starting from 0, so the empty file is tried too; each cut gets a
        // new name, which the message must contain.
        const QByteArray bytes = readFile(fixture("plain.xls"));
        for (qsizetype cut = 0; cut < bytes.size(); cut += 211) {
            const QString path = write(bytes.left(cut));
            try {
                SheetReader::read(path);
                QFAIL(qPrintable(QStringLiteral("read when cut at %1").arg(cut)));
            } catch (const SheetError &e) {
                QVERIFY2(e.message().contains(QFileInfo(path).fileName()), qPrintable(e.message()));
            }
        }
    }

    // Damaged bytes anywhere give data or SheetError, nothing else: the structure FreeXL relies
    // on is checked before it reads anything.
    void damagedBytesNeverCrash()
    {
        // Each round replaces 1 to 6 random positions with random bytes; the fixed seed repeats
        // the same damage every run. A read may succeed, but then its rows must stay within the
        // 65536 an .xls sheet holds. Requiring some but not all rounds to fail shows both outcomes
        // were exercised.
        for (const char *name : {"plain.xls", "many.xls"}) {
            const QByteArray bytes = readFile(fixture(name));
            QRandomGenerator random(99);
            int errors = 0;
            const int rounds = 300;
            for (int round = 0; round < rounds; ++round) {
                QByteArray damaged = bytes;
                const int flips = 1 + int(random.bounded(6));
                for (int i = 0; i < flips; ++i)
                    damaged[qsizetype(random.bounded(quint32(damaged.size())))] =
                        char(random.bounded(256));
                try {
                    const SheetData sheet = SheetReader::read(write(damaged));
                    QVERIFY(sheet.rowCount() <= 65536);
                } catch (const SheetError &) {
                    ++errors;
                }
            }
            QVERIFY2(errors > 0 && errors < rounds, name);
        }
    }

    void damagedContainer_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        // Each row writes little-endian bytes over one header field of plain.xls, giving a sector
        // size, FAT sector count, directory start or first FAT sector that cannot hold for this
        // file; the last row instead makes the FAT chain loop.
        QTest::newRow("sector size") << 0x1e << QByteArray("\x10\x00", 2);
        QTest::newRow("FAT sector count") << 0x2c << QByteArray("\xff\xff\x00\x00", 4);
        QTest::newRow("directory start") << 0x30 << QByteArray("\x00\x01\x00\x00", 4);
        QTest::newRow("first FAT sector") << 0x4c << QByteArray("\x40\x00\x00\x00", 4);
        QTest::newRow("FAT made a loop")
            << -1 << QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8); // 0 -> 1 -> 0
    }
    void damagedContainer()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        QByteArray file = readFile(fixture("plain.xls"));
        // The header takes the first 512 bytes, so sector n starts at (n + 1) * 512; a first FAT
        // sector of 5 puts it at byte 3072, where its first two entries are overwritten to point
        // at each other.
        if (offset < 0) // the first FAT sector, wherever the header puts it
            offset = int(qFromLittleEndian<quint32>(file.constData() + 0x4c) + 1) * 512;
        file.replace(offset, bytes.size(), bytes);
        try {
            SheetReader::read(write(file));
            QFAIL("no error");
        } catch (const SheetError &e) {
            // Every such damage must end in the message containing 已损坏, never in cells or a crash.
            QVERIFY2(e.message().contains(u"已损坏"), qPrintable(e.message()));
        }
    }
};

// A second process for declaredRangeCostsNothing: reads one workbook, prints its count of
// cells with values and its peak resident memory in kB.
int readAndReportPeak(const QString &path)
{
    try {
        // VmHWM in /proc/self/status is the process's peak resident set size. It is read after the
        // workbook is loaded, so it includes the whole read.
        const SheetData sheet = SheetReader::read(path);
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 2;
        // The line looks like "VmHWM:  12345 kB"; dropping the 6-character label, trimming and
        // taking the first space-separated field leaves the number.
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                printf("%d %s\n", sheet.cellCount(),
                       line.mid(6).trimmed().split(' ').value(0).constData());
                return 0;
            }
        }
        // Exit code 2 means the peak could not be read and 1 that the read failed; the parent test
        // accepts only 0.
        return 2;
    } catch (const SheetError &e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

int main(int argc, char **argv)
{
    // The application object exists before arguments() and applicationFilePath() are used, which
    // both the helper launch and this check need.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Only exactly "--peak <path>" selects the helper; any other command line runs the tests, with
    // argc and argv passed on so QTest options still apply.
    if (args.size() == 3 && args[1] == QLatin1String("--peak"))
        return readAndReportPeak(args[2]);
    TestXlsReader test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_xlsreader.moc"
