/*
 * Drives the import window TInExcelRdFm through its buttons on each test database engine, using
 * spreadsheets built on the fly. writeXlsx lays out rows of Cell values with libxlsxwriter, and
 * one test uses python xlwt for the older format. charge builds a data row to go under the
 * 17-column header, and import scripts the file choice, the password and the completion message
 * before pressing the import button. Button1 must accept a file before Button2, the import, is
 * enabled. Each test then compares the memo lines, the labels and the rows stored in 收费表.
 */
#include "../sheets/SheetFixtures.h"
#include "InExcelRdUt.h"
#include "ListWindow.h"
#include "ShouFeiRsUt.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <xlsxwriter.h>

using namespace ListWindow;

namespace {

// A cell as an office user types it: text, a number, or a formula with the result it shows.
struct Cell
{
    // For Formula, text holds the formula and number the result cached with it; for Text, an empty
    // string writes no cell at all.
    QString text;
    double number = 0;
    enum
    {
        Text,
        Number,
        Formula
    } kind = Text;
};
Cell num(double v)
{
    return {QString(), v, Cell::Number};
}
Cell formula(const QString &f, double result)
{
    return {f, result, Cell::Formula};
}
using Row = QList<Cell>;

// Rows from sheet row `firstRow` on, written by libxlsxwriter.
QString writeXlsx(const QString &path, const QList<Row> &rows, int firstRow = 1)
{
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const Cell &cell = rows[r][c];
            // firstRow is 1-based while libxlsxwriter rows are 0-based, so firstRow 2 puts the
            // first row at index 1.
            const lxw_row_t row = lxw_row_t(firstRow - 1 + r);
            if (cell.kind == Cell::Number)
                worksheet_write_number(ws, row, lxw_col_t(c), cell.number, nullptr);
            else if (cell.kind == Cell::Formula)
                worksheet_write_formula_num(ws, row, lxw_col_t(c), cell.text.toUtf8().constData(),
                                            nullptr, cell.number);
            else if (!cell.text.isEmpty())
                worksheet_write_string(ws, row, lxw_col_t(c), cell.text.toUtf8().constData(),
                                       nullptr);
        }
    }
    // Closing the workbook is what writes the file to disk.
    workbook_close(wb);
    return path;
}

Row header()
{
    Row h;
    // Seventeen column titles; the window is expected to report 17 columns.
    for (const char *n :
         {"房号", "承租人", "电费", "水费", "房租", "其他费", "供暖费", "卫生费", "停车费", "合计",
          "项目", "上次电数", "本次电数", "上次水数", "本次水数", "负责人", "第十七"})
        h << Cell{QString::fromUtf8(n)};
    return h;
}

// A data row: house, tenant, total (as a cell), item; the other amounts fixed.
Row charge(const QString &houseNo, const QString &tenant, const Cell &total,
           const QString &item = QString())
{
    // Columns follow header(): 电费 10, 水费 20, 房租 500, 供暖费 5, the total in column 9 (合计) and the
    // item in column 10; empty Cells leave their columns blank.
    return Row{{houseNo},
               {tenant},
               num(10),
               num(20),
               num(500),
               {},
               num(5),
               {},
               {},
               total,
               {item},
               num(100),
               num(120),
               {},
               {},
               {QStringLiteral("王")},
               {QStringLiteral("x")}};
}

TInExcelRdFm *open(TestContext &t)
{
    // The window is registered in the context's window list and shown; each test deletes it
    // itself.
    auto *w = new TInExcelRdFm(t.ctx);
    t.ctx.windows.add(w);
    w->show();
    return w;
}

// Chooses the file and imports it with the password; the memo's lines.
QStringList import(TestContext &t, TInExcelRdFm *w, const QString &path)
{
    t.prompts.expectOpenFile(path);
    click(w, "Button1");
    // If choosing the file did not enable the import, nothing more is scripted and an empty list
    // is returned, so the caller's memo comparison fails.
    if (!enabled(w, "Button2"))
        return {};
    // Expectations are queued in the order the window asks for them: the password, then the
    // completion message.
    t.prompts.expectPassword(QStringLiteral("mevo"));
    t.prompts.expectMessage(QStringLiteral("完成!"));
    click(w, "Button2");
    // The memo holds one line for each failed row, then the two counters.
    return child<QPlainTextEdit>(w, "Memo1")->toPlainText().split(u'\n');
}

} // namespace

Q_DECLARE_METATYPE(QList<Row>)

class TestInExcelRd : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<QStringList>("stored"); // 房号|承租人|合计|项目|供暖费|负责人
        QTest::addColumn<QStringList>("memo");
        // Quotes, a comment sign and SQL text in the tenant must appear verbatim in the stored
        // rows.
        const QString tricky = QStringLiteral("O'Bri\"en#');delete from 收费表;--");
        // Every case runs on each engine, once with dbKind a and once with s.
        for (Engine e : TestDatabase::engines()) {
            for (const char *k : {"a", "s"}) {
                const QString n = TestDatabase::engineName(e) + u' ' + QLatin1String(k);
                auto row = [&](const char *name) -> QTestData & {
                    return QTest::newRow(qPrintable(n + u' ' + QLatin1String(name)))
                           << e << QString::fromLatin1(k);
                };
                row("header only") << QList<Row>{header()} << 1 << QStringList()
                                   << QStringList{"成功导入了0行", "导入失败了0行"};
                // The import stops at 103, whose total is empty, so 104 is never read; 102 has no
                // tenant and takes the one inserted for it in 出租表, and an empty item becomes 房租.
                row("stop at empty total")
                    << QList<Row>{header(), charge("101", "甲", num(520)),
                                  charge("102", "", num(0.30000000000000004), "水费"),
                                  charge("103", "丙", Cell{}), charge("104", "丁", num(1))}
                    << 1 << QStringList{"101|甲|520|房租|5|王", "102|张三|0.3|水费|5|王"}
                    << QStringList{"成功导入了2行", "导入失败了0行"};
                // Bare text in the numeric 供暖费 column makes that row fail; a memo line gives sheet
                // row, house and item, as in 3 106 房租.
                Row tooBig = charge("106", "戊", num(1));
                tooBig[6] = {QStringLiteral("5);delete from 收费表;--")};
                // A total of 1e-05 is stored as 0, and 2.5e3 in 卫生费 still imports.
                Row exponent = charge("107", tricky, num(1e-05));
                exponent[7] = num(2.5e3);
                // The text total 五百 on sheet row 7 fails as well; the import carries on past
                // failures, leaving four stored rows and two failed ones.
                row("word, quotes, bare text")
                    << QList<Row>{header(),
                                  charge("105", tricky, num(1)),
                                  tooBig,
                                  exponent,
                                  charge("108", "己", num(2)),
                                  charge("109", "庚", num(3)),
                                  charge("101", "甲", {QStringLiteral("五百")}, "房租")}
                    << 1
                    << QStringList{"105|" + tricky + "|1|房租|5|王",
                                   "107|" + tricky + "|0|房租|5|王", "108|己|2|房租|5|王",
                                   "109|庚|3|房租|5|王"}
                    << QStringList{"3 106 房租", "7 101 房租", "成功导入了4行", "导入失败了2行"};
                // The only row sits on sheet row 2 with no header above it; its total is a formula
                // whose cached result, 30, is stored.
                row("below row 1 and a formula")
                    << QList<Row>{charge("110", "辛", formula("=C2+D2", 30))} << 2
                    << QStringList{"110|辛|30|房租|5|王"}
                    << QStringList{"成功导入了1行", "导入失败了0行"};
            }
        }
    }
    // Rows stored as unpaid charges, the memo, and the window after the import.
    void rows()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QList<Row>, rows);
        QFETCH(int, firstRow);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, memo);
        TestContext t(engine, dbKind);
        const Dialect &d = t.ctx.dialect();
        // Gives house 102 a tenant so that an empty tenant cell can be filled from it.
        t.execute(QStringLiteral("insert into 出租表(房号,承租人) values(%1,%2)")
                      .arg(d.str(u"102"), d.str(u"张三")));
        const QString path = writeXlsx(t.dir.filePath("charges.xlsx"), rows, firstRow);
        TInExcelRdFm *w = open(t);
        QCOMPARE(w->windowTitle(), QStringLiteral("导入"));
        // ListBox2 already lists 16 entries before any file is chosen.
        QCOMPARE(child<QListWidget>(w, "ListBox2")->count(), 16);
        QVERIFY(!enabled(w, "Button2"));
        const QStringList lines = import(t, w, path);
        QVERIFY(t.prompts.verify());
        // Label3 counts the data rows below the header as firstRow plus rows minus 2, for example
        // 1 + 7 - 2 = 5 in the seven-row case.
        QCOMPARE(child<QLabel>(w, "Label3")->text(),
                 QString::number(firstRow + rows.size() - 2) + QStringLiteral("条数据(行数)"));
        QCOMPARE(child<QLabel>(w, "Label4")->text(), QStringLiteral("17个项目(列数)"));
        QCOMPARE(lines, memo);
        // The import button is disabled again once an import has finished.
        QVERIFY(!enabled(w, "Button2"));
        // The expected rows are sorted before comparing them with the stored rows.
        QCOMPARE(ListWindow::stored(t, "select * from 收费表",
                                    {"房号", "承租人", "合计", "项目", "供暖费", "负责人"}),
                 sorted(stored));
        if (!stored.isEmpty())
            QCOMPARE(ListWindow::stored(t, "select * from 收费表", {"状态", "备注"}).first(),
                     QStringLiteral("未交|qqexcel导入的"));
        delete w;
    }

    void refusals_data() { TestDatabase::engineRows(); }
    // A wrong password, an unreadable file, a cancelled dialog: nothing imported; 退出 reloads
    // an open charge records list.
    void refusals()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        const QString path =
            writeXlsx(t.dir.filePath("c.xlsx"), {header(), charge("101", "甲", num(520))});
        auto *records = new TShouFeiRsFm(t.ctx);
        t.ctx.windows.add(records);
        records->show();
        // The records list starts empty, so the final count of 1 shows it was reloaded.
        QCOMPARE(records->query()->rowCount(), 0);
        TInExcelRdFm *w = open(t);
        // An empty path from the file dialog counts as cancelled, and the import stays disabled.
        t.prompts.expectOpenFile(QString());
        click(w, "Button1");
        QVERIFY(!enabled(w, "Button2"));
        t.prompts.expectOpenFile(path);
        click(w, "Button1");
        QCOMPARE(child<QListWidget>(w, "ListBox1")->item(0)->text(), QStringLiteral("房号"));
        // The password is case-sensitive: the upper-case form is refused and Button2 stays enabled
        // for another try.
        t.prompts.expectPassword(QStringLiteral("MEVO"));
        t.prompts.expectMessage(QStringLiteral("密码错误!"));
        click(w, "Button2");
        QVERIFY(enabled(w, "Button2"));
        // Cutting the file to 100 bytes after it was chosen makes reading fail; the message must
        // name the file and nothing is stored.
        QFile::resize(path, 100); // damaged since it was chosen
        t.prompts.expectPassword(QStringLiteral("mevo"));
        t.prompts.expectMessage();
        click(w, "Button2");
        QVERIFY(t.prompts.verify());
        QVERIFY(t.prompts.messages().last().contains(u"c.xlsx"));
        QCOMPARE(t.rowCount("select * from 收费表"), 0);
        // Rewriting the file lets the same chosen path import one row.
        writeXlsx(path, {header(), charge("101", "甲", num(520))});
        t.prompts.expectPassword(QStringLiteral("mevo"));
        t.prompts.expectMessage(QStringLiteral("完成!"));
        click(w, "Button2");
        // Button3 clears the memo; Button4 (退出) then makes the open records list show the new row.
        click(w, "Button3");
        QCOMPARE(child<QPlainTextEdit>(w, "Memo1")->toPlainText(), QString());
        click(w, "Button4");
        QVERIFY(t.prompts.verify());
        QCOMPARE(records->query()->rowCount(), 1);
        delete records;
    }

    void xls_data() { TestDatabase::engineRows(); }
    // The older format, written by python3-xlwt.
    void xls()
    {
        QFETCH(Engine, engine);
        // The test needs the xlwt module, which the macro requires before the script runs.
        REQUIRE_PYTHON_MODULE("xlwt", "python3-xlwt");
        TestContext t(engine);
        const QString path = t.dir.filePath("c.xls");
        // The total for 102 is text, so it fails as sheet row 3 while 101 imports; this sheet has
        // only the first 10 header columns.
        const auto r = Fixtures::python(QStringLiteral(R"(
import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8'); ws = wb.add_sheet('s')
for c, h in enumerate(['房号','承租人','电费','水费','房租','其他费','供暖费','卫生费','停车费','合计']):
    ws.write(0, c, h)
for r, v in enumerate([('101', 520), ('102', 'x')]):
    ws.write(r + 1, 0, v[0]); ws.write(r + 1, 6, 5); ws.write(r + 1, 9, v[1])
wb.save(sys.argv[1])
)"),
                                        {path});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        TInExcelRdFm *w = open(t);
        QCOMPARE(import(t, w, path), (QStringList{"3 102 房租", "成功导入了1行", "导入失败了1行"}));
        QVERIFY(t.prompts.verify());
        // Only the one good row is stored, with its total and 供暖费.
        QCOMPARE(ListWindow::stored(t, "select * from 收费表", {"房号", "合计", "供暖费"}),
                 QStringList{"101|520|5"});
        delete w;
    }
};

QTEST_MAIN(TestInExcelRd)
#include "tst_inexcelrd.moc"
