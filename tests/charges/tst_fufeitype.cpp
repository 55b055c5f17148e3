#include "FuFeiTypeUt.h"
#include "ListWindow.h"

#include <QGroupBox>
#include <QPointer>
#include <QToolButton>

using namespace ListWindow;

namespace {

const QStringList seedTypes = sorted({"普通|30|1", "季付|90|3", "半年付|180|6", "年付|365|12"});

QStringList storedTypes(TestContext &t)
{
    return stored(t, QStringLiteral("select * from 付费类型"),
                  {QStringLiteral("付费类型"), QStringLiteral("天数"), QStringLiteral("月数")});
}

QString controls(QWidget *w)
{
    return enabledLabels(w, {{"ToolButton1", "添加"},
                             {"ToolButton2", "修改"},
                             {"ToolButton5", "保存"},
                             {"ToolButton4", "取消"},
                             {"ToolButton3", "删除"},
                             {"ToolButton7", "退出"},
                             {"GroupBox1", "boxes"},
                             {"DBGrid1", "list"}});
}

const QString Browsing = QStringLiteral("添加 修改 删除 退出 list");
const QString Editing = QStringLiteral("保存 取消 退出 boxes");

} // namespace

class TestFuFeiType : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabase::engines(); }

    void opening_data() { TestDatabase::engineRows(); }
    // The rows are read on show; the window browses.
    void opening()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        QPointer<TFuFeiTypeFm> w = new TFuFeiTypeFm(t.ctx);
        t.execute(
            QStringLiteral("insert into 付费类型(付费类型,天数,月数) values(\"两月付\",60,2)"));
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("付费类型设置"));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(controls(w), Browsing);
        auto *grid = child<DataGrid>(w, "DBGrid1");
        QCOMPARE(grid->query()->rowCount(), 5);
        QStringList layout;
        for (const GridColumn &c : grid->columns())
            layout << c.field + u':' + QString::number(c.width);
        QCOMPARE(layout, (QStringList{"付费类型:100", "天数:59", "月数:59"}));
        QStringList captions;
        for (const char *name : {"ToolButton1", "ToolButton2", "ToolButton5", "ToolButton4",
                                 "ToolButton3", "ToolButton7"})
            captions << child<QToolButton>(w, name)->text();
        QCOMPARE(captions, (QStringList{"添加", "修改", "保存", "取消", "删除", "退出"}));
        QVERIFY(pickText(grid, QStringLiteral("付费类型"), QStringLiteral("两月付")));
        QCOMPARE(box(w, "DBEdit1")->text(), QStringLiteral("两月付"));
        QCOMPARE(box(w, "DBEdit2")->text(), QStringLiteral("60"));
        QCOMPARE(box(w, "DBEdit3")->text(), QStringLiteral("2"));
        click(w, "ToolButton7");
        QTRY_VERIFY(!w);
        QVERIFY(t.prompts.verify());
    }

    void add_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("months");
        QTest::addColumn<QString>("stored");
        for (Engine e : TestDatabase::engines()) {
            for (const char *kind : {"a", "s"}) {
                const QString n = TestDatabase::engineName(e) + u' ' + QLatin1String(kind);
                const QString k = QString::fromLatin1(kind);
                QTest::newRow(qPrintable(n + " plain")) << e << k << "两月付"
                                                        << "60"
                                                        << "2"
                                                        << "两月付|60|2";
                // The counts drop every key that is not a digit, delimiters included.
                QTest::newRow(qPrintable(n + " filtered counts")) << e << k << "月付"
                                                                  << "3a0'\"#-"
                                                                  << "x1 ."
                                                                  << "月付|30|1";
                QTest::newRow(qPrintable(n + " delimiters")) << e << k << "a\"b'c#2024-01-01#[x]"
                                                             << "45"
                                                             << "1"
                                                             << "a\"b'c#2024-01-01#[x]|45|1";
                QTest::newRow(qPrintable(n + " doubled")) << e << k << "''\"\""
                                                          << "7"
                                                          << "0"
                                                          << "''\"\"|7|0";
                // Blanks fill the name box.
                QTest::newRow(qPrintable(n + " blank name")) << e << k << "  "
                                                             << "1"
                                                             << "1"
                                                             << "  |1|1";
                QTest::newRow(qPrintable(n + " long counts")) << e << k << "长期"
                                                              << "12345678901"
                                                              << "0000000120"
                                                              << "长期|123456789|12";
            }
        }
    }
    // 添加 reads the rows again and appends the new one as current; 保存 stores name, days
    // and months as typed through the filters.
    void add()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QString, name);
        QFETCH(QString, days);
        QFETCH(QString, months);
        QFETCH(QString, stored);
        TestContext t(engine, dbKind);
        QPointer<TFuFeiTypeFm> w = new TFuFeiTypeFm(t.ctx);
        w->show();
        t.execute(QStringLiteral("insert into 付费类型(付费类型,天数,月数) values(%1,1,1)")
                      .arg(t.ctx.dialect().str(u"别处")));
        click(w, "ToolButton1");
        QCOMPARE(controls(w), Editing);
        Query *q = child<DataGrid>(w, "DBGrid1")->query();
        QCOMPARE(q->rowCount(), 6);
        QCOMPARE(q->recNo(), 5);
        QCOMPARE(box(w, "DBEdit1")->text(), QString());
        typeIn(box(w, "DBEdit1"), name);
        typeIn(box(w, "DBEdit2"), days);
        typeIn(box(w, "DBEdit3"), months);
        click(w, "ToolButton5");
        QVERIFY(t.prompts.verify());
        QCOMPARE(controls(w), Browsing);
        QCOMPARE(storedTypes(t), sorted(QStringList(seedTypes) << "别处|1|1" << stored));
        const Dialect &d = t.ctx.dialect();
        // Stored as whole numbers: rent-out reads the months as a count.
        QCOMPARE(t.rowCount(QStringLiteral("select * from 付费类型 where 付费类型=") + d.str(name) +
                            QStringLiteral(" and 月数=") + stored.section(u'|', 2, 2) +
                            QStringLiteral(" and 天数=") + stored.section(u'|', 1, 1)),
                 1);
        QCOMPARE(q->text(u"付费类型"), name);
        w->close();
    }

    void incomplete_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("months");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e);
            QTest::newRow(qPrintable(n + " no name")) << e << ""
                                                      << "30"
                                                      << "1";
            QTest::newRow(qPrintable(n + " no days")) << e << "月付"
                                                      << ""
                                                      << "1";
            QTest::newRow(qPrintable(n + " no months")) << e << "月付"
                                                        << "30"
                                                        << "";
            QTest::newRow(qPrintable(n + " days filtered away")) << e << "月付"
                                                                 << "abc"
                                                                 << "1";
        }
    }
    // A missing value says so and stays editing; 取消 then discards the new row.
    void incomplete()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, name);
        QFETCH(QString, days);
        QFETCH(QString, months);
        TestContext t(engine);
        QPointer<TFuFeiTypeFm> w = new TFuFeiTypeFm(t.ctx);
        w->show();
        click(w, "ToolButton1");
        typeIn(box(w, "DBEdit1"), name);
        typeIn(box(w, "DBEdit2"), days);
        typeIn(box(w, "DBEdit3"), months);
        t.prompts.expectMessage(QStringLiteral("请填写完整！"));
        click(w, "ToolButton5");
        QVERIFY(t.prompts.verify());
        QCOMPARE(controls(w), Editing);
        QCOMPARE(box(w, "DBEdit1")->text(), name);
        QCOMPARE(storedTypes(t), seedTypes);
        click(w, "ToolButton4");
        QCOMPARE(controls(w), Browsing);
        QCOMPARE(child<DataGrid>(w, "DBGrid1")->query()->rowCount(), 4);
        QCOMPARE(storedTypes(t), seedTypes);
        QVERIFY(t.prompts.verify());
        w->close();
    }

    void modify_data() { engineDialectRows(); }
    // 修改 changes the picked row; 取消 puts the boxes back.
    void modify()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        QPointer<TFuFeiTypeFm> w = new TFuFeiTypeFm(t.ctx);
        w->show();
        auto *grid = child<DataGrid>(w, "DBGrid1");
        QVERIFY(pickText(grid, QStringLiteral("付费类型"), QStringLiteral("季付")));
        click(w, "ToolButton2");
        QCOMPARE(controls(w), Editing);
        retype(box(w, "DBEdit3"), QStringLiteral("9"));
        click(w, "ToolButton4");
        QCOMPARE(controls(w), Browsing);
        QCOMPARE(box(w, "DBEdit3")->text(), QStringLiteral("3"));

        click(w, "ToolButton2");
        retype(box(w, "DBEdit1"), QStringLiteral("季'付\""));
        retype(box(w, "DBEdit2"), QStringLiteral("91"));
        retype(box(w, "DBEdit3"), QStringLiteral("4"));
        click(w, "ToolButton5");
        QCOMPARE(controls(w), Browsing);
        QStringList expected = seedTypes;
        expected.replace(expected.indexOf(QStringLiteral("季付|90|3")),
                         QStringLiteral("季'付\"|91|4"));
        QCOMPARE(storedTypes(t), sorted(expected));
        QCOMPARE(grid->query()->text(u"付费类型"), QStringLiteral("季'付\""));
        QVERIFY(t.prompts.verify());
        w->close();
    }

    void remove_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("gone");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e);
            QTest::newRow(qPrintable(n + " ordinary")) << e << "普通" << false << false;
            QTest::newRow(qPrintable(n + " ordinary with blank")) << e << "普通 " << true << true;
            QTest::newRow(qPrintable(n + " yearly, No")) << e << "年付" << false << false;
            QTest::newRow(qPrintable(n + " yearly, Yes")) << e << "年付" << true << true;
        }
    }
    // "普通" stays; the others go after Yes, named by the first column.
    void remove()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, type);
        QFETCH(bool, answer);
        QFETCH(bool, gone);
        TestContext t(engine);
        t.execute(
            QStringLiteral("insert into 付费类型(付费类型,天数,月数) values(\"普通 \",30,1)"));
        const QStringList before = storedTypes(t);
        QPointer<TFuFeiTypeFm> w = new TFuFeiTypeFm(t.ctx);
        w->show();
        QVERIFY(pickText(child<DataGrid>(w, "DBGrid1"), QStringLiteral("付费类型"), type));
        if (type == QStringLiteral("普通"))
            t.prompts.expectMessage(QStringLiteral("(普通)不能删除！"));
        else
            t.prompts.expectQuestion(QStringLiteral("您是否要删除\" ") + type + u'"', answer);
        click(w, "ToolButton3");
        QVERIFY(t.prompts.verify());
        QStringList expected = before;
        if (gone) {
            for (int i = 0; i < expected.size(); ++i) {
                if (expected[i].section(u'|', 0, 0) == type) {
                    expected.removeAt(i);
                    break;
                }
            }
        }
        QCOMPARE(storedTypes(t), expected);
        QCOMPARE(controls(w), Browsing);
        w->close();
    }

    void emptyList_data() { TestDatabase::engineRows(); }
    // On an empty list 删除 asks about nothing; Yes ends in the error display, nothing changes.
    void emptyList()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        t.execute(QStringLiteral("delete from 付费类型"));
        QPointer<TFuFeiTypeFm> w = new TFuFeiTypeFm(t.ctx);
        w->show();
        t.prompts.expectQuestion(QStringLiteral("您是否要删除\" \""), true);
        t.prompts.expectMessage(QStringLiteral("没有当前记录。"));
        click(w, "ToolButton3");
        QVERIFY(t.prompts.verify());
        QCOMPARE(controls(w), Browsing);
        w->close();
    }

    void refusedSave_data() { TestDatabase::engineRows(); }
    // A post the database refuses shows its message; the window stays editing with the row.
    void refusedSave()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        t.db.refuse(QStringLiteral("UPDATE"), QStringLiteral("付费类型"));
        QPointer<TFuFeiTypeFm> w = new TFuFeiTypeFm(t.ctx);
        w->show();
        QVERIFY(pickText(child<DataGrid>(w, "DBGrid1"), QStringLiteral("付费类型"),
                         QStringLiteral("年付")));
        click(w, "ToolButton2");
        retype(box(w, "DBEdit2"), QStringLiteral("366"));
        t.prompts.expectMessage();
        click(w, "ToolButton5");
        QVERIFY(t.prompts.verify());
        QVERIFY(t.prompts.messages().value(0).contains(QStringLiteral("refused by test")));
        QCOMPARE(controls(w), Editing);
        QCOMPARE(box(w, "DBEdit2")->text(), QStringLiteral("366"));
        click(w, "ToolButton4");
        QCOMPARE(controls(w), Browsing);
        QCOMPARE(box(w, "DBEdit2")->text(), QStringLiteral("365"));
        QCOMPARE(storedTypes(t), seedTypes);
        w->close();
    }
};

QTEST_MAIN(TestFuFeiType)
#include "tst_fufeitype.moc"
