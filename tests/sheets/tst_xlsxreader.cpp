/*
 * Tests SheetReader on .xlsx workbooks built in memory. Fixtures::xlsx and the local multiSheet
 * produce lists of ZipEntry parts, Fixtures::zip packs them, write saves the archive under a fresh
 * name in a temporary directory, and SheetReader::read loads it. Cell tests are data-driven, one
 * <c> element or stored number per row, each checked for kind and text at A1. Other tests alter
 * single parts, such as the sheet XML, the relationships, or a zip entry's flags, size or
 * checksum, to check sheet choice, writer variations, size limits, and that every unreadable input
 * ends in a SheetError naming the file.
 */
#include "CellText.h"
#include "SheetData.h"
#include "SheetError.h"
#include "SheetFixtures.h"
#include "SheetReader.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using Fixtures::ZipEntry;

// Registered so CellKind can be a QTest data column, as in cells_data.
Q_DECLARE_METATYPE(CellKind)

namespace {

// cellXfs maps each s index to a format: 0 to 0, 1 to built-in 14, 2 to the custom 164, 3 to 165,
// which has a color and no date part, 4 to 20, 5 to 22, 6 to 31, 7 to the elapsed-hours 166, and 9
// to 167, whose condition puts a > inside an attribute value. The single cellStyleXfs entry
// carries date format 14, so a reader taking a cell's format from there would misread s=0.
const QString Styles =
    QStringLiteral("<numFmts count=\"4\"><numFmt numFmtId=\"164\" "
                   "formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                   "<numFmt numFmtId=\"165\" formatCode=\"[Red]0.00\"/><numFmt numFmtId=\"166\" "
                   "formatCode=\"[h]:mm\"/><numFmt numFmtId=\"167\" formatCode=\"[>=100]0;0\"/>"
                   "</numFmts>"
                   "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
                   "<cellXfs count=\"10\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf "
                   "numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
                   "<xf numFmtId=\"20\"/><xf numFmtId=\"22\"/><xf numFmtId=\"31\"/><xf "
                   "numFmtId=\"166\"/><xf numFmtId=\"2\"/><xf numFmtId=\"167\"/></cellXfs>");

// Wraps the rows in a complete part: XML declaration, the given root element in the main
// namespace, and one sheetData.
QString sheetXml(const QString &root, const QString &sheetData)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><%1 "
                          "xmlns=\"%2\"><sheetData>%3</sheetData></%1>")
        .arg(root, QString::fromLatin1(Fixtures::MainNs), sheetData);
}

// A workbook of several sheets: (name, part or empty for a chart sheet, sheetData).
QList<ZipEntry> multiSheet(const QList<std::tuple<QString, bool, QString>> &sheets,
                           const QString &activeTab)
{
    // Sheet i gets relationship rId(i+1) and part sheet(i+1).xml under worksheets or chartsheets.
    // A chart sheet's part is a bare <chartsheet/>, and its sheetData is ignored. activeTab is
    // copied into the workbook view as given, so tests can pass an index out of range.
    QList<ZipEntry> parts;
    parts << ZipEntry{
        QStringLiteral("_rels/.rels"),
        Fixtures::relationships(
            {Fixtures::relationship(QStringLiteral("r"), QStringLiteral("officeDocument"),
                                    QStringLiteral("xl/workbook.xml"))})
            .toUtf8()};
    QString list;
    QStringList rels;
    for (int i = 0; i < sheets.size(); ++i) {
        const auto &[name, chart, data] = sheets[i];
        const QString id = QStringLiteral("rId%1").arg(i + 1);
        const QString part = chart ? QStringLiteral("chartsheets/sheet%1.xml").arg(i + 1)
                                   : QStringLiteral("worksheets/sheet%1.xml").arg(i + 1);
        list += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"%3\"/>")
                    .arg(name)
                    .arg(i + 1)
                    .arg(id);
        rels << Fixtures::relationship(
            id, chart ? QStringLiteral("chartsheet") : QStringLiteral("worksheet"), part);
        parts << ZipEntry{
            QStringLiteral("xl/") + part,
            (chart ? QStringLiteral("<chartsheet/>") : sheetXml(QStringLiteral("worksheet"), data))
                .toUtf8()};
    }
    parts << ZipEntry{QStringLiteral("xl/_rels/workbook.xml.rels"),
                      Fixtures::relationships(rels).toUtf8()};
    parts << ZipEntry{
        QStringLiteral("xl/workbook.xml"),
        QStringLiteral(
            "<workbook xmlns=\"%1\" xmlns:r=\"%2\"><bookViews><workbookView activeTab=\"%3\"/>"
            "</bookViews><sheets>%4</sheets></workbook>")
            .arg(QString::fromLatin1(Fixtures::MainNs), QString::fromLatin1(Fixtures::RelNs),
                 activeTab, list)
            .toUtf8()};
    return parts;
}

// The text goes in unescaped, so callers pass it already escaped for XML, e.g. 收费&amp;房号.
QString inlineCell(const QString &ref, const QString &text)
{
    return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, text);
}

} // namespace

class TestXlsxReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    // Files are named f1.xlsx, f2.xlsx and so on; another suffix, or an empty one, lets
    // formatByContent show that the name plays no part.
    QString write(const QByteArray &bytes, const QString &suffix = QStringLiteral(".xlsx"))
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1%2").arg(++m_files).arg(suffix));
        if (!Fixtures::writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    SheetData readParts(const QList<ZipEntry> &parts)
    {
        return SheetReader::read(write(Fixtures::zip(parts)));
    }

    // Builds 40 rows. Column A holds an inline 第r行 and column B the number r.5. Column C holds a
    // shared string picked by r % 2: odd rows show 乙, stored as a rich run, and even rows 甲.
    QByteArray sample() const
    {
        QString rows;
        for (int r = 1; r <= 40; ++r)
            rows +=
                QStringLiteral("<row r=\"%1\">%2<c r=\"B%1\"><v>%1.5</v></c><c r=\"C%1\" "
                               "t=\"s\"><v>%3</v></c></row>")
                    .arg(r)
                    .arg(inlineCell(QStringLiteral("A%1").arg(r), QStringLiteral("第%1行").arg(r)))
                    .arg(r % 2);
        auto parts = Fixtures::xlsx(
            rows, QStringLiteral("<si><t>甲</t></si><si><r><t>乙</t></r></si>"), Styles);
        parts[1].deflate = false; // one stored entry among the deflated ones
        return Fixtures::zip(parts);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // One cell of each sort a sheet can hold, read as its text and kind.
    void cells_data()
    {
        // Every row's cell is placed at A1 with the shared Styles, so s values index the cellXfs
        // list above.
        QTest::addColumn<QString>("cell");          // the <c> element, at A1
        QTest::addColumn<QString>("sharedStrings"); // <si> items
        QTest::addColumn<QString>("workbookExtra");
        QTest::addColumn<CellKind>("kind");
        QTest::addColumn<QString>("text");
        const QString noStrings;
        const QString none;
        QTest::newRow("shared string")
            << "<c r=\"A1\" t=\"s\"><v>1</v></c>"
            << "<si><t>x</t></si><si><t>房号</t></si>" << none << CellKind::Text << "房号";
        // Runs are joined, the phonetic rPh text is dropped, and xml:space="preserve" keeps the
        // spaces: 张 plus " 三 " gives "张 三 ".
        QTest::newRow("rich shared string")
            << "<c r=\"A1\" t=\"s\"><v>0</v></c>"
            << "<si><r><rPr><b/></rPr><t>张</t></r><r><t xml:space=\"preserve\"> 三 </t></r>"
               "<rPh sb=\"0\" eb=\"1\"><t>ZHANG</t></rPh><phoneticPr fontId=\"1\"/></si>"
            << none << CellKind::Text << "张 三 ";
        // _x000D_ becomes a carriage return; _x005F_ stands for an underscore that escapes the
        // next sequence, so _x0041_ stays literal.
        QTest::newRow("escaped characters")
            << "<c r=\"A1\" t=\"s\"><v>0</v></c>"
            << "<si><t>a_x000D_b_x005F_x0041_</t></si>" << none << CellKind::Text << "a\rb_x0041_";
        QTest::newRow("empty shared string") << "<c r=\"A1\" t=\"s\"><v>0</v></c>"
                                             << "<si><t/></si>" << none << CellKind::Text << "";
        QTest::newRow("inline string") << "<c r=\"A1\" t=\"inlineStr\"><is><t>内联</t></is></c>"
                                       << noStrings << none << CellKind::Text << "内联";
        QTest::newRow("rich inline string")
            << "<c r=\"A1\" t=\"inlineStr\"><is><r><t>A</t></r><r><t>B</t></r></is></c>"
            << noStrings << none << CellKind::Text << "AB";
        QTest::newRow("integer") << "<c r=\"A1\"><v>1</v></c>" << noStrings << none
                                 << CellKind::Number << "1";
        QTest::newRow("decimal") << "<c r=\"A1\" t=\"n\"><v>12.5</v></c>" << noStrings << none
                                 << CellKind::Number << "12.5";
        QTest::newRow("exponent") << "<c r=\"A1\"><v>1.5E+2</v></c>" << noStrings << none
                                  << CellKind::Number << "150";
        // The stored double shows as 0.3, not with its full 17 digits.
        QTest::newRow("binary noise") << "<c r=\"A1\"><v>0.30000000000000004</v></c>" << noStrings
                                      << none << CellKind::Number << "0.3";
        // s=3 has [Red]0.00, which has no date part, so the serial stays a number.
        QTest::newRow("number format without date")
            << "<c r=\"A1\" s=\"3\"><v>45351</v></c>" << noStrings << none << CellKind::Number
            << "45351";
        // s=0 indexes cellXfs, where format 0 applies, not the date format of cellStyleXfs entry
        // 0.
        QTest::newRow("style of a cell style is not the cell's")
            << "<c r=\"A1\" s=\"0\"><v>45351</v></c>" << noStrings << none << CellKind::Number
            << "45351";
        QTest::newRow("true") << "<c r=\"A1\" t=\"b\"><v>1</v></c>" << noStrings << none
                              << CellKind::Boolean << "TRUE";
        QTest::newRow("false") << "<c r=\"A1\" t=\"b\"><v>0</v></c>" << noStrings << none
                               << CellKind::Boolean << "FALSE";
        QTest::newRow("error") << "<c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>" << noStrings << none
                               << CellKind::Error << "#DIV/0!";
        QTest::newRow("formula text") << "<c r=\"A1\" t=\"str\"><f>B1&amp;\"x\"</f><v>房号x</v></c>"
                                      << noStrings << none << CellKind::Text << "房号x";
        QTest::newRow("formula number") << "<c r=\"A1\"><f>SUM(B1:B2)</f><v>25</v></c>" << noStrings
                                        << none << CellKind::Number << "25";
        QTest::newRow("formula boolean") << "<c r=\"A1\" t=\"b\"><f>TRUE()</f><v>1</v></c>"
                                         << noStrings << none << CellKind::Boolean << "TRUE";
        QTest::newRow("formula date")
            << "<c r=\"A1\" s=\"1\"><f>DATE(2024,2,29)</f><v>45351</v></c>" << noStrings << none
            << CellKind::Date << "2024-02-29";
        // 45351 in the 1900 date system is 2024-02-29.
        QTest::newRow("built-in date") << "<c r=\"A1\" s=\"1\"><v>45351</v></c>" << noStrings
                                       << none << CellKind::Date << "2024-02-29";
        QTest::newRow("custom date") << "<c r=\"A1\" s=\"2\"><v>45292</v></c>" << noStrings << none
                                     << CellKind::Date << "2024-01-01";
        // Built-in format 31 counts as a date format.
        QTest::newRow("east asian built-in date")
            << "<c r=\"A1\" s=\"6\"><v>45292</v></c>" << noStrings << none << CellKind::Date
            << "2024-01-01";
        // 0.75 of a day is 18 hours.
        QTest::newRow("time") << "<c r=\"A1\" s=\"4\"><v>0.75</v></c>" << noStrings << none
                              << CellKind::Date << "18:00:00";
        // [h]:mm is a time format too; half a day shows as 12:00:00.
        QTest::newRow("elapsed time") << "<c r=\"A1\" s=\"7\"><v>0.5</v></c>" << noStrings << none
                                      << CellKind::Date << "12:00:00";
        QTest::newRow("date and time") << "<c r=\"A1\" s=\"5\"><v>45351.5</v></c>" << noStrings
                                       << none << CellKind::Date << "2024-02-29 12:00:00";
        // 1904-system serials run 1462 days lower, so 43889 there is the same 2024-02-29 as 45351
        // in the 1900 system.
        QTest::newRow("1904 system")
            << "<c r=\"A1\" s=\"1\"><v>43889</v></c>" << noStrings << "<workbookPr date1904=\"1\"/>"
            << CellKind::Date << "2024-02-29";
        // A serial past the dates the reader converts keeps its Number kind and plain text despite
        // the date format.
        QTest::newRow("date too late") << "<c r=\"A1\" s=\"1\"><v>3000000</v></c>" << noStrings
                                       << none << CellKind::Number << "3000000";
        // t="d" holds an ISO 8601 text; it is read as a Date, and a midnight time leaves no time
        // part.
        QTest::newRow("ISO date cell") << "<c r=\"A1\" t=\"d\"><v>2024-02-29T00:00:00</v></c>"
                                       << noStrings << none << CellKind::Date << "2024-02-29";
        // Predefined and numeric character references are decoded, including one above U+FFFF.
        QTest::newRow("references")
            << "<c r=\"A1\" t=\"inlineStr\"><is><t>a&amp;b &lt;c&gt; &#x4E2D;&#25991; "
               "&quot;&apos;&#x1F600;</t></is></c>"
            << noStrings << none << CellKind::Text << "a&b <c> 中文 \"'\U0001F600";
        QTest::newRow("references in a shared string")
            << "<c r=\"A1\" t=\"s\"><v>0</v></c>"
            << "<si><t>&lt;房&amp;号&gt;</t></si>" << none << CellKind::Text << "<房&号>";
        // CDATA content is taken literally, so its markup and &amp; stay as written.
        QTest::newRow("CDATA") << "<c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<b>&amp;</b>]]></t>"
                                  "</is></c>"
                               << noStrings << none << CellKind::Text << "<b>&amp;</b>";
        // CRLF and lone CR both become LF, as XML line-end handling requires.
        QTest::newRow("line ends") << "<c r=\"A1\" t=\"inlineStr\"><is><t>a\r\nb\rc\nd</t></is></c>"
                                   << noStrings << none << CellKind::Text << "a\nb\nc\nd";
        // Extra whitespace inside tags, a single-quoted attribute and a comment between elements
        // must all be accepted.
        QTest::newRow("comment and spaces in tags")
            << "<c r=\"A1\"  t = 'inlineStr' ><!-- x --><is ><t xml:space=\"preserve\"> a </t >"
               "</is></c >"
            << noStrings << none << CellKind::Text << " a ";
        QTest::newRow("> in an attribute value") << "<c r=\"A1\" s=\"9\"><v>150</v></c>"
                                                 << noStrings << none << CellKind::Number << "150";
        // The _x0031_ escape applies in inline strings as well and decodes to 1.
        QTest::newRow("escape in inline string")
            << "<c r=\"A1\" t=\"inlineStr\"><is><t>_x0031_2</t></is></c>" << noStrings << none
            << CellKind::Text << "12";
    }
    void cells()
    {
        QFETCH(QString, cell);
        QFETCH(QString, sharedStrings);
        QFETCH(QString, workbookExtra);
        QFETCH(CellKind, kind);
        QFETCH(QString, text);
        // workbookExtra goes into the workbook part, which only the 1904 row uses; counts of 1
        // confirm the single cell sits at A1 and nothing else was created.
        const SheetData sheet =
            readParts(Fixtures::xlsx(QStringLiteral("<row r=\"1\">%1</row>").arg(cell),
                                     sharedStrings, Styles, workbookExtra));
        QCOMPARE(sheet.kind(1, 1), kind);
        QCOMPARE(sheet.text(1, 1), text);
        QCOMPARE(sheet.rowCount(), 1);
        QCOMPARE(sheet.columnCount(), 1);
    }

    // A number cell reads as the text its value shows, however the file spells it.
    void numbers_data()
    {
        QTest::addColumn<QString>("stored");
        for (const char *v : {"0",
                              "-0",
                              "7",
                              "007",
                              "-12",
                              "12.5",
                              "12.50",
                              "-0.5",
                              "0.1",
                              ".5",
                              "5.",
                              "+5",
                              " 42 ",
                              "0.0001234",
                              "0.00001234",
                              "123456789012345",
                              "-123456789012345",
                              "1234567890123456",
                              "12345678.1234567",
                              "12345678.12345678",
                              "0.30000000000000004",
                              "1.5E+2",
                              "1e-5",
                              "1E21",
                              "0.000",
                              "100"})
            QTest::newRow(v) << QString::fromLatin1(v);
    }
    // The expected text is CellText::numberText of the trimmed value parsed as a double, so
    // spellings such as "007", "+5", ".5" and " 42 " must read exactly like 7, 5, 0.5 and 42.
    void numbers()
    {
        QFETCH(QString, stored);
        const SheetData sheet = readParts(Fixtures::xlsx(
            QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>%1</v></c></row>").arg(stored)));
        QCOMPARE(sheet.kind(1, 1), CellKind::Number);
        QCOMPARE(sheet.text(1, 1), CellText::numberText(stored.trimmed().toDouble()));
    }

    // Parts need not be in UTF-8: a byte order mark or the declaration says what they are.
    void otherEncodings_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("bom");
        QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE");
        QTest::newRow("UTF-16BE") << QByteArray("UTF-16BE") << QByteArray("\xFE\xFF");
        QTest::newRow("UTF-8 with BOM") << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("GB18030 declared") << QByteArray("GB18030") << QByteArray();
    }
    // Only the sheet part is replaced. Its declaration names the codec, and the BOM, if any, goes
    // in front. GB18030 has no BOM, so the declaration alone decides. The test fails if this Qt
    // build cannot create the encoder.
    void otherEncodings()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, bom);
        QList<ZipEntry> parts = Fixtures::xlsx(QString());
        for (ZipEntry &e : parts) {
            if (e.name != u"xl/worksheets/sheet1.xml")
                continue;
            const QString xml =
                QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><worksheet xmlns=\"%2\">"
                               "<sheetData><row r=\"1\">%3</row></sheetData></worksheet>")
                    .arg(QString::fromLatin1(codec), QString::fromLatin1(Fixtures::MainNs),
                         inlineCell(QStringLiteral("A1"), QStringLiteral("收费&amp;房号")));
            QStringEncoder encoder(codec.constData());
            QVERIFY(encoder.isValid());
            e.data = bom + QByteArray(encoder(xml));
        }
        // The &amp; in the source must also decode after transcoding.
        QCOMPARE(readParts(parts).text(1, 1), QStringLiteral("收费&房号"));
    }

    // A formula whose result the file does not hold is not an empty cell: asking its text fails
    // with the file and the cell named.
    void formulaWithoutResult()
    {
        // C5 has a formula and no <v>; it still counts toward the range, so rowCount is 5.
        const QString path = write(Fixtures::zip(Fixtures::xlsx(
            QStringLiteral("<row r=\"1\">%1</row><row r=\"5\"><c r=\"C5\"><f>A1+1</f></c></row>")
                .arg(inlineCell(QStringLiteral("A1"), QStringLiteral("x"))))));
        const SheetData sheet = SheetReader::read(path);
        QCOMPARE(sheet.kind(5, 3), CellKind::Unreadable);
        QCOMPARE(sheet.rowCount(), 5);
        QCOMPARE(sheet.text(1, 1), QStringLiteral("x"));
        try {
            sheet.text(5, 3);
            QFAIL("no error");
        } catch (const SheetError &e) {
            QVERIFY2(e.message().contains(u"C5"), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QFileInfo(path).fileName()), qPrintable(e.message()));
        }
    }

    // Rows and columns are numbered as on the sheet, from 1, even when the data starts lower and
    // further right; cells with formatting only do not count.
    void usedRange()
    {
        // Values sit at C3, E3 and D7, while H9 has only a style, so the range ends at row 7 and
        // column 5 instead of 9 and 8. Cells with nothing in them, before or inside the range,
        // read as Empty or empty text.
        const SheetData sheet = readParts(
            Fixtures::xlsx(QStringLiteral("<row r=\"3\">%1<c r=\"E3\"><v>1</v></c></row><row "
                                          "r=\"7\"><c r=\"D7\"><v>2</v></c></row>"
                                          "<row r=\"9\"><c r=\"H9\" s=\"1\"/></row>")
                               .arg(inlineCell(QStringLiteral("C3"), QStringLiteral("头")))));
        QCOMPARE(sheet.firstRow(), 3);
        QCOMPARE(sheet.firstColumn(), 3);
        QCOMPARE(sheet.rowCount(), 7);
        QCOMPARE(sheet.columnCount(), 5);
        QCOMPARE(sheet.text(3, 3), QStringLiteral("头"));
        QCOMPARE(sheet.text(7, 4), QStringLiteral("2"));
        QCOMPARE(sheet.kind(1, 1), CellKind::Empty);
        QCOMPARE(sheet.text(2, 3), QString());
        QCOMPARE(sheet.kind(9, 8), CellKind::Empty);
    }

    void emptySheet()
    {
        // With no rows both counts are 0, and asking for a cell gives empty text rather than an
        // error.
        const SheetData sheet = readParts(Fixtures::xlsx(QString()));
        QCOMPARE(sheet.rowCount(), 0);
        QCOMPARE(sheet.columnCount(), 0);
        QCOMPARE(sheet.text(1, 1), QString());
    }

    // Cells may leave out their reference: they follow the previous one, rows likewise.
    void cellsWithoutReferences()
    {
        // The first cell of row 2 has no r, so it is A2 and the next is B2. The row without r
        // becomes row 3. After the explicit D3, the unlabelled cell is E3, which makes columnCount
        // 5.
        const SheetData sheet = readParts(Fixtures::xlsx(QStringLiteral(
            "<row r=\"2\"><c "
            "t=\"inlineStr\"><is><t>a</t></is></c><c><v>5</v></c></row><row><c><v>6</v></c>"
            "<c r=\"D3\"><v>7</v></c><c><v>8</v></c></row>")));
        QCOMPARE(sheet.text(2, 1), QStringLiteral("a"));
        QCOMPARE(sheet.text(2, 2), QStringLiteral("5"));
        QCOMPARE(sheet.text(3, 1), QStringLiteral("6"));
        QCOMPARE(sheet.text(3, 5), QStringLiteral("8"));
        QCOMPARE(sheet.columnCount(), 5);
    }

    // The sheet the workbook opens on is read; a chart sheet there falls back to the first
    // worksheet.
    void whichSheet_data()
    {
        QTest::addColumn<bool>("firstIsChart");
        QTest::addColumn<QString>("activeTab");
        QTest::addColumn<QString>("expected");
        // activeTab is 0-based: 1 picks S2, and 9 lies past the three sheets and falls back to S1.
        // With S1 a chart sheet, the active 0 falls to the first worksheet, S2.
        QTest::newRow("no view: first") << false << "0"
                                        << "one";
        QTest::newRow("second active") << false << "1"
                                       << "two";
        QTest::newRow("active out of range") << false << "9"
                                             << "one";
        QTest::newRow("chart active") << true << "0"
                                      << "two";
    }
    void whichSheet()
    {
        QFETCH(bool, firstIsChart);
        QFETCH(QString, activeTab);
        QFETCH(QString, expected);
        const SheetData sheet = readParts(
            multiSheet({{QStringLiteral("S1"), firstIsChart,
                         QStringLiteral("<row r=\"1\">%1</row>").arg(inlineCell("A1", "one"))},
                        {QStringLiteral("S2"), false,
                         QStringLiteral("<row r=\"1\">%1</row>").arg(inlineCell("A1", "two"))},
                        {QStringLiteral("S3"), false,
                         QStringLiteral("<row r=\"1\">%1</row>").arg(inlineCell("A1", "three"))}},
                       activeTab));
        QCOMPARE(sheet.text(1, 1), expected);
    }

    // What other writers do: prefixed namespaces, absolute targets, stored entries, other case.
    void packageVariations()
    {
        // Every entry is stored rather than deflated. The relationship target is absolute and
        // spells Sheet1.xml while the entry is sheet1.xml, so the target must match regardless of
        // case. The sheet puts an x: prefix on every element.
        QList<ZipEntry> parts = Fixtures::xlsx(QString());
        for (ZipEntry &e : parts) {
            e.deflate = false;
            if (e.name == u"xl/_rels/workbook.xml.rels")
                e.data =
                    Fixtures::relationships(
                        {Fixtures::relationship(QStringLiteral("rId1"), QStringLiteral("worksheet"),
                                                QStringLiteral("/xl/worksheets/Sheet1.xml"))})
                        .toUtf8();
            if (e.name == u"xl/worksheets/sheet1.xml")
                e.data =
                    QStringLiteral(
                        "<x:worksheet xmlns:x=\"%1\"><x:sheetData><x:row r=\"2\"><x:c r=\"B2\" "
                        "t=\"inlineStr\">"
                        "<x:is><x:t>前缀</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>")
                        .arg(QString::fromLatin1(Fixtures::MainNs))
                        .toUtf8();
        }
        const SheetData sheet = readParts(parts);
        QCOMPARE(sheet.text(2, 2), QStringLiteral("前缀"));
    }

    // A sheet much larger than one read chunk, with multi-byte characters across chunk edges.
    void largeSheet()
    {
        // 30000 rows of CJK text make the part far longer than one read chunk, so some multi-byte
        // UTF-8 characters straddle chunk edges; sampled rows, first and last included, are
        // checked.
        QString rows;
        const int count = 30000;
        for (int r = 1; r <= count; ++r)
            rows += QStringLiteral("<row r=\"%1\">%2<c r=\"B%1\"><v>%1</v></c></row>")
                        .arg(r)
                        .arg(inlineCell(QStringLiteral("A%1").arg(r),
                                        QStringLiteral("收费第%1行").arg(r)));
        const SheetData sheet = readParts(Fixtures::xlsx(rows));
        QCOMPARE(sheet.rowCount(), count);
        for (int r : {1, 2, 4999, 12345, count})
            QCOMPARE(sheet.text(r, 1), QStringLiteral("收费第%1行").arg(r));
        QCOMPARE(sheet.text(count, 2), QString::number(count));
    }

    // A declared range of the whole sheet, a last row numbered 1048576 and a flood of cells
    // that hold only a style: the sheet is the few cells with values, nothing more is kept.
    void hugeDeclaredRange()
    {
        // Only A1, B1 and C3000 hold values. Rows 2 to 2000 carry a row-level style and nine
        // styled empty cells each, A to H and XFD, 17991 in all.
        QString rows = QStringLiteral("<row r=\"1\">%1<c r=\"B1\"><v>7</v></c></row>")
                           .arg(inlineCell(QStringLiteral("A1"), QStringLiteral("房号")));
        for (int r = 2; r <= 2000; ++r) {
            rows += QStringLiteral("<row r=\"%1\" s=\"1\" customFormat=\"1\">").arg(r);
            for (const char *column : {"A", "B", "C", "D", "E", "F", "G", "H", "XFD"})
                rows += QStringLiteral("<c r=\"%1%2\" s=\"1\"/>").arg(QLatin1String(column)).arg(r);
            rows += QStringLiteral("</row>");
        }
        rows += QStringLiteral("<row r=\"3000\"><c r=\"C3000\"><v>9</v></c></row>"
                               "<row r=\"1048576\" s=\"1\"><c r=\"XFD1048576\" s=\"1\"/></row>");
        QList<ZipEntry> parts = Fixtures::xlsx(rows, QString(), Styles);
        for (ZipEntry &e : parts) {
            if (e.name == u"xl/worksheets/sheet1.xml")
                e.data.replace("<sheetData>",
                               "<dimension ref=\"A1:XFD1048576\"/><sheetViews/>"
                               "<cols><col min=\"1\" max=\"16384\" width=\"9\" style=\"1\"/></cols>"
                               "<sheetData>");
        }
        const SheetData sheet = readParts(parts);
        // The counts follow the three valued cells: last row 3000, last column C. XFD1048576 reads
        // as Empty and adds no cell.
        QCOMPARE(sheet.cellCount(), 3);
        QCOMPARE(sheet.rowCount(), 3000);
        QCOMPARE(sheet.columnCount(), 3);
        QCOMPARE(sheet.text(1, 1), QStringLiteral("房号"));
        QCOMPARE(sheet.text(3000, 3), QStringLiteral("9"));
        QCOMPARE(sheet.kind(1048576, 16384), CellKind::Empty);
    }

    // More cells with values than an import could ever mean is refused with a message that
    // says so, before the cells fill the memory.
    void tooManyCellsRefused()
    {
        // MaxCells / 1000 + 1 rows of 1000 cells give the smallest multiple of 1000 above
        // MaxCells. The cells carry no references, so each row fills columns 1 to 1000.
        QString row;
        for (int c = 1; c <= 1000; ++c)
            row += QStringLiteral("<c><v>1</v></c>");
        QString rows;
        for (int r = 1; r <= SheetData::MaxCells / 1000 + 1; ++r)
            rows += QStringLiteral("<row>%1</row>").arg(row);
        const QString path = write(Fixtures::zip(Fixtures::xlsx(rows)));
        try {
            const SheetData sheet = SheetReader::read(path);
            QFAIL(qPrintable(QStringLiteral("read with %1 cells").arg(sheet.cellCount())));
        } catch (const SheetError &e) {
            // The message must name the size problem, the limit and the file.
            QVERIFY2(e.message().contains(QStringLiteral("太大")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("100万")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QFileInfo(path).fileName()), qPrintable(e.message()));
        }
    }

    // Files that cannot be read give a Chinese message naming the file, never a crash.
    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        const QString notWorkbook = QStringLiteral("不是Excel工作簿");
        const QString damaged = QStringLiteral("已损坏");
        const QByteArray good = Fixtures::zip(
            Fixtures::xlsx(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")));
        // Builds a valid one-cell package with no shared strings or styles and applies the change
        // to the worksheet part only, so each failure comes from that one change.
        auto withSheet = [](const std::function<void(ZipEntry &)> &change) {
            QList<ZipEntry> parts =
                Fixtures::xlsx(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"),
                               QString(), QString());
            for (ZipEntry &e : parts) {
                if (e.name == u"xl/worksheets/sheet1.xml")
                    change(e);
            }
            return Fixtures::zip(parts);
        };
        QTest::newRow("text file") << QByteArray("房号,合计\n101,5\n") << notWorkbook;
        QTest::newRow("empty file") << QByteArray() << notWorkbook;
        QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << notWorkbook;
        QTest::newRow("zip of something else")
            << Fixtures::zip({ZipEntry{QStringLiteral("readme.txt"), QByteArray("hello")}})
            << notWorkbook;
        // Cutting half the archive, or only its last 10 bytes, damages the zip's end-of-archive
        // records.
        QTest::newRow("truncated") << good.left(good.size() / 2) << damaged;
        QTest::newRow("directory cut") << good.left(good.size() - 10) << damaged;
        QTest::newRow("checksum") << withSheet([](ZipEntry &e) { e.wrongCrc = true; }) << damaged;
        QTest::newRow("size says less")
            << withSheet([](ZipEntry &e) { e.declaredSize = e.data.size() - 5; }) << damaged;
        QTest::newRow("size says more")
            << withSheet([](ZipEntry &e) { e.declaredSize = e.data.size() + 5; }) << damaged;
        // A declared size of 3 GiB must be refused with the size message, not reported as damage.
        QTest::newRow("unpacks to gigabytes")
            << withSheet([](ZipEntry &e) { e.declaredSize = qint64(3) << 30; })
            << QStringLiteral("太大");
        QTest::newRow("unclosed XML")
            << withSheet([](ZipEntry &e) { e.data = "<worksheet><sheetData><row r=\"1\">"; })
            << damaged;
        QTest::newRow("mismatched XML")
            << withSheet([](ZipEntry &e) { e.data = "<worksheet><sheetData></row></worksheet>"; })
            << damaged;
        // A DOCTYPE is refused even when it declares only a small entity.
        QTest::newRow("document type") << withSheet([](ZipEntry &e) {
            e.data.replace("<worksheet", "<!DOCTYPE w [<!ENTITY a \"aaaa\">]><worksheet");
        }) << damaged;
        // &nbsp; is not one of XML's predefined entities.
        QTest::newRow("unknown entity")
            << withSheet([](ZipEntry &e) { e.data.replace("<v>1</v>", "<v>&nbsp;1</v>"); })
            << damaged;
        // &#0; refers to a character XML does not allow.
        QTest::newRow("reference to NUL")
            << withSheet([](ZipEntry &e) { e.data.replace("<v>1</v>", "<v>&#0;1</v>"); })
            << damaged;
        QTest::newRow("unquoted attribute")
            << withSheet([](ZipEntry &e) { e.data.replace("r=\"A1\"", "r=A1"); }) << damaged;
        // The two bytes form an incomplete UTF-8 sequence.
        QTest::newRow("text not UTF-8") << withSheet([](ZipEntry &e) {
            e.data.replace("<c r=\"A1\"><v>1</v></c>",
                           "<c r=\"A1\" t=\"inlineStr\"><is><t>\xE6\x94</t></is></c>");
        }) << damaged;
        // Rows are numbered from 1, so A0 names no cell.
        QTest::newRow("bad cell reference")
            << withSheet([](ZipEntry &e) { e.data.replace("r=\"A1\"", "r=\"A0\""); }) << damaged;
        // A comma decimal is not a number in the sheet's format.
        QTest::newRow("bad number")
            << withSheet([](ZipEntry &e) { e.data.replace("<v>1</v>", "<v>1,5</v>"); }) << damaged;
        // t="s" makes the 1 a shared-string index, and this package holds no shared strings.
        QTest::newRow("missing shared string") << withSheet([](ZipEntry &e) {
            e.data.replace("<c r=\"A1\">", "<c r=\"A1\" t=\"s\">");
        }) << damaged;
        // Bit 0 of a zip entry's general-purpose flags marks it encrypted, which must be reported
        // with the password message.
        QTest::newRow("encrypted entry")
            << withSheet([](ZipEntry &e) { e.flags = 1; }) << QStringLiteral("密码");
        // EncryptionInfo and EncryptedPackage streams in a compound file are how an encrypted
        // OOXML workbook is stored, so this gets the password message as well.
        QTest::newRow("password-protected workbook")
            << Fixtures::compoundFile({{QStringLiteral("EncryptionInfo"), QByteArray(200, 'i')},
                                       {QStringLiteral("EncryptedPackage"), QByteArray(5000, 'p')}})
            << QStringLiteral("密码");
        // A compound file without a workbook stream must not be taken for an .xls.
        QTest::newRow("compound file of something else")
            << Fixtures::compoundFile({{QStringLiteral("WordDocument"), QByteArray(300, 'w')}})
            << notWorkbook;
    }
    void unreadable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        // Every message must carry its expected phrase and the written file's name.
        const QString path = write(bytes);
        try {
            const SheetData sheet = SheetReader::read(path);
            QFAIL(qPrintable(QStringLiteral("read with %1 rows").arg(sheet.rowCount())));
        } catch (const SheetError &e) {
            QVERIFY2(e.message().contains(says), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QFileInfo(path).fileName()), qPrintable(e.message()));
        }
    }

    void missingFileAndFolder()
    {
        // A missing file must give the 找不到 message; a directory path must throw as well, with no
        // message checked.
        const QString missing = m_dir.filePath(QStringLiteral("没有.xlsx"));
        QVERIFY_THROWS_EXCEPTION(SheetError, SheetReader::read(missing));
        try {
            SheetReader::read(missing);
        } catch (const SheetError &e) {
            QVERIFY(e.message().contains(u"找不到"));
        }
        QVERIFY_THROWS_EXCEPTION(SheetError, SheetReader::read(m_dir.path()));
    }

    // The format is told by content: a workbook named .xls or .txt is still read.
    void formatByContent()
    {
        // The same xlsx bytes are saved as .xls, as .txt and with no suffix, and each must read as
        // the 40-row sample, with 2.5 at B2 and the rich shared string 乙 at C3.
        const QByteArray bytes = sample();
        for (const QString &suffix : {QStringLiteral(".xls"), QStringLiteral(".txt"), QString()}) {
            const SheetData sheet = SheetReader::read(write(bytes, suffix));
            QCOMPARE(sheet.rowCount(), 40);
            QCOMPARE(sheet.text(40, 1), QStringLiteral("第40行"));
            QCOMPARE(sheet.text(2, 2), QStringLiteral("2.5"));
            QCOMPARE(sheet.text(3, 3), QStringLiteral("乙"));
        }
    }

    // Every cut of a file fails cleanly: its directory sits at the end.
    void everyTruncationFails()
    {
        const QByteArray bytes = sample();
        // The step is a 97th of the size, at least 1, so about 98 cuts are spread over the whole
        // file, starting with the empty one.
        for (qsizetype cut = 0; cut < bytes.size(); cut += qMax<qsizetype>(1, bytes.size() / 97)) {
            const QString path = write(bytes.left(cut));
            QVERIFY_THROWS_EXCEPTION(SheetError, SheetReader::read(path));
        }
    }

    // Damaged bytes anywhere give data or SheetError, nothing else.
    void damagedBytesNeverCrash()
    {
        const QByteArray bytes = sample();
        // The fixed seed repeats the same damage every run; each round replaces 1 to 4 random
        // positions with random bytes.
        QRandomGenerator random(1234);
        int errors = 0;
        const int rounds = 400;
        for (int round = 0; round < rounds; ++round) {
            QByteArray damaged = bytes;
            const int flips = 1 + int(random.bounded(4));
            for (int i = 0; i < flips; ++i)
                damaged[qsizetype(random.bounded(quint32(damaged.size())))] =
                    char(random.bounded(256));
            try {
                const SheetData sheet = SheetReader::read(write(damaged));
                // A damaged read that succeeds may not report more than the 40 rows written.
                QVERIFY(sheet.rowCount() <= 40);
            } catch (const SheetError &) {
                ++errors;
            }
        }
        // More than 200 of the 400 rounds must fail.
        QVERIFY(errors >
                rounds / 2); // most damage is caught (checksums), the rest reads harmlessly
    }
};

// Qt's macro supplies a main that needs no GUI and runs every test slot of TestXlsxReader.
QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsxreader.moc"
