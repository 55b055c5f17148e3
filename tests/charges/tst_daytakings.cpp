/*
 * Tests the day's takings window over a day of charges and refunds built with Ledger. It opens
 * TDayTakingsFm and compares the grid, the summary label, the operator list, the printout and the
 * exported workbook with fixed figures. figures and printAndExport run once for each row that
 * engineDialectRows adds. pages builds a Rules::Takings value directly and checks only the paging
 * of the static layout. Each prompt a click raises is registered on the context before that click,
 * and prompts.verify checks afterwards that it came.
 */
#include "DayTakingsUt.h"
#include "Ledger.h"
#include "ListWindow.h"
#include "PdfText.h"
#include "Query.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

using namespace ListWindow;

namespace {

// An operator name holding both quote characters and a hash; figures filters on it, so the
// operator choice must reach the query intact.
const QString Odd = QStringLiteral("王\"五'#");

// Today and yesterday, two operators; an unpaid row that must not count.
void fill(TestContext &t)
{
    // Today's paid rows come to 房租 2 for 800.0002 and 水电费 2 for 0.3, with one refund of 300.25,
    // giving a net of 500.0502. The 未交 row of 1000 and the 李四 rows from yesterday must stay out of
    // today's figures. The four decimal places catch any rounding to cents.
    const QDate today = QDate::currentDate();
    const QString paid = QStringLiteral("已交费");
    Ledger::addCharge(*t.connection, QStringLiteral("房租"), QStringLiteral("500.0001"), paid,
                      today, "qq");
    Ledger::addCharge(*t.connection, QStringLiteral("房租"), QStringLiteral("300.0001"), paid,
                      today, Odd);
    Ledger::addCharge(*t.connection, QStringLiteral("水电费"), QStringLiteral("0.1"), paid, today,
                      "qq");
    Ledger::addCharge(*t.connection, QStringLiteral("水电费"), QStringLiteral("0.2"), paid, today,
                      "qq");
    Ledger::addCharge(*t.connection, QStringLiteral("房租"), QStringLiteral("1000"),
                      QStringLiteral("未交"), today, "qq");
    Ledger::addCharge(*t.connection, QStringLiteral("网费"), QStringLiteral("60"), paid,
                      today.addDays(-1), "李四");
    Ledger::addRefund(*t.connection, QStringLiteral("退押金"), QStringLiteral("300.25"), today,
                      "qq");
    Ledger::addRefund(*t.connection, QStringLiteral("退押金"), QStringLiteral("10"),
                      today.addDays(-1), "李四");
}

// Flattens the grid row by row. Cells are joined by spaces with blank runs folded, an absent item
// counts as an empty cell, and rows are joined by "; ".
QString table(TDayTakingsFm *w)
{
    QStringList rows;
    QTableWidget *grid = w->table();
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << PdfText::blanksFolded(cells.join(u' '));
    }
    return rows.join(QStringLiteral("; "));
}

QStringList choices(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The expected grid for today with every operator: 800.3002 charged minus 300.25 refunded is
// 500.0502.
const QString AllToday =
    QStringLiteral("收费 房租 2 800.0002; 收费 水电费 2 0.3; 收费 小计 4 800.3002; "
                   "退费 退押金 1 300.25; 退费 小计 1 300.25; "
                   "净收入 收费 - 退费 500.0502");

} // namespace

// The day's takings window over a hand-made day, on both engines and dialects.
class TestDayTakings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase() { keepExportsIn(m_home); }

    void figures_data() { engineDialectRows(); }
    // Today for everyone on opening; one operator; another day with its own operators.
    void figures()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        fill(t);
        Shown<TDayTakingsFm> w(new TDayTakingsFm(t.ctx));
        QCOMPARE(w.child<QDateEdit>("DateTimePicker1")->date(), QDate::currentDate());
        auto *who = w.child<QComboBox>("ComboBox1");
        QStringList expected{QStringLiteral("qq"), Odd};
        // The combo box lists operators after 全部 in sorted order, so the expected names are sorted
        // to match.
        expected.sort();
        QCOMPARE(choices(who), QStringList{QStringLiteral("全部")} + expected);
        QCOMPARE(table(w.get()), AllToday);
        QCOMPARE(w.child<QLabel>("Label1")->text(),
                 QStringLiteral("收费 4 笔 800.3002 元,退费 1 笔 300.25 元,净收入 500.0502 元"));

        who->setCurrentIndex(who->findText(Odd));
        // Button1 refreshes for the chosen operator. Only the 300.0001 charge is hers and she has
        // no refunds, so the refund subtotal shows 0 0.
        w.click("Button1");
        QCOMPARE(table(w.get()), QStringLiteral("收费 房租 1 300.0001; 收费 小计 1 300.0001; "
                                                "退费 小计 0 0; 净收入 收费 - 退费 300.0001"));

        // Yesterday offers yesterday's operators; the choice made no longer is one of them.
        w.child<QDateEdit>("DateTimePicker1")->setDate(QDate::currentDate().addDays(-1));
        // A new date puts the operator choice back on 全部 and refreshes the grid without Button1.
        // Yesterday nets 60 minus 10, which is 50.
        QCOMPARE(who->currentIndex(), 0);
        QVERIFY(choices(who).contains(QStringLiteral("李四")));
        QVERIFY(!choices(who).contains(Odd));
        QCOMPARE(table(w.get()), QStringLiteral("收费 网费 1 60; 收费 小计 1 60; 退费 退押金 1 10; "
                                                "退费 小计 1 10; 净收入 收费 - 退费 50"));
        QVERIFY(t.prompts.verify());
    }

    void printAndExport_data() { engineDialectRows(); }
    // The printout and the workbook carry the figures shown.
    void printAndExport()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        fill(t);
        Shown<TDayTakingsFm> w(new TDayTakingsFm(t.ctx));
        const QString day = QDate::currentDate().toString(Qt::ISODate);

        const QString pdf = t.dir.filePath("takings.pdf");
        // The preview is expected under the title 日结 plus today's ISO date and is written to the
        // given path, which the PDF checks below then read.
        t.prompts.expectPreview(QStringLiteral("日结 ") + day, pdf);
        w.click("Button2");
        QVERIFY(t.prompts.verify());
        QVERIFY(PdfText::pageSize(pdf).contains(QStringLiteral("(A4)")));
        const QString text = PdfText::blanksFolded(PdfText::extract(pdf));
        QVERIFY2(!text.isEmpty(), "pdftotext gave nothing");
        for (const char *figure : {"日期: ", "登记人: 全部", "房租 2 800.0002", "水电费 2 0.3",
                                   "小计 4 800.3002", "退押金 1 300.25", "500.0502"})
            QVERIFY2(text.contains(QString::fromUtf8(figure)), qPrintable(text));
        QVERIFY(text.contains(day));
        // The unpaid 1000 must not appear anywhere in the printout.
        QVERIFY(!text.contains(u"1000"));

        t.prompts.expectOpenDocument(true);
        w.click("Button3");
        QVERIFY(t.prompts.verify());
        // The workbook repeats the grid with a heading row. The net row leaves its count column
        // empty.
        QCOMPARE(sheetRows(t.prompts.lastOpenedDocument()),
                 QStringList({"类别|项目|笔数|金额", "收费|房租|2|800.0002", "收费|水电费|2|0.3",
                              "收费|小计|4|800.3002", "退费|退押金|1|300.25", "退费|小计|1|300.25",
                              "净收入|收费 - 退费||500.0502"}));
    }

    // More items than a page holds go on to further pages, each with the headings; every row
    // prints once.
    void pages()
    {
        // Fifty charges with amounts of 0 to 49 units and one refund whose item text looks like a
        // field expression.
        Rules::Takings t;
        for (int i = 0; i < 50; ++i)
            t.charges.append(
                {QStringLiteral("项目%1").arg(i, 2, 10, QLatin1Char('0')), 1, Money::fromUnits(i)});
        t.refunds.append({QStringLiteral("[DATE]"), 1, Money::fromInt(1)});
        const Report::Layout layout =
            TDayTakingsFm::layout(QDate(2026, 3, 5), QStringLiteral("全部"), t, QDateTime());
        QCOMPARE(layout.pages.size(), 2);
        QStringList items;
        for (const Report::Page &page : layout.pages) {
            QCOMPARE(page.item(QStringLiteral("Head1"))->text, QStringLiteral("项目"));
            const double foot = page.item(QStringLiteral("Foot"))->rect.top();
            for (const Report::Item &item : page.items) {
                if (item.view.startsWith(u"Cell") && item.view.endsWith(u"_1"))
                    items << item.text;
                // Every item except the footer itself must end at or above the top of the footer
                // on its page.
                if (item.view != u"Foot")
                    QVERIFY2(item.rect.bottom() <= foot, qPrintable(item.view));
            }
        }
        // Column _1 of the cells holds 50 charge items, 1 refund item, 2 subtotal rows and 1 net
        // row, which makes 54. Across both pages each row must print exactly once.
        QCOMPARE(items.size(), 50 + 1 + 2 + 1);
        QCOMPARE(items.first(), QStringLiteral("项目00"));
        QVERIFY(items.contains(QStringLiteral("[DATE]"))); // an item is no expression
        QVERIFY(layout.pages[1].item(QStringLiteral("Foot"))->text.contains(u"第 2 页 / 共 2 页"));
    }
};

QTEST_MAIN(TestDayTakings)
#include "tst_daytakings.moc"
