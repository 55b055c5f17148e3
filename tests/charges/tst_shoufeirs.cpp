/*
 * Drives the charge-records window TShouFeiRsFm on each database engine and, for searching and
 * collecting, on each dialect too. Rows are inserted with literal SQL quoted by the context's
 * dialect, and open() shows the window. The test clicks buttons by object name while t.prompts
 * holds the questions, messages, previews and documents each click must raise, checked by verify
 * afterwards. listed() and stored() then compare what the window's query shows with what the
 * tables hold, and each test deletes its window at the end.
 */
#include "DataGrid.h"
#include "ExportedSheet.h"
#include "ListWindow.h"
#include "Query.h"
#include "SheetData.h"
#include "ShouFeiRsUt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace ListWindow;

namespace {

// 合计 is always 520.5, 本次电数 120 and 上次水数 3; rent goes in unquoted, an empty paid date inserts a
// null 交费日期, and 证件号 becomes ID followed by the house number, which exportAll reads back.
void addCharge(TestContext &t, const QString &houseNo, const QString &state, const QString &paid,
               const QString &rent = QStringLiteral("500"))
{
    const Dialect &d = t.ctx.dialect();
    t.execute(QStringLiteral("insert into 收费表(房号,承租人,项目,房租,本次电数,合计,状态,交费日期,"
                             "证件号,上次水数) values(%1,%2,%3,%4,120,%5,%6,%7,%8,3)")
                  .arg(d.str(houseNo), d.str(u"张三"), d.str(u"房租"), rent, d.str(u"520.5"),
                       d.str(state), paid.isEmpty() ? QStringLiteral("null") : d.str(paid),
                       d.str(QStringLiteral("ID") + houseNo)));
}

void addTenancy(TestContext &t, const QString &houseNo)
{
    const Dialect &d = t.ctx.dialect();
    // The tenancy starts with 电数 7 and a zDate that collecting moves on; collectAndDelete checks
    // both afterwards.
    t.execute(QStringLiteral("insert into 出租表(房号,承租人,电数,zDate) values(%1,%2,7,%3)")
                  .arg(d.str(houseNo), d.str(u"张三"), d.str(u"2024-03-31")));
}

TShouFeiRsFm *open(TestContext &t)
{
    // The window is registered with ctx.windows before it is shown; each test deletes it at the
    // end.
    auto *w = new TShouFeiRsFm(t.ctx);
    t.ctx.windows.add(w);
    w->show();
    return w;
}

QStringList listed(TShouFeiRsFm *w)
{
    QStringList out;
    Query *q = w->query();
    // Reads 房号 in the query's row order, so results follow the window's sort unless the caller
    // sorts them.
    for (int r = 0; r < q->rowCount(); ++r)
        out << Query::displayText(q->value(r, q->columnIndex(u"房号")));
    return out;
}

} // namespace

class TestShouFeiRs : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points the standard locations at test directories, so the exported workbook lands
    // outside the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void search_data() { engineDialectRows(); }
    // The controls as shown, the statement as composed (two blanks after where, the date
    // delimiter of the dialect), the rows it lists, a blank value, a column 收费表 lacks.
    void search()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        addCharge(t, "101", "已交费", "2024-01-05");
        addCharge(t, "101", "已交费", "2024-01-31");
        addCharge(t, "101", "已交费", "2024-02-01");
        addCharge(t, "102", "已交费", "2024-01-10");
        addCharge(t, "101", "未交", "");
        TShouFeiRsFm *w = open(t);
        QCOMPARE(w->windowTitle(), QStringLiteral("收费记录管理"));
        // All five inserted rows are listed at first, the unpaid one included.
        QCOMPARE(w->query()->rowCount(), 5);
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("房号"));
        QCOMPARE(child<QComboBox>(w, "ComboBox2")->currentText(), QStringLiteral("已交费"));
        QVERIFY(!child<QCheckBox>(w, "CheckBox1")->isChecked());
        QVERIFY(!enabled(w, "DateTimePicker1"));
        // The range defaults to the last 30 days and stays disabled until CheckBox1 is checked.
        QCOMPARE(child<QDateEdit>(w, "DateTimePicker1")->date(), QDate::currentDate().addDays(-30));
        QCOMPARE(child<QDateEdit>(w, "DateTimePicker2")->date(), QDate::currentDate());
        // Columns: every one of the list, the hidden ones hidden, the footer.
        const QList<GridColumn> columns = w->grid()->columns();
        QCOMPARE(columns.size(), 26);
        QStringList hidden;
        for (const GridColumn &c : columns) {
            if (!c.visible)
                hidden << c.field;
        }
        QCOMPARE(hidden, (QStringList{"证件号", "网费", "上次水数", "本次水数"}));
        QCOMPARE(w->grid()->footerText(0), QStringLiteral("5"));
        // Footer 0 counts the rows and footer 9 sums 合计: 5 × 520.5 = 2602.5.
        QCOMPARE(w->grid()->footerText(9), QStringLiteral("2602.5"));

        child<QCheckBox>(w, "CheckBox1")->setChecked(true);
        QVERIFY(enabled(w, "DateTimePicker1"));
        child<QDateEdit>(w, "DateTimePicker1")->setDate(QDate(2024, 1, 1));
        child<QDateEdit>(w, "DateTimePicker2")->setDate(QDate(2024, 1, 31));
        // The typed " 101 " appears trimmed in the statement below.
        typeIn(box(w, "Edit1"), " 101 ");
        // Dialect a quotes strings with double quotes and dates with #; every other dialect uses
        // single quotes for both.
        const QString q = dbKind == u"a" ? "\"" : "'";
        const QString d = dbKind == u"a" ? "#" : "'";
        QCOMPARE(
            w->searchStatement(),
            QStringLiteral("select * from 收费表 where  状态={q}已交费{q} and 房号 = {q}101{q} "
                           "and 交费日期>={d}2024-01-01{d} and 交费日期<={d}2024-01-31{d} "
                           "order by 交费日期 desc")
                .replace("{q}", q)
                .replace("{d}", d));
        QTest::keyClick(box(w, "Edit1"), Qt::Key_Return);
        // Of the paid rows only the two of house 101 inside the range remain; the 101 row paid
        // after the range, the 102 row and the unpaid row drop out.
        QCOMPARE(listed(w), (QStringList{"101", "101"}));
        QCOMPARE(w->query()->value(u"交费日期").toDate(), QDate(2024, 1, 31)); // newest first

        retype(box(w, "Edit1"), "   ");
        child<QCheckBox>(w, "CheckBox1")->setChecked(false);
        QCOMPARE(
            w->searchStatement(),
            QStringLiteral("select * from 收费表 where  状态=%1已交费%1 order by 交费日期 desc")
                .arg(q));
        click(w, "Button1");
        // A blank value and an unchecked box drop both conditions, leaving the four paid rows.
        QCOMPARE(w->query()->rowCount(), 4);

        auto *column = child<QComboBox>(w, "ComboBox1");
        // A column name 收费表 lacks makes the search fail with a message naming the table, and the
        // list keeps its four rows.
        column->setCurrentText(QStringLiteral("房号;drop table 收费表"));
        retype(box(w, "Edit1"), "101");
        t.prompts.expectMessage();
        click(w, "Button1");
        QVERIFY(t.prompts.verify());
        QVERIFY(t.prompts.messages().last().contains(u"收费表"));
        QCOMPARE(w->query()->rowCount(), 4);
        delete w;
    }

    void exportAll_data() { TestDatabase::engineRows(); }
    // The workbook holds every column of 收费表, also those the list hides.
    void exportAll()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        addCharge(t, "101", "已交费", "2024-01-05");
        TShouFeiRsFm *w = open(t);
        t.prompts.expectOpenDocument(true);
        click(w, "Button5");
        QVERIFY(t.prompts.verify());
        const QString path = t.prompts.lastOpenedDocument();
        const ExportedSheet sheet(path);
        // Removed once loaded into sheet, so no exported file stays behind.
        QFile::remove(path);
        QCOMPARE(sheet.header().size(), Schema::table(u"收费表")->columns.size());
        for (const char *hiddenField : {"证件号", "上次水数", "本次水数", "负责人", "停车费"})
            QVERIFY2(sheet.header().contains(QString::fromUtf8(hiddenField)), hiddenField);
        // Row 1 is the first data row: 证件号 ID101 and 上次水数 3 come from addCharge.
        QCOMPARE(sheet.text(1, "证件号"), QStringLiteral("ID101"));
        QCOMPARE(sheet.text(1, "上次水数"), QStringLiteral("3"));
        delete w;
    }

    void collectAndDelete_data() { engineDialectRows(); }
    // Collect asks with the amount and house, marks the row paid in the list and moves the
    // tenancy; a paid row is neither collected nor deleted; an unpaid one is deleted after a
    // confirmation naming it; 导入Excel needs the right.
    void collectAndDelete()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        addTenancy(t, "101");
        addCharge(t, "101", "未交", "");
        addCharge(t, "102", "未交", "");
        addCharge(t, "103", "已交费", "2024-01-05");
        TShouFeiRsFm *w = open(t);

        QVERIFY(pickText(w->grid(), "房号", "101"));
        // The question quotes the row's 合计 520.5 and 房号; answering yes marks it paid under
        // operator qq and updates the tenancy.
        t.prompts.expectQuestion(QStringLiteral("请确认收费金额 \" 520.5 , 房号: 101"), true);
        t.prompts.expectMessage(QStringLiteral("完成!"));
        click(w, "Button7");
        QVERIFY(t.prompts.verify());
        QCOMPARE(w->query()->text(u"房号"), QStringLiteral("101"));
        QCOMPARE(w->query()->text(u"状态"), QStringLiteral("已交费"));
        QCOMPARE(w->query()->text(u"登记人"), QStringLiteral("qq"));
        // The tenancy's zDate moves a month on and its 电数 takes the charge's 本次电数, 120.
        QCOMPARE(stored(t, "select * from 出租表", {"zDate", "电数"}),
                 QStringList{"2024-04-30|120"});

        t.prompts.expectMessage(QStringLiteral("已交费的不能再收,只能收未交的!"));
        click(w, "Button7");
        t.prompts.expectMessage(QStringLiteral("已经交费的记录不能删除,"));
        // Both refusals are registered before one verify, which then checks the two clicks
        // together.
        click(w, "Button4");
        QVERIFY(t.prompts.verify());

        QCoreApplication::processEvents(); // the list follows the collected row
        QVERIFY(pickText(w->grid(), "房号", "102"));
        t.prompts.expectQuestion(
            QStringLiteral("确定要删除这条未交的收费记录吗? 房号: 102  项目: 房租  合计: 520.5"),
            false);
        // Answering no leaves all three rows listed.
        click(w, "Button4");
        QCOMPARE(w->query()->rowCount(), 3);
        t.prompts.expectQuestion(
            QStringLiteral("确定要删除这条未交的收费记录吗? 房号: 102  项目: 房租  合计: 520.5"),
            true);
        t.prompts.expectMessage(QStringLiteral("删除完毕!"));
        click(w, "Button4");
        QVERIFY(t.prompts.verify());
        QCOMPARE(sorted(listed(w)), (QStringList{"101", "103"}));
        QCOMPARE(stored(t, "select * from 收费表", {"房号"}), (QStringList{"101", "103"}));
        // 日志 holds a single row after the collection and both deletion attempts.
        QCOMPARE(t.rowCount("select * from 日志"), 1);

        // With rightExcel off, Button8 answers with a refusal message.
        t.session.rightExcel = false;
        t.prompts.expectMessage(QStringLiteral("没有权限@!"));
        click(w, "Button8");
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void receipt_data() { TestDatabase::engineRows(); }
    // 打印收据 previews the current row's receipt; 打印 the list.
    void receipt()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        addCharge(t, "101", "已交费", "2024-01-05");
        TShouFeiRsFm *w = open(t);
        // Each click must raise one preview; titles and files are not checked here.
        t.prompts.expectPreview();
        click(w, "Button2");
        t.prompts.expectPreview();
        click(w, "Button3");
        QVERIFY(t.prompts.verify());
        delete w;
    }
};

QTEST_MAIN(TestShouFeiRs)
#include "tst_shoufeirs.moc"
