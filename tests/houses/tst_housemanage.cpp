/*
 * Drives the house register window through a fresh TestContext per test. Each test seeds houses
 * with fill, opens the window with open, and clicks buttons by objectName. It then checks the
 * listed house numbers, the grid footers, the prompts and the stored rows. Expectations go into
 * t.prompts before a click, and verify confirms that each one was met. initTestCase points exports
 * at a temporary directory once, so the excel tests can check that the opened file lies inside it.
 */
#include "DataGrid.h"
#include "ExportedSheet.h"
#include "HouseEditUt.h"
#include "HouseManageUt.h"
#include "ListWindow.h"

#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace ListWindow;

class TestHouseManage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // Registers the window in the context's window list before showing it. The test then deletes
    // it, or closes it with 退出 as views does.
    static THouseManageFm *open(TestContext &t)
    {
        auto *w = new THouseManageFm(t.ctx);
        t.ctx.windows.add(w);
        w->show();
        return w;
    }
    static void click(QWidget *w, const char *name) { child<QAbstractButton>(w, name)->click(); }
    // Reads 房号 from every row of the window's query rather than from the grid's listed rows. The
    // result is sorted, so comparisons do not depend on the statement's order.
    static QStringList listed(THouseManageFm *w)
    {
        QStringList out;
        Query *q = w->query();
        for (int row = 0; row < q->rowCount(); ++row)
            out << Query::displayText(q->value(row, q->columnIndex(u"房号")));
        out.sort();
        return out;
    }
    // Four houses: to let, let, a null state and another to let.
    static void fill(TestContext &t)
    {
        // Rents sum to 500+900.5+1300+0 = 2700.5. The fourth arguments sum to 100 and the fifth to
        // 10, which views checks against footers 1, 3 and 4.
        t.addHouse("101", "待租", "500", 10, 1);
        t.addHouse("102", "张三", "900.5", 20, 2);
        t.addHouse("103", QVariant(), "1300", 30, 3);
        t.addHouse("104", "待租", "0", 40, 4);
    }

private slots:
    // Exports land under m_home; excel asserts that the opened path starts with it.
    void initTestCase() { ListWindow::keepExportsIn(m_home); }

    void layout()
    {
        TestContext t(Engine::SQLite);
        THouseManageFm *w = open(t);
        QCOMPARE(w->windowTitle(), QStringLiteral("房屋信息管理"));
        // No statement is chosen when the window opens.
        for (const char *r : {"RadioButton1", "RadioButton2", "RadioButton3"})
            QVERIFY(!child<QRadioButton>(w, r)->isChecked());
        const QStringList captions{"添加", "修改", "删除", "Excel", "显示全部", "退出"};
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(
                child<QPushButton>(w, qPrintable(QStringLiteral("Button%1").arg(i + 1)))->text(),
                captions[i]);
        const QList<GridColumn> cols = w->grid()->columns();
        const QStringList fields{"房号", "房租",     "房屋类型", "电数", "水数", "楼层",
                                 "朝向", "配套设施", "面积",     "备注", "状态"};
        const QList<int> widths{61, 50, 82, 55, 55, 60, 60, 108, 60, 81, 58};
        QCOMPARE(cols.size(), fields.size());
        for (int i = 0; i < cols.size(); ++i) {
            QCOMPARE(cols[i].field, fields[i]);
            QCOMPARE(cols[i].width, widths[i]);
            // The sum footers sit over 房租, 电数 and 水数; 房号 carries the count.
            const bool sum = i == 1 || i == 3 || i == 4;
            QCOMPARE(cols[i].footer, i == 0 ? GridColumn::Footer::Count
                                     : sum  ? GridColumn::Footer::Sum
                                            : GridColumn::Footer::None);
        }
        QVERIFY(!w->grid()->isDeleteEnabled());
        QCOMPARE(child<QWidget>(w, "Panel1")->height(), 89);
        delete w;
    }

    // One data row per engine and dialect, so each statement is tried under both quoting styles.
    void views_data() { engineDialectRows(); }
    // The four statements, the footer over each, and a null state only under all.
    void views()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        fill(t);
        THouseManageFm *w = open(t);
        const QStringList all{"101", "102", "103", "104"};
        QCOMPARE(listed(w), all);
        QCOMPARE(w->grid()->footerText(0), QStringLiteral("4"));
        QCOMPARE(w->grid()->footerText(1), QStringLiteral("2700.5"));
        QCOMPARE(w->grid()->footerText(3), QStringLiteral("100"));
        QCOMPARE(w->grid()->footerText(4), QStringLiteral("10"));
        // To let keeps 101 and 104: rent 500+0 = 500 and power 10+40 = 50.
        click(w, "RadioButton2");
        QCOMPARE(listed(w), (QStringList{"101", "104"}));
        QCOMPARE(w->grid()->footerText(0), QStringLiteral("2"));
        QCOMPARE(w->grid()->footerText(1), QStringLiteral("500"));
        QCOMPARE(w->grid()->footerText(3), QStringLiteral("50"));
        // Only 102 carries a tenant's name. 103, with its null state, falls under neither filter,
        // and its water 2 is the footer.
        click(w, "RadioButton3");
        QCOMPARE(listed(w), QStringList{"102"});
        QCOMPARE(w->grid()->footerText(4), QStringLiteral("2"));
        // A reload keeps the statement in force.
        t.execute(QStringLiteral("update 房屋表 set 状态=") + t.ctx.dialect().str(u"李'\"四") +
                  QStringLiteral(" where 房号=") + t.ctx.dialect().str(u"101"));
        w->reopen();
        QCOMPARE(listed(w), (QStringList{"101", "102"}));
        click(w, "RadioButton1");
        QCOMPARE(listed(w), all);
        click(w, "RadioButton2");
        // 显示全部 lists all four houses even while to let is checked.
        click(w, "Button5");
        QCOMPARE(listed(w), all);
        QVERIFY(t.prompts.verify());
        // The guard turns null once 退出 has closed and deleted the window. QTRY_VERIFY waits for
        // that deletion.
        QPointer<THouseManageFm> guard(w);
        click(w, "Button6");
        QTRY_VERIFY(!guard);
    }

    // 显示全部 lists every house again, also those the heading filters had hidden.
    void showAllClearsFilters()
    {
        TestContext t(Engine::SQLite);
        fill(t);
        THouseManageFm *w = open(t);
        click(w, "RadioButton2");
        // A heading filter on 房号 within the to-let statement leaves one row.
        w->grid()->setFilter(0, {"101"});
        QCOMPARE(w->grid()->listedRowCount(), 1);
        click(w, "Button5");
        QVERIFY(!w->grid()->isFiltered());
        QCOMPARE(w->grid()->listedRowCount(), 4);
        QCOMPARE(listed(w), (QStringList{"101", "102", "103", "104"}));
        QVERIFY(t.prompts.verify());
        delete w;
    }

    // No houses: an empty list counting 0, and 修改 / 删除 do nothing, not even a message.
    void emptyRegister()
    {
        TestContext t(Engine::SQLite);
        THouseManageFm *w = open(t);
        // The count footer reads "0", not an empty text.
        QCOMPARE(w->query()->rowCount(), 0);
        QCOMPARE(w->grid()->footerText(0), QStringLiteral("0"));
        click(w, "Button2");
        click(w, "Button3");
        // Even without the edit right, 修改 on an empty list shows no 没有权限 message. The empty check
        // therefore comes before the right check.
        t.session.rightEdit = false;
        click(w, "Button2");
        QVERIFY(t.prompts.log().isEmpty());
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void editRight()
    {
        TestContext t(Engine::SQLite);
        fill(t);
        THouseManageFm *w = open(t);
        t.session.rightEdit = false;
        t.prompts.expectMessage("没有权限!");
        click(w, "Button2");
        QVERIFY(!t.ctx.windows.find<THouseEditFm>());
        t.session.rightEdit = true;
        // expectExec records the edit dialog instead of running it modally. The query is left in
        // Edit state on the picked house.
        t.prompts.expectExec("THouseEditFm");
        click(w, "Button2");
        QVERIFY(qobject_cast<THouseEditFm *>(t.prompts.lastExec()));
        QCOMPARE(w->query()->state(), Query::State::Edit);
        QVERIFY(t.prompts.verify());
        // The recorded dialog is owned by the test and deleted here.
        delete t.prompts.lastExec();
        delete w;
    }

    void remove_data() { engineDialectRows(); }
    // The exact question; No keeps the house; Yes deletes it without any right, let or not.
    void remove()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        // A house number holding both quote characters and '#'. The delete's statement and its
        // question must carry it unchanged.
        const QString odd = "1\"0'#2";
        t.addHouse(odd, "张三");
        t.addHouse("105", "待租");
        // A lease row for that house. It survives the delete, and no 日志 row is written.
        t.execute(QStringLiteral("insert into 出租表(房号,承租人) values(%1,%2)")
                      .arg(t.ctx.dialect().str(odd), t.ctx.dialect().str(u"张三")));
        // The right is taken away before opening, yet Yes still deletes.
        t.session.rightEdit = false;
        THouseManageFm *w = open(t);
        Query *q = w->query();
        // Makes the odd house current, since the delete acts on the query's current row.
        for (int row = 0; row < q->rowCount(); ++row) {
            if (Query::displayText(q->value(row, q->columnIndex(u"房号"))) == odd)
                q->moveTo(row);
        }
        QCOMPARE(q->text(u"房号"), odd);
        const QString question = QStringLiteral("您是否要删除\" ") + odd + u'"';
        t.prompts.expectQuestion(question, false);
        click(w, "Button3");
        QCOMPARE(t.rowCount("select * from 房屋表"), 2);
        t.prompts.expectQuestion(question, true);
        click(w, "Button3");
        QCOMPARE(t.column("select * from 房屋表", "房号"), QStringList{"105"});
        QCOMPARE(listed(w), QStringList{"105"});
        QCOMPARE(t.rowCount("select * from 出租表"), 1);
        QCOMPARE(t.rowCount("select * from 日志"), 0);
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void excel_data() { engineDialectRows(); }
    // Every column of 房屋表, also one the grid hides, the rows of the filter in force.
    void excel()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        fill(t);
        THouseManageFm *w = open(t);
        // 楼层 is hidden in the grid. The export still carries all 11 table columns, in the table's
        // own order.
        auto *grid = child<DataGrid>(w, "DBGrid1");
        QList<GridColumn> columns = grid->columns();
        bool hidden = false;
        for (GridColumn &c : columns) {
            if (c.field == u"楼层") {
                c.visible = false;
                hidden = true;
            }
        }
        QVERIFY(hidden);
        grid->setColumns(columns);
        // Only the two to-let houses are exported.
        click(w, "RadioButton2");
        t.prompts.expectOpenDocument(true);
        click(w, "Button4");
        QVERIFY(t.prompts.verify());
        const QString path = t.prompts.lastOpenedDocument();
        QVERIFY(path.startsWith(m_home.path()));
        const ExportedSheet sheet(path);
        QCOMPARE(sheet.rowCount(), 2);
        Query table(*t.connection);
        table.setSql(QStringLiteral("select * from 房屋表"));
        table.open();
        QStringList tableColumns;
        for (int c = 0; c < table.columnCount(); ++c)
            tableColumns << table.columnName(c);
        QCOMPARE(tableColumns.size(), 11);
        QCOMPARE(sheet.header(), tableColumns);
        QCOMPARE(sorted(sheet.column("房号")), (QStringList{"101", "104"}));
        QFile::remove(path);
        delete w;
    }

    // After the grid's own value filter and sorting, the export holds the rows listed, in
    // the listed order.
    void excelListedRows()
    {
        TestContext t(Engine::SQLite, "a");
        fill(t);
        THouseManageFm *w = open(t);
        DataGrid *grid = w->grid();
        int houseColumn = -1;
        for (int c = 0; c < grid->columns().size(); ++c) {
            if (grid->columns()[c].field == u"房号")
                houseColumn = c;
        }
        QVERIFY(houseColumn >= 0);
        // Keeps the first and third of the column's filter values.
        const QStringList all = grid->filterValues(houseColumn);
        QVERIFY(all.size() >= 3);
        const QStringList kept = {all[0], all[2]};
        grid->setFilter(houseColumn, kept);
        // With a descending sort, the export lists kept[1] before kept[0].
        grid->sortByColumn(houseColumn, Qt::DescendingOrder);
        t.prompts.expectOpenDocument(true);
        click(w, "Button4");
        QVERIFY(t.prompts.verify());
        const QString path = t.prompts.lastOpenedDocument();
        QCOMPARE(ExportedSheet(path).column("房号"), (QStringList{kept[1], kept[0]}));
        QFile::remove(path);
        delete w;
    }
};

QTEST_MAIN(TestHouseManage)
#include "tst_housemanage.moc"
