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

    // No program to open it: the fixed message with its caption; the workbook stays.
    void noSpreadsheetProgram()
    {
        TestContext t(Engine::SQLite);
        Query q(*t.connection);
        q.setSql("select * from 房屋表");
        q.open();
        t.prompts.expectOpenDocument(false);
        t.prompts.expectMessage("系统没excel，不能导出Excel！", "错误");
        const QString path =
            ExportToExcel(t.prompts, nullptr, q, 0, q.columnCount() - 1, "a/b:c", t.dir.path());
        QVERIFY(t.prompts.verify());
        QVERIFY(QFileInfo(path).fileName().startsWith(u"a_b_c "));
        QCOMPARE(SheetReader::read(path).rowCount(), 1); // the header row only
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
