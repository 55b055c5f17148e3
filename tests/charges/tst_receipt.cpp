/*
 * Tests the three receipt templates and the print functions built on them. Charge rows are written
 * into 收费表 through Query, reread by charges() ordered by 交费日期 descending, and one row is made
 * current with moveToHouse before a layout or print call reads it; the fee-collection receipt
 * instead takes a ReceiptFields value, an operator name and a fixed time. Layouts are compared as
 * "name=text" lines from texts() and as designed geometry from designed(). The print functions run
 * through TestContext, whose prompts are told of each expected preview or message before the call
 * and verified after it. checkPdf then reads the saved PDF back and matches the placed texts in
 * drawing order.
 */
#include "ErrorGuard.h"
#include "PdfText.h"
#include "Query.h"
#include "ReceiptTemplates.h"
#include "TestContext.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>

using Report::Layout;

// Lets ReceiptFields be a column type in the data-driven QTest rows below.
Q_DECLARE_METATYPE(ReceiptFields)

namespace {

// Fixed print time handed to the layout functions, so the 日期 lines in the expected texts stay
// constant; jiaoFeiPdf and chargeList show that printing itself stamps the current time instead.
const QDateTime Now(QDate(2024, 2, 3), QTime(9, 5, 7));

// "name x,y wxh face size[b][i] frame" of every view of a template, in template order.
QStringList designed(const Report::Template &report)
{
    QStringList lines;
    for (const Report::View &v : report.views) {
        // Style letters come out as b then i, so a bold italic 26-point view reads "26bi" and a
        // plain one shows just its point size.
        QString style;
        if (v.font.bold)
            style += u'b';
        if (v.font.italic)
            style += u'i';
        // Nine fields in a fixed order; with an empty style the point size is followed directly by
        // a blank and the frame value, as in "12 15".
        lines << QStringLiteral("%1 %2,%3 %4x%5 %6 %7%8 %9")
                     .arg(v.name)
                     .arg(v.x)
                     .arg(v.y)
                     .arg(v.width)
                     .arg(v.height)
                     .arg(v.font.face)
                     .arg(v.font.points)
                     .arg(style)
                     .arg(v.frame);
    }
    return lines;
}

// "name=text" of every placed view, in template order.
QStringList texts(const Layout &layout)
{
    QStringList lines;
    // pages.value(0) yields an empty page when the layout has none, so such a layout compares as
    // an empty list instead of asserting.
    for (const Report::Item &i : layout.pages.value(0).items)
        lines << i.view + u'=' + i.text;
    return lines;
}

// Writes one charge row; a null QVariant leaves the column empty.
void addCharge(Connection &c, const QList<QPair<QString, QVariant>> &values)
{
    // Opens the whole table, appends one row, sets only the listed columns and posts it; columns
    // not named are not set by this helper.
    Query q(c);
    q.setSql(QStringLiteral("select * from 收费表"));
    q.open();
    q.append();
    for (const auto &[column, value] : values)
        q.setValue(column, value);
    q.post();
}

// A row as fee collection writes it: no water readings, no heating, sanitation or parking fee.
void addCollected(Connection &c, const QVariant &houseNo = QStringLiteral("101"))
{
    // 合计 is 12.5 + 10.4 + 0 + 0 = 22.9; 上次水数, 本次水数, 供暖费, 卫生费 and 停车费 are never set, which
    // chargeFill expects to print as bare captions.
    addCharge(c, {{"房号", houseNo},
                  {"项目", "房租"},
                  {"房屋类型", "单间"},
                  {"承租人", "张三"},
                  {"qDate", "2024-02-01"},
                  {"zDate", "2024-02-29"},
                  {"交费日期", "2024-02-03"},
                  {"上次电数", "1234"},
                  {"本次电数", "1254"},
                  {"水费", "0"},
                  {"电费", "10.4"},
                  {"房租", "12.5000"},
                  {"其他费", "0"},
                  {"合计", "22.9"},
                  {"登记人", "qq"},
                  {"状态", "已交费"}});
}

// A row as the spreadsheet import writes it: no dates, kind or operator; every fee given.
void addImported(Connection &c)
{
    // 合计 is the sum of all seven fees: 48 + 0.52 + 1500 + 3.25 + 100 + 0.1234 + 60 = 1711.8934;
    // with no 交费日期, the row sorts among the nulls.
    addCharge(c, {{"房号", "202"},
                  {"项目", "水电费"},
                  {"承租人", "李四"},
                  {"上次电数", "7"},
                  {"本次电数", "0"},
                  {"上次水数", "30"},
                  {"本次水数", "42"},
                  {"水费", "48"},
                  {"电费", "0.52"},
                  {"房租", "1500"},
                  {"其他费", "3.25"},
                  {"供暖费", "100"},
                  {"卫生费", "0.1234"},
                  {"停车费", "60"},
                  {"合计", "1711.8934"},
                  {"状态", "未交"}});
}

// The caller owns the returned query and must keep it alive while layouts and print calls read its
// current row.
std::unique_ptr<Query> charges(Connection &c)
{
    auto q = std::make_unique<Query>(c);
    q->setSql(QStringLiteral("select * from 收费表 order by 交费日期 desc"));
    q->open();
    return q;
}

// Makes the row of that house current (engines order the null 交费日期 differently).
void moveToHouse(Query &q, const QString &houseNo)
{
    // Starts from the first row on each call, so a later call can move back to an earlier house;
    // the first row with a matching 房号 wins.
    for (q.first(); !q.eof(); q.next()) {
        if (q.text(QStringLiteral("房号")) == houseNo)
            return;
    }
    QFAIL(qPrintable(houseNo + " not listed"));
}

// Most values carry blanks, yet they print trimmed, e.g. rent " 800 " prints as 800; the "blanks
// and empties" row shows 房号, 本次电数, 电费 and 其他费 printed as given instead. The fees add up to 合计: 800
// + 10.4 + 8 + 0 + 5 + 0 + 20 = 843.4.
ReceiptFields collectedFields()
{
    ReceiptFields f;
    f.houseNo = QStringLiteral("101");
    f.tenant = QStringLiteral(" 张三 ");
    f.item = QStringLiteral("房租 ");
    f.from = QDate(2024, 2, 1);
    f.to = QDate(2024, 2, 29);
    f.rent = QStringLiteral(" 800 ");
    f.lastPower = QStringLiteral(" 100");
    f.power = QStringLiteral("120");
    f.powerFee = QStringLiteral("10.4");
    f.lastWater = QStringLiteral("30 ");
    f.water = QStringLiteral(" 32 ");
    f.waterFee = QStringLiteral("8");
    f.heating = QStringLiteral(" 0 ");
    f.sanitation = QStringLiteral("5 ");
    f.other = QStringLiteral("0");
    f.parking = QStringLiteral(" 20");
    f.total = QStringLiteral(" 843.4 ");
    return f;
}

// The window as shown, before any lookup.
ReceiptFields freshFields()
{
    ReceiptFields f;
    f.item = QStringLiteral("房租");
    // Both dates take Now's date and every amount is the text 0, while 房号 and the tenant stay
    // empty, so their lines print the prefix alone.
    f.from = f.to = QDate(2024, 2, 3);
    f.rent = f.lastPower = f.power = f.powerFee = f.lastWater = f.water = f.waterFee = f.heating =
        f.sanitation = f.other = f.parking = f.total = QStringLiteral("0");
    return f;
}

// Every placed text comes back from the PDF, in the order the views are drawn.
void checkPdf(const QString &path, const Layout &layout)
{
    // The page size reported for the file must name A4, the same page the geometry test checks on
    // the layout.
    QVERIFY(PdfText::pageSize(path).contains(QStringLiteral("(A4)")));
    // Blanks are folded both in the extracted text and in each placed text, so spacing and line
    // breaks introduced by the PDF don't affect matching.
    const QString extracted = PdfText::blanksFolded(PdfText::extract(path));
    QVERIFY2(!extracted.isEmpty(), "pdftotext gave nothing");
    qsizetype at = 0;
    for (const Report::Item &i : layout.pages[0].items) {
        const QString text = PdfText::blanksFolded(i.text);
        // Each search starts where the previous match ended, so the texts must appear in the
        // layout's item order; the failure message shows the part already consumed.
        const qsizetype found = extracted.indexOf(text, at);
        QVERIFY2(
            found >= 0,
            qPrintable(
                QStringLiteral("%1 not after %2 in: %3").arg(text, extracted.left(at), extracted)));
        at = found + text.size();
    }
}

} // namespace

class TestReceipt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabase::engines(); }

    void geometry_data()
    {
        // which picks the template: 0 the fee-collection receipt, 1 the charge-records receipt, 2
        // the charge list; bands are "name top height source" lines.
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("bands");
        QTest::addColumn<QStringList>("views");
        // The widest boxed rows end at 208 + 505 = 713 units here and at 509 + 208 = 717 for the
        // charge-records receipt, inside the 757-unit page width checked at the end of geometry().
        QTest::newRow("fee collection receipt")
            << 0 << QStringList{"MasterData1 28 195 1"}
            << QStringList{"Memo1 280,30 136x36 宋体 26bi 0",  "Memo14 488,44 212x20 宋体 11 0",
                           "Memo4 22,72 186x24 宋体 12 15",    "Memo2 208,72 505x24 宋体 12 15",
                           "Memo3 22,96 186x24 宋体 12 15",    "Memo8 208,96 297x24 宋体 12 15",
                           "Memo5 505,96 208x24 宋体 12 15",   "Memo6 22,120 186x24 宋体 12 15",
                           "Memo9 208,120 297x24 宋体 12 15",  "Memo10 505,120 208x24 宋体 12 15",
                           "Memo18 22,144 186x24 宋体 12 15",  "Memo19 208,144 297x24 宋体 12 15",
                           "Memo11 505,144 208x24 宋体 12 15", "Memo15 22,168 186x24 宋体 12 15",
                           "Memo16 208,168 297x24 宋体 12 15", "Memo12 505,168 208x24 宋体 12 15",
                           "Memo17 22,192 186x24 宋体 12 15",  "Memo7 208,192 297x24 宋体 12 15",
                           "Memo13 505,192 208x24 宋体 12 15"};
        QTest::newRow("charge records receipt")
            << 1 << QStringList{"MasterData1 16 195 1"}
            << QStringList{"Memo1 280,18 172x36 宋体 26bi 0",  "Memo14 492,32 212x20 宋体 11 0",
                           "Memo4 26,60 218x24 宋体 12 15",    "Memo2 244,60 473x24 宋体 12 15",
                           "Memo3 26,84 218x24 宋体 12 15",    "Memo8 244,84 265x24 宋体 12 15",
                           "Memo5 509,84 208x24 宋体 12 15",   "Memo6 26,108 218x24 宋体 12 15",
                           "Memo9 244,108 265x24 宋体 12 15",  "Memo10 509,108 208x24 宋体 12 15",
                           "Memo18 26,132 218x24 宋体 12 15",  "Memo19 244,132 265x24 宋体 12 15",
                           "Memo11 509,132 208x24 宋体 12 15", "Memo15 26,156 218x24 宋体 12 15",
                           "Memo16 244,156 265x24 宋体 12 15", "Memo12 509,156 208x24 宋体 12 15",
                           "Memo17 26,180 218x24 宋体 12 15",  "Memo7 244,180 265x24 宋体 12 15",
                           "Memo13 509,180 208x24 宋体 12 15"};
        // Only the list has header and footer bands, and only MasterData1 names a source; the
        // header cells at y 120 match the data cells at y 184 in x and width, and Memo2 alone uses
        // the Song face at 9 points.
        QTest::newRow("charge list")
            << 2
            << QStringList{"MasterHeader1 108 40 ", "MasterData1 168 52 1", "PageFooter1 224 72 "}
            << QStringList{"Memo10 12,120 84x20 Arial 10 16",  "Memo11 96,120 88x20 Arial 10 16",
                           "Memo12 184,120 96x20 Arial 10 16", "Memo13 280,120 76x20 Arial 10 16",
                           "Memo14 356,120 72x20 Arial 10 16", "Memo15 428,120 68x20 Arial 10 16",
                           "Memo17 496,120 68x20 Arial 10 16", "Memo16 564,120 104x20 Arial 10 16",
                           "Memo18 668,120 72x20 Arial 10 16", "Memo1 12,184 84x20 Arial 10 6",
                           "Memo2 96,184 88x20 宋体 9 6",      "Memo3 184,184 96x20 Arial 10 6",
                           "Memo4 280,184 76x20 Arial 10 6",   "Memo5 356,184 72x20 Arial 10 6",
                           "Memo6 428,184 68x20 Arial 10 6",   "Memo8 496,184 68x20 Arial 10 6",
                           "Memo7 564,184 104x20 Arial 10 6",  "Memo9 668,184 72x20 Arial 10 6",
                           "Memo19 16,236 104x20 Arial 10 6",  "Memo20 132,236 132x20 Arial 10 6",
                           "Memo21 280,236 120x20 Arial 10 6", "Memo23 412,236 116x20 Arial 10 6",
                           "Memo22 564,236 172x20 Arial 10 6", "Memo25 144,264 96x20 Arial 10 0",
                           "Memo24 412,268 248x20 Arial 10 0"};
    }
    // Every view where the template puts it, as laid out with real values: nothing stretches
    // out of its cell; A4 portrait without margins; the printer the templates name.
    void geometry()
    {
        QFETCH(int, which);
        QFETCH(QStringList, bands);
        QFETCH(QStringList, views);
        // Geometry is checked on SQLite only, with the one collected row in the query.
        TestContext t(Engine::SQLite);
        addCollected(*t.connection);
        auto q = charges(*t.connection);
        // which selects both the template and its layout call, so the layout's items can be paired
        // index by index with the template's views.
        const Report::Template tmpl = which == 0   ? Receipts::jiaoFeiReceipt()
                                      : which == 1 ? Receipts::chargeReceipt()
                                                   : Receipts::chargeList();
        const Layout layout = which == 0
                                  ? Receipts::jiaoFeiReceiptLayout(collectedFields(), "qq", Now)
                              : which == 1 ? Receipts::chargeReceiptLayout(*q)
                                           : Receipts::chargeListLayout(*q, Now);
        QStringList seenBands;
        for (const Report::Band &b : tmpl.bands) {
            // The band named MasterData1 must be of type MasterData, and no other band may be.
            QCOMPARE(b.type == Report::BandType::MasterData, b.name == "MasterData1");
            seenBands
                << QStringLiteral("%1 %2 %3 %4").arg(b.name).arg(b.top).arg(b.height).arg(b.source);
        }
        QCOMPARE(seenBands, bands);
        QCOMPARE(designed(tmpl), views);
        // Laid out with real values, every view is placed where it was designed; a view may
        // only grow downwards (the title, by the Song face's line height) without reaching
        // another.
        const QList<Report::Item> &items = layout.pages[0].items;
        // Each view yields exactly one item, in template order, so index i of both lists describes
        // the same view.
        QCOMPARE(items.size(), tmpl.views.size());
        for (int i = 0; i < items.size(); ++i) {
            const Report::View &v = tmpl.views[i];
            const Report::Item &item = items[i];
            QCOMPARE(item.view, v.name);
            QCOMPARE(item.flags, Report::Stretch | Report::WordWrap);
            QCOMPARE(item.rect.topLeft(), QPointF(v.x, v.y));
            QCOMPARE(item.rect.width(), v.width);
            QVERIFY(item.rect.height() >= v.height);
            if (v.frame != 0)
                QCOMPARE(item.rect.height(), v.height); // the boxed cells stay ruled rows
            // Each item is checked against every earlier one, so no two placed rectangles overlap
            // even after growing.
            for (int j = 0; j < i; ++j)
                QVERIFY2(!item.rect.intersects(items[j].rect),
                         qPrintable(item.view + " " + items[j].view));
        }
        QCOMPARE(layout.pages.size(), 1);
        QCOMPARE(layout.page.pageSize().id(), QPageSize::A4);
        QCOMPARE(layout.page.orientation(), QPageLayout::Portrait);
        QCOMPARE(layout.page.margins(QPageLayout::Millimeter), QMarginsF(0, 0, 0, 0));
        QCOMPARE(layout.printerName, QStringLiteral("EPSON ME 200"));
        // The full page width in points, converted at 72 points per inch into report units, must
        // round to 757, so the rightmost cell edge at 717 stays on the page.
        QCOMPARE(qRound(layout.page.fullRectPoints().width() / 72.0 * Report::UnitsPerInch), 757);
    }

    void jiaoFeiFill_data()
    {
        QTest::addColumn<ReceiptFields>("fields");
        QTest::addColumn<QStringList>("printed");
        // After a lookup every value prints trimmed and the 日期 line shows Now to the second.
        QTest::newRow("after a lookup")
            << collectedFields()
            << QStringList{"Memo1=收  据",       "Memo14=日期:2024-02-03 09:05:07",
                           "Memo4=房号:101",     "Memo2=承租人:张三",
                           "Memo3=项目:房租",    "Memo8=起期: 2024-02-01止期: 2024-02-29",
                           "Memo5=房租:800",     "Memo6=上次电数:100",
                           "Memo9=本次电数:120", "Memo10=电费:10.4",
                           "Memo18=上次水数:30", "Memo19=本次水数:32",
                           "Memo11=水费:8",      "Memo15=供暖费:0",
                           "Memo16=卫生费:5",    "Memo12=其他费:0",
                           "Memo17=停车费:20",   "Memo7=合计:843.4",
                           "Memo13=收款人:qq"};
        // Untrimmed fields keep their blanks; empty fields print the prefix alone.
        ReceiptFields untrimmed = collectedFields();
        untrimmed.houseNo = QStringLiteral(" 101 ");
        untrimmed.power = QStringLiteral(" 120 ");
        untrimmed.powerFee = QStringLiteral(" 10.4");
        untrimmed.waterFee = QString();
        untrimmed.other = QStringLiteral("1 ");
        // Invalid dates print as nothing, leaving 起期: and 止期: with only their blanks.
        untrimmed.from = untrimmed.to = QDate();
        QTest::newRow("blanks and empties")
            << untrimmed << QStringList{"Memo1=收  据",         "Memo14=日期:2024-02-03 09:05:07",
                                        "Memo4=房号: 101 ",     "Memo2=承租人:张三",
                                        "Memo3=项目:房租",      "Memo8=起期: 止期: ",
                                        "Memo5=房租:800",       "Memo6=上次电数:100",
                                        "Memo9=本次电数: 120 ", "Memo10=电费: 10.4",
                                        "Memo18=上次水数:30",   "Memo19=本次水数:32",
                                        "Memo11=水费:",         "Memo15=供暖费:0",
                                        "Memo16=卫生费:5",      "Memo12=其他费:1 ",
                                        "Memo17=停车费:20",     "Memo7=合计:843.4",
                                        "Memo13=收款人:qq"};
        QTest::newRow("before a lookup")
            << freshFields()
            << QStringList{"Memo1=收  据",      "Memo14=日期:2024-02-03 09:05:07",
                           "Memo4=房号:",       "Memo2=承租人:",
                           "Memo3=项目:房租",   "Memo8=起期: 2024-02-03止期: 2024-02-03",
                           "Memo5=房租:0",      "Memo6=上次电数:0",
                           "Memo9=本次电数:0",  "Memo10=电费:0",
                           "Memo18=上次水数:0", "Memo19=本次水数:0",
                           "Memo11=水费:0",     "Memo15=供暖费:0",
                           "Memo16=卫生费:0",   "Memo12=其他费:0",
                           "Memo17=停车费:0",   "Memo7=合计:0",
                           "Memo13=收款人:qq"};
    }
    void jiaoFeiFill()
    {
        QFETCH(ReceiptFields, fields);
        QFETCH(QStringList, printed);
        // The operator name qq fills 收款人 and Now fills 日期 in every expected row.
        QCOMPARE(texts(Receipts::jiaoFeiReceiptLayout(fields, QStringLiteral("qq"), Now)), printed);
    }

    void chargeFill_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QStringList>("printed");
        // One collected and one imported row per engine, so each database's handling of nulls and
        // numbers is held to the same expected texts.
        for (Engine e : TestDatabase::engines()) {
            const QString name = TestDatabase::engineName(e);
            // Nulls print the captions as designed; 12.5000 prints 12.5; readings whole.
            QTest::newRow(qPrintable(name + " collected"))
                << e << false
                << QStringList{
                       "Memo1=$收__据$",    "Memo14=日期:2024-02-03", "Memo4=房号:101",
                       "Memo2=承租人:张三", "Memo3=项目:房租",        "Memo8=zDate: 2024-02-29",
                       "Memo5=房租:12.5",   "Memo6=上次电数:1234",    "Memo9=本次电数:1254",
                       "Memo10=电费:10.4",  "Memo18=上次水数",        "Memo19=本次水数",
                       "Memo11=水费:0",     "Memo15=供暖费",          "Memo16=卫生费",
                       "Memo12=其他费:0",   "Memo17=停车费",          "Memo7=合计:22.9",
                       "Memo13=收款人:qq"};
            // With 交费日期 and zDate null, Memo14 and Memo8 print only their designed captions, while
            // the null 登记人 still leaves 收款人 with its colon and two blanks.
            QTest::newRow(qPrintable(name + " imported"))
                << e << true
                << QStringList{"Memo1=$收__据$",     "Memo14=日期",        "Memo4=房号:202",
                               "Memo2=承租人:李四",  "Memo3=项目:水电费",  "Memo8=有效期",
                               "Memo5=房租:1500",    "Memo6=上次电数:7",   "Memo9=本次电数:0",
                               "Memo10=电费:0.52",   "Memo18=上次水数:30", "Memo19=本次水数:42",
                               "Memo11=水费:48",     "Memo15=供暖费:100",  "Memo16=卫生费:0.1234",
                               "Memo12=其他费:3.25", "Memo17=停车费:60",   "Memo7=合计:1711.8934",
                               "Memo13=收款人:  "};
        }
    }
    void chargeFill()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, imported);
        QFETCH(QStringList, printed);
        TestContext t(engine);
        // Only one row is added, so the receipt is laid out from that single row.
        imported ? addImported(*t.connection) : addCollected(*t.connection);
        auto q = charges(*t.connection);
        QCOMPARE(texts(Receipts::chargeReceiptLayout(*q)), printed);
    }

    void chargeReceiptPdf_data() { TestDatabase::engineRows(); }
    // From the window's call to the saved PDF: the current row's receipt; every text comes
    // back; an empty list builds nothing; a null 房号 is a clear error and no preview.
    void chargeReceiptPdf()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        QTemporaryDir dir;
        auto q = charges(*t.connection);
        printChargeReceipt(t.ctx, nullptr, *q); // no rows: nothing
        QVERIFY(t.prompts.verify());

        addCollected(*t.connection);
        addImported(*t.connection);
        // Reopened so the query sees both new rows; the earlier one was opened on an empty table.
        q = charges(*t.connection);
        moveToHouse(*q, QStringLiteral("202"));
        const QString path = dir.filePath(QStringLiteral("charge.pdf"));
        // The preview is registered before the call, titled 收据 and saved to path, which checkPdf
        // then reads.
        t.prompts.expectPreview(QStringLiteral("收据"), path);
        printChargeReceipt(t.ctx, nullptr, *q);
        QVERIFY(t.prompts.verify());
        // The expected layout is rebuilt from the same current row, the 202 one, so every imported
        // value must appear in the PDF in drawing order.
        checkPdf(path, Receipts::chargeReceiptLayout(*q));
        // The title keeps its $ and underscore characters in the extracted text.
        QVERIFY(PdfText::extract(path).contains(QStringLiteral("$收__据$")));

        // 房号 emptied behind the list's back.
        t.execute(QStringLiteral("update 收费表 set 房号=null where 房号=") +
                  t.ctx.dialect().str(QStringLiteral("202")));
        q = charges(*t.connection);
        // Walks to the first row whose 房号 is now null; the check in the body fails if the walk
        // runs past the last row.
        for (q->first(); !q->isNull(QStringLiteral("房号")); q->next())
            QVERIFY(!q->eof());
        QVERIFY(q->isNull(QStringLiteral("房号")));
        t.prompts.expectMessage(QStringLiteral("当前收费记录没有房号,不能打印收据。"));
        // runGuarded routes the print call's error into t.prompts as the expected message; no
        // preview is registered for this call.
        runGuarded(t.prompts, nullptr, [&] { printChargeReceipt(t.ctx, nullptr, *q); });
        QVERIFY(t.prompts.verify());
    }

    void jiaoFeiPdf_data()
    {
        QTest::addColumn<ReceiptFields>("fields");
        QTest::newRow("after a lookup") << collectedFields();
        QTest::newRow("before a lookup") << freshFields();
    }
    void jiaoFeiPdf()
    {
        QFETCH(ReceiptFields, fields);
        TestContext t(Engine::SQLite);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("receipt.pdf"));
        t.prompts.expectPreview(QStringLiteral("收据"), path);
        // Taken before printing, because the print stamps the current time rather than Now.
        const QDateTime before = QDateTime::currentDateTime();
        printJiaoFeiReceipt(t.ctx, nullptr, fields);
        QVERIFY(t.prompts.verify());
        // The printed time is the time of printing; lay out again with the time that shows.
        const QString text = PdfText::extract(path);
        // "日期:" is three characters and a "yyyy-MM-dd hh:mm:ss" stamp is 19, so mid(at + 3, 19)
        // reads exactly the printed stamp.
        const qsizetype at = text.indexOf(QStringLiteral("日期:"));
        QVERIFY(at >= 0);
        const QDateTime printed =
            QDateTime::fromString(text.mid(at + 3, 19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY(printed.isValid());
        // The printed stamp has no milliseconds, so it can fall up to a second before the moment
        // taken above; one second of slack covers that.
        QVERIFY(printed >= before.addSecs(-1) && printed <= QDateTime::currentDateTime());
        // Laying out again with the parsed time makes the expected 日期 line match the PDF.
        checkPdf(path, Receipts::jiaoFeiReceiptLayout(fields, QStringLiteral("qq"), printed));
    }

    void chargeList_data() { TestDatabase::engineRows(); }
    // The list prints the current row alone: its cells, its amounts in the footer, 押金 empty.
    void chargeList()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        addCollected(*t.connection);
        addImported(*t.connection);
        auto q = charges(*t.connection);
        // The collected row is made current; only its values, not the imported row's, appear in
        // the list.
        moveToHouse(*q, QStringLiteral("101"));
        const QStringList printed{"Memo10=房号",
                                  "Memo11=承租人",
                                  "Memo12=有效期",
                                  "Memo13=电费",
                                  "Memo14=水费",
                                  "Memo15=其他费",
                                  "Memo17=押金",
                                  "Memo16=合计",
                                  "Memo18=状态",
                                  "Memo1=101",
                                  "Memo2=张三",
                                  "Memo3=2024-02-29",
                                  "Memo4=10.4",
                                  "Memo5=0",
                                  "Memo6=0",
                                  "Memo8=",
                                  "Memo7=22.9",
                                  "Memo9=已交费",
                                  "Memo19=电费:sum(10.4)",
                                  "Memo20=水费:sum(0)",
                                  "Memo21=其他费:sum(0)",
                                  "Memo23=押金:sum()",
                                  "Memo22=合计:sum(22.9)",
                                  "Memo25=1",
                                  "Memo24=2024-02-03  09:05:07"};
        // Header captions come first, then the current row's cells, then footer totals over that
        // row only; Memo24 prints Now with two blanks between date and time.
        QCOMPARE(texts(Receipts::chargeListLayout(*q, Now)), printed);

        // The other row current: a null zDate prints empty.
        moveToHouse(*q, QStringLiteral("202"));
        const Layout other = Receipts::chargeListLayout(*q, Now);
        QCOMPARE(other.pages[0].item("Memo1")->text, QStringLiteral("202"));
        // Memo3 prints zDate, which the imported row lacks, and Memo22 totals that row's 合计 alone.
        QCOMPARE(other.pages[0].item("Memo3")->text, QString());
        QCOMPARE(other.pages[0].item("Memo22")->text, QStringLiteral("合计:sum(1711.8934)"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.pdf"));
        t.prompts.expectPreview(QStringLiteral("收费列表"), path);
        printChargeList(t.ctx, nullptr, *q);
        QVERIFY(t.prompts.verify());
        QVERIFY(PdfText::extract(path).contains(QStringLiteral("合计:sum(1711.8934)")));
        // The date and time of printing differ from Now; the rest is the row's.
        Layout expected = other;
        // The last item is the print time, which differs from Now, so it is dropped before
        // matching; checkPdf still matches the rest in order.
        expected.pages[0].items.removeLast();
        checkPdf(path, expected);
    }

    // A query that lacks a column the list names is a clear error.
    void chargeListUnknownColumn()
    {
        TestContext t(Engine::SQLite);
        addCollected(*t.connection);
        Query q(*t.connection);
        // Only two columns are selected, so the list's reference to zDate cannot be evaluated.
        q.setSql(QStringLiteral("select 房号, 承租人 from 收费表"));
        q.open();
        t.prompts.expectMessage(QStringLiteral("报表中的表达式无法计算: [ADOQuery1.\"zDate\"]"));
        runGuarded(t.prompts, nullptr, [&] { printChargeList(t.ctx, nullptr, q); });
        QVERIFY(t.prompts.verify());
    }
};

// Generates main() running every slot of TestReceipt.
QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
