/*
 * Tests for SheetExport::writeQuery, which writes a query's rows into an xlsx workbook. Each test
 * builds an ExportFixture: a fresh database, a connection, a query and a temporary folder. It
 * fills rows through a result set, selects columns and writes a workbook. The workbook is then
 * checked through SheetReader, through the raw zipped XML, or through openpyxl run by Python.
 * ThreeCharges adds three rows that cover text, integers, decimals, money, dates, missing values
 * and awkward characters. The checks cover the header row, cell kinds and text, column ranges,
 * exact money, styles, widths, cutting long text, replacing a file, and failures that must leave
 * the target path as it was.
 */
#include "Connection.h"
#include "Money.h"
#include "Query.h"
#include "SheetData.h"
#include "SheetError.h"
#include "SheetExport.h"
#include "SheetFixtures.h"
#include "SheetReader.h"
#include "TestDatabase.h"
#include "ZipArchive.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Registers CellKind with Qt's metatype system so it can be held in a QVariant.
Q_DECLARE_METATYPE(CellKind)

namespace {

// One cell as the reader should report it, by kind and text; the three helpers below build one
// from a UTF-8 literal.
struct Expected
{
    CellKind kind;
    QString text;
};

Expected text(const char *t)
{
    return {CellKind::Text, QString::fromUtf8(t)};
}
Expected number(const char *t)
{
    return {CellKind::Number, QString::fromUtf8(t)};
}
Expected date(const char *t)
{
    return {CellKind::Date, QString::fromUtf8(t)};
}
// A missing value must read back as the Empty kind with a null text.
const Expected empty{CellKind::Empty, QString()};

// Gives an empty array when the file cannot be opened instead of failing here.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only the first worksheet part is read from the zip.
QString sheetXml(const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    ZipArchive zip(bytes);
    return QString::fromUtf8(zip.readAll(QStringLiteral("xl/worksheets/sheet1.xml")));
}

// Column widths as the sheet records them, by column number.
QMap<int, double> columnWidths(const QString &path)
{
    QMap<int, double> widths;
    // A col element covers columns min to max, so every column in that span gets the width. The
    // pattern requires the attributes in exactly this order.
    static const QRegularExpression col(
        QStringLiteral("<col min=\"(\\d+)\" max=\"(\\d+)\" width=\"([0-9.]+)\""));
    auto it = col.globalMatch(sheetXml(path));
    while (it.hasNext()) {
        const auto m = it.next();
        for (int c = m.captured(1).toInt(); c <= m.captured(2).toInt(); ++c)
            widths[c] = m.captured(3).toDouble();
    }
    return widths;
}

// Rows inserted through the result set, as a window would: values from text.
void insertCharges(Connection &c, const QList<QList<QPair<const char *, QString>>> &rows)
{
    // Each row is appended through a query over the whole table and posted on its own. Values go
    // in as text, so the column type conversion happens in the query. Columns not named in a row
    // stay null.
    Query w(c);
    w.setSql(QStringLiteral("select * from 收费表"));
    w.open();
    for (const auto &row : rows) {
        w.append();
        for (const auto &[name, value] : row)
            w.setValue(QString::fromUtf8(name), value);
        w.post();
    }
}

QStringList leftovers(const QString &folder)
{
    // Hidden files are included, so any temporary file left behind by the export is found.
    return QDir(folder).entryList(QStringList{QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
}

} // namespace

// A fresh database, a query over it and a folder of its own for the workbooks.
struct ExportFixture
{
    // Members are built in declaration order (db, c, q, dir), and q needs the connection c already
    // opened. Destruction runs in reverse, so the query goes before its connection and the
    // connection before its database.
    explicit ExportFixture(Engine engine) : db(engine), c(db.connect()), q(*c) {}

    void select(const QString &sql)
    {
        q.setSql(sql);
        q.open();
    }
    // Columns first..last of the query (to its last column when last is -1) to a workbook; its
    // path.
    QString write(int first, int last, const QString &name = QStringLiteral("收费.xlsx"))
    {
        const QString path = dir.filePath(name);
        // A negative last means up to the query's final column.
        SheetExport::writeQuery(q, first, last < 0 ? q.columnCount() - 1 : last, path);
        return path;
    }
    // The same, read back.
    SheetData exported(int first, int last, const QString &name)
    {
        return SheetReader::read(write(first, last, name));
    }

    TestDatabase db;
    std::unique_ptr<Connection> c;
    Query q;
    QTemporaryDir dir;
};

// Three charges of every kind of value, listed by a query over nine columns.
struct ThreeCharges : ExportFixture
{
    // Row 2 leaves out the second column's value, and row 3 leaves out the third and eighth, so
    // those cells must come out empty. The notes column carries quotes, an ampersand, angle
    // brackets, a literal text that looks like an xlsx _x0041_ escape, and a newline.
    explicit ThreeCharges(Engine engine) : ExportFixture(engine)
    {
        insertCharges(*c, {{{"房号", "101"},
                            {"承租人", "张三"},
                            {"上次电数", "42"},
                            {"电费", "0.1"},
                            {"水费", "12.5"},
                            {"房租", "1234567.8901"},
                            {"qDate", "2024-02-29"},
                            {"备注", "含“引号” & <尖括号>"}},
                           {{"房号", "102"},
                            {"上次电数", "0"},
                            {"电费", "12"},
                            {"水费", "-0.5"},
                            {"房租", "0"},
                            {"qDate", "1900-03-01"},
                            {"交费日期", "2024-12-31"},
                            {"备注", "_x0041_ 保持原样"}},
                           {{"房号", "A-3"},
                            {"承租人", "李四 "},
                            {"电费", "900719925474.0991"},
                            {"水费", "0.0001"},
                            {"房租", "-1500"},
                            {"qDate", "1899-12-31"},
                            {"备注", "第一行\n第二行"}}});

        // Ordering by id fixes the row order that the expected tables depend on.
        select(QStringLiteral("select 房号,承租人,上次电数,电费,水费,房租,qDate,交费日期,备注 from "
                              "收费表 order by id"));
    }
};

class TestSheetExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabase::engines(); }

    // Reused as the data function of each engine-parameterised test, so those run once per engine
    // row.
    void engines_data() { TestDatabase::engineRows(); }

    // An empty result set still gives the header row, with the table's columns in order.
    void emptyResultHeaderOnly_data() { engines_data(); }
    // With no rows, the sheet still has the header row holding all 25 table columns as text cells,
    // and row 2 is empty.
    void emptyResultHeaderOnly()
    {
        QFETCH(Engine, engine);
        ExportFixture f(engine);
        f.select(QStringLiteral("select * from 收费表"));
        const SheetData sheet = f.exported(0, -1, QStringLiteral("空.xlsx"));
        QVERIFY(f.q.eof());
        QCOMPARE(sheet.rowCount(), 1);
        QCOMPARE(sheet.columnCount(), 25);
        const TableDef *table = Schema::table(u"收费表");
        for (int i = 0; i < table->columns.size(); ++i) {
            QCOMPARE(sheet.text(1, i + 1), table->columns[i].name);
            QCOMPARE(sheet.kind(1, i + 1), CellKind::Text);
        }
        QCOMPARE(sheet.kind(2, 1), CellKind::Empty);
    }

    // 3 rows of 9 columns fill A1:I4 with each value's type kept; the query ends at its last row.
    void typedRows_data() { engines_data(); }
    void typedRows()
    {
        QFETCH(Engine, engine);
        ThreeCharges t(engine);
        // The cursor is moved first to show that the export does not depend on where the list
        // stands.
        t.q.moveTo(1); // the export starts from the first row wherever the list stands
        const QString path = t.write(0, 8, QStringLiteral("收费.xlsx"));
        // After writing, the query is left at eof.
        QVERIFY(t.q.eof());
        QCOMPARE(t.q.recNo(), 2);

        const SheetData sheet = SheetReader::read(path);
        QCOMPARE(sheet.rowCount(), 4);
        QCOMPARE(sheet.columnCount(), 9);
        QCOMPARE(sheet.firstRow(), 1);
        QCOMPARE(sheet.firstColumn(), 1);
        // The first column's digits stay text, while numeric columns give Number and the date
        // column gives Date. Row 4's fifth-column value reads back as 900719925474.099, one
        // decimal short of its input.
        const QList<QList<Expected>> expected{
            {text("房号"), text("承租人"), text("上次电数"), text("电费"), text("水费"),
             text("房租"), text("qDate"), text("交费日期"), text("备注")},
            {text("101"), text("张三"), number("42"), number("0.1"), number("12.5"),
             number("1234567.8901"), date("2024-02-29"), empty, text("含“引号” & <尖括号>")},
            {text("102"), empty, number("0"), number("12"), number("-0.5"), number("0"),
             date("1900-03-01"), date("2024-12-31"), text("_x0041_ 保持原样")},
            // A date no sheet can hold stays readable as its text.
            {text("A-3"), text("李四 "), empty, number("900719925474.099"), number("0.0001"),
             number("-1500"), text("1899-12-31"), empty, text("第一行\n第二行")},
        };
        for (int r = 0; r < expected.size(); ++r) {
            for (int col = 0; col < expected[r].size(); ++col) {
                const QString where = QStringLiteral("%1,%2").arg(r + 1).arg(col + 1);
                QCOMPARE(sheet.kind(r + 1, col + 1), expected[r][col].kind);
                QVERIFY2(sheet.text(r + 1, col + 1) == expected[r][col].text,
                         qPrintable(where + u' ' + sheet.text(r + 1, col + 1)));
            }
        }
        // Nothing exists past the last data row or the ninth column.
        QCOMPARE(sheet.kind(5, 1), CellKind::Empty);
        QCOMPARE(sheet.kind(1, 10), CellKind::Empty);
    }

    // Booleans and date-times keep their types too.
    void booleansAndDateTimes_data() { engines_data(); }
    void booleansAndDateTimes()
    {
        QFETCH(Engine, engine);
        ExportFixture f(engine);
        {
            // The block ends this query before the export queries open. Setting the flag to "0" is
            // what makes the third column read FALSE.
            Query admin(*f.c);
            admin.setSql(QStringLiteral("select * from admin"));
            admin.open();
            admin.edit();
            admin.setValue(u"修改", QStringLiteral("0"));
            admin.post();
        }
        f.c->execute(
            QStringLiteral("insert into 日志(事件,日期) values(\"退房\",\"2008-03-05 09:05:03\")"));

        f.select(QStringLiteral("select 用户名,管理员设置,修改 from admin"));
        SheetData sheet = f.exported(0, 2, QStringLiteral("a.xlsx"));
        QCOMPARE(sheet.kind(2, 2), CellKind::Boolean);
        QCOMPARE(sheet.text(2, 2), QStringLiteral("TRUE"));
        QCOMPARE(sheet.kind(2, 3), CellKind::Boolean);
        QCOMPARE(sheet.text(2, 3), QStringLiteral("FALSE"));

        f.select(QStringLiteral("select * from 日志"));
        sheet = f.exported(0, -1, QStringLiteral("a.xlsx"));
        QCOMPARE(sheet.text(1, 2), QStringLiteral("日期"));
        // A date-time keeps its seconds in the text read back.
        QCOMPARE(sheet.kind(2, 2), CellKind::Date);
        QCOMPARE(sheet.text(2, 2), QStringLiteral("2008-03-05 09:05:03"));
    }

    // Columns first..last only, the header naming them.
    void columnRange()
    {
        ThreeCharges t(Engine::SQLite);
        // Columns 3 to 5 of the nine give three columns: the header names the fourth to sixth
        // query columns, and row 2's last cell is the money value.
        const SheetData sheet = t.exported(3, 5, QStringLiteral("b.xlsx"));
        QCOMPARE(sheet.columnCount(), 3);
        QCOMPARE(sheet.rowCount(), 4);
        QCOMPARE(sheet.text(1, 1), QStringLiteral("电费"));
        QCOMPARE(sheet.text(1, 3), QStringLiteral("房租"));
        QCOMPARE(sheet.text(2, 3), QStringLiteral("1234567.8901"));
    }

    // Every amount comes back as its exact decimal text.
    void moneyExact_data() { engines_data(); }
    void moneyExact()
    {
        QFETCH(Engine, engine);
        ExportFixture f(engine);
        QRandomGenerator random(7);
        QList<Money> amounts;
        QList<QList<QPair<const char *, QString>>> rows;
        for (int i = 0; i < 300; ++i) {
            // Up to 9 whole digits and 4 decimals, as a charge list holds them.
            const qint64 units =
                qint64(random.bounded(Q_INT64_C(10000000000000))) * (random.bounded(2) ? 1 : -1);
            amounts << Money::fromUnits(units);
            rows.append({{"房号", QString::number(i)}, {"合计", amounts.last().toString()}});
        }
        insertCharges(*f.c, rows);
        f.select(QStringLiteral("select 合计 from 收费表 order by id"));
        const SheetData sheet = f.exported(0, 0, QStringLiteral("m.xlsx"));
        // Amounts start at sheet row 2, after the header; each must be a Number whose text equals
        // the amount's own decimal text.
        for (int i = 0; i < amounts.size(); ++i) {
            QCOMPARE(sheet.kind(i + 2, 1), CellKind::Number);
            QCOMPARE(sheet.text(i + 2, 1), amounts[i].toString());
        }
    }

    // Whole amounts show without a point, others with their decimals; dates in ISO form.
    void numberFormats()
    {
        ThreeCharges t(Engine::SQLite);
        const QString path = t.write(0, 8, QStringLiteral("f.xlsx"));
        const QByteArray bytes = fileBytes(path);
        ZipArchive zip(bytes);
        const QString styles = QString::fromUtf8(zip.readAll(QStringLiteral("xl/styles.xml")));
        // Both custom format codes must be defined in styles.xml.
        QVERIFY(styles.contains(QStringLiteral("formatCode=\"0.####\"")));
        QVERIFY(styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd\"")));
        // "0" is built-in format 1, so it needs no numFmt of its own.
        const QString xml = sheetXml(path);
        static const QRegularExpression cell(
            QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"(?: s=\"(\\d+)\")?"));
        QMap<QString, int> style;
        for (auto it = cell.globalMatch(xml); it.hasNext();) {
            const auto m = it.next();
            style[m.captured(1)] = m.captured(2).toInt();
        }
        // 0.1 needs a decimal style, while 12 shares the style of 42 (an integer), and 12.5 shares
        // the style of 0.1. The text cell A2 keeps style 0.
        QVERIFY(style.value(QStringLiteral("D2")) != 0); // 0.1
        QCOMPARE(style.value(QStringLiteral("D3")),
                 style.value(QStringLiteral("C2"))); // 12 as an integer
        QVERIFY(style.value(QStringLiteral("D2")) != style.value(QStringLiteral("D3")));
        QCOMPARE(style.value(QStringLiteral("E2")), style.value(QStringLiteral("D2")));
        QCOMPARE(style.value(QStringLiteral("A2")), 0);
    }

    // Widths follow the longest content, Chinese counting double, within bounds.
    void columnWidths()
    {
        // Each width must fall in a two-unit band a little above the content's display width. The
        // header "房号" (4) gives 6 to 8, ten ideographs (20) give 21 to 23, and ten letters give 11
        // to 13. The 500-character note is held to 60 to 62.
        ExportFixture f(Engine::SQLite);
        insertCharges(*f.c, {{{"房号", "1"},
                              {"承租人", "张三张三张三张三张三"},
                              {"证件号", "ABCDEFGHIJ"},
                              {"备注", QString(500, u'x')}}});
        f.select(QStringLiteral("select 房号,承租人,证件号,备注 from 收费表"));
        const QMap<int, double> widths = ::columnWidths(f.write(0, 3, QStringLiteral("w.xlsx")));
        QCOMPARE(widths.size(), 4);
        QVERIFY2(widths[1] >= 6 && widths[1] < 8,
                 qPrintable(QString::number(widths[1]))); // "房号": 4 wide
        QVERIFY2(widths[2] >= 21 && widths[2] < 23, qPrintable(QString::number(widths[2])));
        QVERIFY2(widths[3] >= 11 && widths[3] < 13, qPrintable(QString::number(widths[3])));
        QVERIFY2(widths[4] >= 60 && widths[4] < 62, qPrintable(QString::number(widths[4])));
    }

    // A text longer than a cell holds is cut at 32767 characters, never split inside a pair.
    void longTextIsCut()
    {
        ExportFixture f(Engine::SQLite);
        // One code point stored as two UTF-16 units. Row 2 holds 32766 + 2 = 32768 units; cutting
        // at 32767 would split the pair, so the whole pair is dropped, leaving 32766.
        const QString pair = QString::fromUcs4(U"\U00020000");
        insertCharges(*f.c, {{{"房号", "1"}, {"备注", QString(40000, u'收')}},
                             {{"房号", "2"}, {"备注", QString(32766, u'x') + pair}}});
        f.select(QStringLiteral("select 备注 from 收费表 order by id"));
        const SheetData sheet = f.exported(0, 0, QStringLiteral("l.xlsx"));
        QCOMPARE(sheet.text(2, 1), QString(32767, u'收'));
        QCOMPARE(sheet.text(3, 1), QString(32766, u'x'));
    }

    // A file already at the path is replaced, and no temporary file stays behind.
    void replacesExistingFile()
    {
        ExportFixture f(Engine::SQLite);
        f.select(QStringLiteral("select * from 收费项目"));
        // The old file at the target must be replaced. Reading back 8 rows means the header plus
        // seven data rows, and no .tmp file may remain.
        QVERIFY(Fixtures::writeFile(f.dir.filePath(QStringLiteral("项目.xlsx")), "old contents"));
        const SheetData sheet = f.exported(0, 0, QStringLiteral("项目.xlsx"));
        QCOMPARE(sheet.rowCount(), 8);
        QCOMPARE(sheet.text(2, 1), QStringLiteral("房租"));
        QCOMPARE(leftovers(f.dir.path()), QStringList());
    }

    // A failure throws a Chinese message naming the file and leaves the path as it was.
    void failureLeavesPathAlone_data()
    {
        QTest::addColumn<QString>("target"); // relative to a fresh folder
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // The cases are: a folder already at the path, a missing parent folder, a first column
        // below 0, and a last column of 1, which is past this query's columns.
        QTest::newRow("path is a folder") << "占用.xlsx" << 0 << 0;
        QTest::newRow("folder missing") << "没有/导出.xlsx" << 0 << 0;
        QTest::newRow("first before 0") << "范围.xlsx" << -1 << 0;
        QTest::newRow("last past the end") << "范围.xlsx" << 0 << 1;
    }
    void failureLeavesPathAlone()
    {
        QFETCH(QString, target);
        QFETCH(int, first);
        QFETCH(int, last);
        ExportFixture f(Engine::SQLite);
        f.select(QStringLiteral("select * from 收费项目"));
        const QString path = f.dir.filePath(target);
        // Only the folder case creates something at the path before writing.
        const bool folderAtPath = QTest::currentDataTag() == QByteArray("path is a folder");
        if (folderAtPath)
            QVERIFY(QDir(f.dir.path()).mkdir(target));
        try {
            SheetExport::writeQuery(f.q, first, last, path);
            QFAIL("no error");
        } catch (const SheetError &e) {
            // The message must name the file, and what() must carry the same text in UTF-8.
            QVERIFY2(e.message().contains(QFileInfo(path).fileName()), qPrintable(e.message()));
            QCOMPARE(QString::fromUtf8(e.what()), e.message());
        }
        // The path keeps whatever it was before (a folder, or nothing), never becomes a file, and
        // no temporary file is left.
        QCOMPARE(QFileInfo(path).isDir(), folderAtPath);
        QCOMPARE(QFileInfo(path).isFile(), false);
        QCOMPARE(leftovers(f.dir.path()), QStringList());
    }

    // The workbook as another program reads it: Debian's openpyxl sees the same header, types,
    // values and formats.
    void openedByOpenpyxl()
    {
        REQUIRE_PYTHON_MODULE("openpyxl", "python3-openpyxl");
        ThreeCharges t(Engine::SQLite);
        const QString path = t.write(0, 8, QStringLiteral("收费.xlsx"));

        // The script loads the workbook named by its first argument. It prints JSON with the used
        // range, a typed tag and number format for each cell, and each column's width.
        const Fixtures::PythonResult r = Fixtures::python(QStringLiteral(R"(
import json, sys, datetime, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
def show(v):
    if isinstance(v, datetime.datetime): return 'datetime:' + v.isoformat()
    if isinstance(v, bool): return 'bool:' + str(v)
    if isinstance(v, int): return 'int:' + str(v)
    if isinstance(v, float): return 'float:' + repr(v)
    if v is None: return 'none'
    return 'str:' + v
rows = [[[show(c.value), c.number_format] for c in row] for row in ws.iter_rows()]
print(json.dumps({'dims': ws.dimensions, 'rows': rows,
                  'widths': {k: v.width for k, v in ws.column_dimensions.items()}}))
)"),
                                                          {path});
        QVERIFY2(r.ran && r.exitCode == 0, r.err.constData());
        const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(doc[u"dims"].toString(), QStringLiteral("A1:I4"));
        const QJsonArray rows = doc[u"rows"].toArray();
        // Both lambdas take 1-based row and column numbers; index 0 of a cell is its typed tag and
        // index 1 its number format.
        auto cell = [&](int row, int col) {
            return rows[row - 1].toArray()[col - 1].toArray()[0].toString();
        };
        auto format = [&](int row, int col) {
            return rows[row - 1].toArray()[col - 1].toArray()[1].toString();
        };
        QCOMPARE(cell(1, 1), QStringLiteral("str:房号"));
        QCOMPARE(cell(1, 9), QStringLiteral("str:备注"));
        QCOMPARE(cell(2, 2), QStringLiteral("str:张三"));
        // Whole numbers read back as int with format "0", while decimals read back as float with
        // "0.####".
        QCOMPARE(cell(2, 3), QStringLiteral("int:42"));
        QCOMPARE(cell(2, 4), QStringLiteral("float:0.1"));
        QCOMPARE(format(2, 4), QStringLiteral("0.####"));
        QCOMPARE(cell(2, 6), QStringLiteral("float:1234567.8901"));
        QCOMPARE(cell(3, 4), QStringLiteral("int:12"));
        QCOMPARE(format(3, 4), QStringLiteral("0"));
        // The date column reads back as a datetime because its format is a date format.
        QCOMPARE(cell(2, 7), QStringLiteral("datetime:2024-02-29T00:00:00"));
        QCOMPARE(format(2, 7), QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(cell(3, 7), QStringLiteral("datetime:1900-03-01T00:00:00"));
        // Missing values must read back as None, not as empty strings.
        QCOMPARE(cell(2, 8), QStringLiteral("none"));
        QCOMPARE(cell(3, 2), QStringLiteral("none"));
        // (Row 3's "_x0041_" is stored escaped, as the format wants; openpyxl does not undo that
        // escape, so that text is checked through our reader only.)
        QCOMPARE(cell(4, 9), QStringLiteral("str:第一行\n第二行"));
        QVERIFY(doc[u"widths"].toObject()[u"B"].toDouble() > 0);

        // The same file name is written again from another table, replacing the first workbook,
        // and row 2's values are compared as a Python list repr.
        t.select(QStringLiteral("select * from admin"));
        t.write(0, -1, QStringLiteral("收费.xlsx"));
        const Fixtures::PythonResult b = Fixtures::python(QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(repr([c.value for c in ws[2]]))
)"),
                                                          {path});
        QVERIFY2(b.ran && b.exitCode == 0, b.err.constData());
        QCOMPARE(QString::fromUtf8(b.out).trimmed(),
                 QStringLiteral("['qq', '6813', True, True, True, True, True]"));
    }
};

QTEST_GUILESS_MAIN(TestSheetExport)
#include "tst_sheetexport.moc"
