#include "DataGrid.h"
#include "ExportToExcel.h"
#include "Query.h"
#include "SheetData.h"
#include "SheetReader.h"
#include "TestContext.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void engines_data() { TestDatabase::engineRows(); }

    // The workbook lands in the folder under a telling name and is handed to the desktop.
    void exportsAndOpens_data() { engines_data(); }
    void exportsAndOpens()
    {
        QFETCH(Engine, engine);
        TestContext t(engine, "s");
        t.execute("insert into 房屋表(房号,房租,状态) values('101','800.5','待租')");
        t.execute("insert into 房屋表(房号,房租,状态) values('102','900','张三')");
        Query q(*t.connection);
        q.setSql("select * from 房屋表 where 状态='待租'");
        q.open();
        const QString folder = t.dir.filePath("导出");
        t.prompts.expectOpenDocument(true);
        const QString path =
            ExportToExcel(t.prompts, nullptr, q, 0, q.columnCount() - 1, "房屋信息管理", folder);
        QVERIFY(t.prompts.verify());
        QCOMPARE(t.prompts.lastOpenedDocument(), path);
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
        QVERIFY(QFileInfo(path).fileName().startsWith(u"房屋信息管理 "));
        QVERIFY(q.eof());
        const SheetData sheet = SheetReader::read(path);
        QCOMPARE(sheet.rowCount(), 2);
        QCOMPARE(sheet.columnCount(), q.columnCount());
        QCOMPARE(sheet.text(1, 1), QStringLiteral("房号"));
        QCOMPARE(sheet.text(2, 1), QStringLiteral("101"));
        const int rent = q.columnIndex(u"房租") + 1; // the sheet lists the columns in table order
        QCOMPARE(sheet.text(1, rent), QStringLiteral("房租"));
        QCOMPARE(sheet.text(2, rent), QStringLiteral("800.5"));

        // A second export in the same second does not overwrite the first.
        t.prompts.expectOpenDocument(true);
        const QString again =
            ExportToExcel(t.prompts, nullptr, q, 0, q.columnCount() - 1, "房屋信息管理", folder);
        QVERIFY(again != path);
        QVERIFY(QFileInfo::exists(path) && QFileInfo::exists(again));
    }

    // No program to open it: the workbook was written, so the operator is told where it is and
    // may open its folder; nothing says the export failed.
    void noSpreadsheetProgram_data()
    {
        QTest::addColumn<bool>("openFolder");
        QTest::newRow("folder opened") << true;
        QTest::newRow("folder not wanted") << false;
    }
    void noSpreadsheetProgram()
    {
        QFETCH(bool, openFolder);
        TestContext t(Engine::SQLite);
        Query q(*t.connection);
        q.setSql("select * from 房屋表");
        q.open();
        t.prompts.expectOpenDocument(false);
        t.prompts.expectQuestion(QString(), openFolder, "导出Excel");
        if (openFolder)
            t.prompts.expectOpenDocument(true);
        const QString path =
            ExportToExcel(t.prompts, nullptr, q, 0, q.columnCount() - 1, "a/b:c", t.dir.path());
        QVERIFY(t.prompts.verify());
        QVERIFY(QFileInfo(path).fileName().startsWith(u"a_b_c "));
        QCOMPARE(SheetReader::read(path).rowCount(), 1); // the header row only
        const QString asked = t.prompts.log().value(1);
        QVERIFY2(asked.contains(QDir::toNativeSeparators(path)), qPrintable(asked));
        QVERIFY2(!asked.contains(u"不能导出") && !asked.contains(u"失败"), qPrintable(asked));
        if (openFolder)
            QCOMPARE(QFileInfo(t.prompts.lastOpenedDocument()).absoluteFilePath(),
                     QFileInfo(path).absolutePath());
    }

    // A list exports what it shows: the rows its value filters pass, in its order, and every
    // column of the result set even when the list shows fewer.
    void listedRows_data() { engines_data(); }
    void listedRows()
    {
        QFETCH(Engine, engine);
        TestContext t(engine, "s");
        t.execute("insert into 房屋表(房号,房租,状态) values('101','800','待租')");
        t.execute("insert into 房屋表(房号,房租,状态) values('102','900','张三')");
        t.execute("insert into 房屋表(房号,房租,状态) values('103','700','待租')");
        t.execute("insert into 房屋表(房号,房租,状态) values('104','600','待租')");
        Query q(*t.connection);
        q.setSql("select * from 房屋表 order by 房号");
        q.open();
        DataGrid grid;
        grid.setColumns({GridColumn{"房号", ""}, GridColumn{"状态", ""}});
        grid.setQuery(&q);
        grid.setFilter(1, {"待租"});
        grid.sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(grid.listedRowCount(), 3);

        t.prompts.expectOpenDocument(true);
        const QString path = ExportToExcel(t.prompts, nullptr, grid, "房屋信息管理", t.dir.path());
        QVERIFY(t.prompts.verify());
        const SheetData sheet = SheetReader::read(path);
        QCOMPARE(sheet.columnCount(), q.columnCount());
        QStringList numbers;
        for (int r = 2; r <= sheet.rowCount(); ++r)
            numbers << sheet.text(r, q.columnIndex(u"房号") + 1);
        QCOMPARE(numbers, QStringList({"104", "103", "101"}));
        QCOMPARE(sheet.text(1, q.columnIndex(u"房租") + 1), QStringLiteral("房租"));
        QCOMPARE(sheet.text(2, q.columnIndex(u"房租") + 1), QStringLiteral("600"));

        // Nothing listed: the headings only.
        grid.setFilter(1, {});
        t.prompts.expectOpenDocument(true);
        QCOMPARE(SheetReader::read(ExportToExcel(t.prompts, nullptr, grid, "x", t.dir.path()))
                     .rowCount(),
                 1);
    }

    // A folder that cannot be made: an error for the general display, no prompt, no file.
    void unwritableFolder()
    {
        TestContext t(Engine::SQLite);
        Query q(*t.connection);
        q.setSql("select * from 房屋表");
        q.open();
        QFile blocker(t.dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(std::exception, ExportToExcel(t.prompts, nullptr, q, 0, 1, "x",
                                                               t.dir.filePath("file/sub")));
        QVERIFY(t.prompts.verify());
        QCOMPARE(QDir(t.dir.path()).entryList(QDir::Files), QStringList{"file"});
    }
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
