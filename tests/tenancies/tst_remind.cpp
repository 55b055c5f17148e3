/*
 * Checks the reminder window against tenancies placed at fixed day offsets from the real current
 * date. For lead times 0 and 7, in every engine and dialect, it checks which houses land in the
 * rent-due grid and the contract-ending grid and what the totals labels say. Other tests pin the
 * grids' column layouts and that each print button previews its own list to a PDF. Tenancies are
 * inserted before the window is built, so its grids already hold them when first checked, and
 * prompts are verified after each scenario.
 */
#include "DataGrid.h"
#include "Dates.h"
#include "RemindUt.h"
#include "TestContext.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestRemind : public QObject
{
    Q_OBJECT

    static QStringList houses(TRemindFm &w, const char *grid)
    {
        // Reads 房号 from each row of the named grid's query; sorting makes the comparison
        // independent of the window's row order.
        QStringList out;
        Query *q = w.findChild<DataGrid *>(grid)->query();
        for (int row = 0; row < q->rowCount(); ++row)
            out << Query::displayText(q->value(row, q->columnIndex(u"房号")));
        out.sort();
        return out;
    }

    static void addTenancy(TestContext &t, const QString &house, int dueIn, int contractEndsIn)
    {
        // Offsets from today keep the cases valid on any day: dueIn sets zDate and contractEndsIn
        // sets 合同结束日期.
        const QDate today = QDate::currentDate();
        const Dialect &d = t.ctx.dialect();
        t.execute(
            QStringLiteral(
                "insert into 出租表(房号,承租人,房租,zDate,合同结束日期) values(%1,%2,%3,%4,%5)")
                .arg(d.str(house), d.str(u"张三"), d.str(u"800"),
                     d.str(Dates::dateText(today.addDays(dueIn))),
                     d.str(Dates::dateText(today.addDays(contractEndsIn)))));
    }

private slots:
    void lists_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<int>("remindDays");
        QTest::addColumn<QStringList>("due");
        QTest::addColumn<QStringList>("ending");
        for (Engine e : TestDatabase::engines()) {
            for (const char *kind : {"a", "s"}) {
                const QString n = TestDatabase::engineName(e) + u' ' + QLatin1String(kind);
                // Lead 0: due holds A (zDate 10 days ago) and B (today), while D at +7 and E at +8
                // are later; ending within 35 days holds A (-1) and C (35) but not D (36).
                QTest::newRow(qPrintable(n + " lead 0"))
                    << e << QString::fromLatin1(kind) << 0 << QStringList{"A-overdue", "B-today"}
                    << QStringList{"A-overdue", "C-35"};
                // Lead 7 adds D, whose zDate is exactly 7 days ahead, while E at 8 stays out; the
                // ending list does not move with the lead.
                QTest::newRow(qPrintable(n + " lead 7"))
                    << e << QString::fromLatin1(kind) << 7
                    << QStringList{"A-overdue", "B-today", "D-7"}
                    << QStringList{"A-overdue", "C-35"};
            }
        }
    }
    // Due within the lead time (no lower bound); contracts within 35 days whatever the lead.
    void lists()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(int, remindDays);
        QFETCH(QStringList, due);
        QFETCH(QStringList, ending);
        TestContext t(engine, dbKind);
        // Set before the window is constructed, so the window sees this lead.
        t.session.remindDays = remindDays;
        addTenancy(t, "A-overdue", -10, -1);
        addTenancy(t, "B-today", 0, 100);
        addTenancy(t, "C-35", 30, 35);
        addTenancy(t, "D-7", 7, 36);
        addTenancy(t, "E-8", 8, 60);
        auto *w = new TRemindFm(t.ctx);
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("提醒"));
        QCOMPARE(houses(*w, "DBGrid1"), due);
        QCOMPARE(houses(*w, "DBGrid2"), ending);
        // Each label shows its grid's row count, e.g. "总数: 2" for lead 0.
        QCOMPARE(w->findChild<QLabel *>("Label3")->text(),
                 QStringLiteral("总数: %1").arg(due.size()));
        QCOMPARE(w->findChild<QLabel *>("Label4")->text(),
                 QStringLiteral("总数: %1").arg(ending.size()));
        // The QPointer clears once the window is destroyed; QTRY_VERIFY keeps processing events
        // until then, so a deferred deletion after Button3 is also seen.
        QPointer<TRemindFm> guard(w);
        w->findChild<QPushButton *>("Button3")->click();
        QTRY_VERIFY(!guard);
        QVERIFY(t.prompts.verify());
    }

    void emptyAndHeadings()
    {
        TestContext t(Engine::SQLite);
        auto *w = new TRemindFm(t.ctx);
        w->show();
        // With no tenancies both totals read 0, while the grids still carry their configured
        // columns.
        QCOMPARE(w->findChild<QLabel *>("Label3")->text(), QStringLiteral("总数: 0"));
        QCOMPARE(w->findChild<QLabel *>("Label4")->text(), QStringLiteral("总数: 0"));
        const QList<GridColumn> first = w->findChild<DataGrid *>("DBGrid1")->columns();
        QCOMPARE(first.size(), 6);
        QCOMPARE(first[0].field, QStringLiteral("zDate"));
        QCOMPARE(first[0].heading, QStringLiteral("止期"));
        QCOMPARE(first[0].width, 100);
        QCOMPARE(first[4].field, QStringLiteral("电话"));
        const QList<GridColumn> second = w->findChild<DataGrid *>("DBGrid2")->columns();
        QCOMPARE(second.size(), 7);
        QCOMPARE(second[0].field, QStringLiteral("合同结束日期"));
        QCOMPARE(second[0].width, 90);
        QCOMPARE(second[4].width, 60);
        QCOMPARE(second[5].heading, QStringLiteral("止期"));
        QCOMPARE(second[5].width, 80);
        delete w;
    }

    // Each 打印 previews its own list.
    void print()
    {
        TestContext t(Engine::SQLite);
        addTenancy(t, "101", 1, 10);
        auto *w = new TRemindFm(t.ctx);
        w->show();
        const QString pdf1 = t.dir.filePath("rent.pdf"), pdf2 = t.dir.filePath("contract.pdf");
        // Each preview is announced right before its click because the script is consumed in
        // order; with a path given the preview renders to that PDF.
        t.prompts.expectPreview("应收租金到期提醒", pdf1);
        w->findChild<QPushButton *>("Button1")->click();
        t.prompts.expectPreview("合同到期提醒", pdf2);
        w->findChild<QPushButton *>("Button2")->click();
        QVERIFY(t.prompts.verify());
        // A non-empty file shows something was rendered to each PDF.
        QVERIFY(QFileInfo(pdf1).size() > 0);
        QVERIFY(QFileInfo(pdf2).size() > 0);
        delete w;
    }
};

QTEST_MAIN(TestRemind)
#include "tst_remind.moc"
