#include "KindUt.h"
#include "ListWindow.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace ListWindow;

namespace {

QToolButton *tool(QWidget *w, const char *name)
{
    return child<QToolButton>(w, name);
}

// Stored rows of 房屋类型, read by a connection of their own: "name|power|rent|water".
QStringList storedKinds(TestContext &t)
{
    return stored(t, QStringLiteral("select * from 房屋类型"),
                  {QStringLiteral("房屋类型"), QStringLiteral("电费"), QStringLiteral("房租"),
                   QStringLiteral("水费")});
}

// The window's mode as the operator sees it: which buttons, boxes and list take input.
QString mode(QWidget *w)
{
    const bool add = tool(w, "ToolButton1")->isEnabled();
    const bool modify = tool(w, "ToolButton2")->isEnabled();
    const bool del = tool(w, "ToolButton3")->isEnabled();
    const bool save = tool(w, "ToolButton5")->isEnabled();
    const bool cancel = tool(w, "ToolButton4")->isEnabled();
    const bool list = child<DataGrid>(w, "DBGrid1")->isEnabled();
    int boxesOn = 0;
    for (const char *name : {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4"})
        boxesOn += box(w, name)->isEnabled() ? 1 : 0;
    if (add && modify && del && !save && !cancel && list && boxesOn == 0)
        return QStringLiteral("browsing");
    if (!add && !modify && !del && save && cancel && !list && boxesOn == 4)
        return QStringLiteral("editing");
    return QStringLiteral("mixed add=%1 modify=%2 del=%3 save=%4 cancel=%5 list=%6 boxes=%7")
        .arg(add)
        .arg(modify)
        .arg(del)
        .arg(save)
        .arg(cancel)
        .arg(list)
        .arg(boxesOn);
}

const QStringList seedKinds = {"一室一厅|0.52|900|3.5", "三室一厅|0.52|1800|3.5",
                               "两室一厅|0.52|1300|3.5", "单间|0.52|500|3.5"};

} // namespace

class TestKind : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabase::engines(); }

    void opening_data() { TestDatabase::engineRows(); }
    // The program builds the window at start-up and shows it later: the list is read on show,
    // in the four columns, and the window browses with the boxes off.
    void opening()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        QPointer<TKindFm> w = new TKindFm(t.ctx);
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        t.execute(QStringLiteral(
            "insert into 房屋类型(房屋类型,电费,水费,房租) values(\"铺面\",1.1,5,3000)"));
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("房屋类型"));
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        auto *grid = child<DataGrid>(w, "DBGrid1");
        QCOMPARE(grid->query()->rowCount(), 5);
        QStringList layout;
        for (const GridColumn &c : grid->columns())
            layout << c.field + u':' + QString::number(c.width);
        QCOMPARE(layout, (QStringList{"房屋类型:100", "电费:55", "房租:55", "水费:70"}));
        QStringList captions;
        for (const char *name : {"ToolButton1", "ToolButton2", "ToolButton5", "ToolButton4",
                                 "ToolButton3", "ToolButton7"})
            captions << tool(w, name)->text();
        QCOMPARE(captions, (QStringList{"添加", "修改", "保存", "取消", "删除", "退出"}));
        // The boxes show the current row.
        pickRow(grid, 4);
        QCOMPARE(box(w, "DBEdit1")->text(), QStringLiteral("铺面"));
        QCOMPARE(box(w, "DBEdit2")->text(), QStringLiteral("1.1"));
        QCOMPARE(box(w, "DBEdit3")->text(), QStringLiteral("3000"));
        QCOMPARE(box(w, "DBEdit4")->text(), QStringLiteral("5"));
        click(w, "ToolButton7");
        QTRY_VERIFY(!w);
        QVERIFY(t.prompts.verify());
    }

    void add_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("power");
        QTest::addColumn<QString>("rent");
        QTest::addColumn<QString>("water");
        QTest::addColumn<QString>("stored");
        for (Engine e : TestDatabase::engines()) {
            for (const char *kind : {"a", "s"}) {
                const QString n = TestDatabase::engineName(e) + u' ' + QLatin1String(kind);
                const QString k = QString::fromLatin1(kind);
                QTest::newRow(qPrintable(n + " all given")) << e << k << "商铺"
                                                            << "1.25"
                                                            << "2500"
                                                            << "4.5"
                                                            << "商铺|1.25|2500|4.5";
                QTest::newRow(qPrintable(n + " rates left empty")) << e << k << "车库"
                                                                   << ""
                                                                   << "300"
                                                                   << ""
                                                                   << "车库|1|300|0";
                QTest::newRow(qPrintable(n + " water empty")) << e << k << "阁楼"
                                                              << "0.6"
                                                              << "450.5"
                                                              << ""
                                                              << "阁楼|0.6|450.5|0";
                // Both dialects' delimiters, a date mark and brackets stay inside the name.
                QTest::newRow(qPrintable(n + " delimiters")) << e << k << "a\"b'c#2024-01-01#[d]"
                                                             << "0.5"
                                                             << "600"
                                                             << "3"
                                                             << "a\"b'c#2024-01-01#[d]|0.5|600|3";
                QTest::newRow(qPrintable(n + " doubled delimiters")) << e << k << "''\"\""
                                                                     << ""
                                                                     << "1"
                                                                     << ""
                                                                     << "''\"\"|1|1|0";
            }
        }
    }
    // 添加, typed boxes, 保存: the row is stored, the fill-ins for empty rates with it, and
    // the list shows the stored row as read back.
    void add()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QString, name);
        QFETCH(QString, power);
        QFETCH(QString, rent);
        QFETCH(QString, water);
        QFETCH(QString, stored);
        TestContext t(engine, dbKind);
        QPointer<TKindFm> w = new TKindFm(t.ctx);
        w->show();
        click(w, "ToolButton1");
        QCOMPARE(mode(w), QStringLiteral("editing"));
        QCOMPARE(box(w, "DBEdit1")->text(), QString());
        typeIn(box(w, "DBEdit1"), name);
        typeIn(box(w, "DBEdit2"), power);
        typeIn(box(w, "DBEdit3"), rent);
        typeIn(box(w, "DBEdit4"), water);
        click(w, "ToolButton5");
        QVERIFY(t.prompts.verify());
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        QCOMPARE(storedKinds(t), sorted(QStringList(seedKinds) << stored));
        QCOMPARE(t.rowCount(QStringLiteral("select * from 房屋类型 where 房屋类型=") +
                            t.ctx.dialect().str(name)),
                 1);
        Query *q = child<DataGrid>(w, "DBGrid1")->query();
        QCOMPARE(q->rowCount(), 5);
        QCOMPARE(QStringList(
                     {q->text(u"房屋类型"), q->text(u"电费"), q->text(u"房租"), q->text(u"水费")})
                     .join(u'|'),
                 stored);
        QCOMPARE(box(w, "DBEdit2")->text(), stored.section(u'|', 1, 1));
        w->close();
    }

    void incomplete_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rent");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e);
            QTest::newRow(qPrintable(n + " no name")) << e << ""
                                                      << "800";
            QTest::newRow(qPrintable(n + " no rent")) << e << "车位"
                                                      << "";
            QTest::newRow(qPrintable(n + " nothing")) << e << ""
                                                      << "";
        }
    }
    // A save without name or rent says so and stays editing, with the fill-ins already in the
    // boxes; 取消 then discards the new row.
    void incomplete()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, name);
        QFETCH(QString, rent);
        TestContext t(engine);
        QPointer<TKindFm> w = new TKindFm(t.ctx);
        w->show();
        click(w, "ToolButton1");
        typeIn(box(w, "DBEdit1"), name);
        typeIn(box(w, "DBEdit3"), rent);
        t.prompts.expectMessage(QStringLiteral("请填写完整！"));
        click(w, "ToolButton5");
        QVERIFY(t.prompts.verify());
        QCOMPARE(mode(w), QStringLiteral("editing"));
        QCOMPARE(box(w, "DBEdit2")->text(), QStringLiteral("1"));
        QCOMPARE(box(w, "DBEdit4")->text(), QStringLiteral("0"));
        QCOMPARE(box(w, "DBEdit1")->text(), name);
        QCOMPARE(storedKinds(t), seedKinds);

        // Completing it now stores it.
        if (!name.isEmpty()) {
            typeIn(box(w, "DBEdit3"), QStringLiteral("80"));
            click(w, "ToolButton5");
            QVERIFY(t.prompts.verify());
            QCOMPARE(mode(w), QStringLiteral("browsing"));
            QCOMPARE(storedKinds(t),
                     sorted(QStringList(seedKinds) << name + QStringLiteral("|1|80|0")));
            return;
        }
        click(w, "ToolButton4");
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        QCOMPARE(child<DataGrid>(w, "DBGrid1")->query()->rowCount(), 4);
        QCOMPARE(storedKinds(t), seedKinds);
        // The next mode change still turns the boxes the right way.
        click(w, "ToolButton2");
        QCOMPARE(mode(w), QStringLiteral("editing"));
        click(w, "ToolButton4");
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        QVERIFY(t.prompts.verify());
        w->close();
    }

    void modify_data() { engineDialectRows(); }
    // 修改 edits the picked row only; 取消 puts the boxes back.
    void modify()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        QPointer<TKindFm> w = new TKindFm(t.ctx);
        w->show();
        auto *grid = child<DataGrid>(w, "DBGrid1");
        const int row = grid->query()->rowCount() - 1;
        pickRow(grid, row);
        const QString picked = box(w, "DBEdit1")->text();

        click(w, "ToolButton2");
        QCOMPARE(mode(w), QStringLiteral("editing"));
        retype(box(w, "DBEdit3"), QStringLiteral("9"));
        click(w, "ToolButton4");
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        QCOMPARE(box(w, "DBEdit3")->text(), grid->query()->text(u"房租"));
        QCOMPARE(storedKinds(t), seedKinds);

        click(w, "ToolButton2");
        retype(box(w, "DBEdit1"), QStringLiteral("新\"名'"));
        retype(box(w, "DBEdit3"), QStringLiteral("2222.5"));
        box(w, "DBEdit2")->clear(); // an emptied rate gets its fill-in too
        click(w, "ToolButton5");
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        QStringList expected = seedKinds;
        const int i = [&] {
            for (int k = 0; k < expected.size(); ++k) {
                if (expected[k].startsWith(picked + u'|'))
                    return k;
            }
            return -1;
        }();
        QVERIFY(i >= 0);
        expected[i] = QStringLiteral("新\"名'|1|2222.5|") + expected[i].section(u'|', 3, 3);
        expected.sort();
        QCOMPARE(storedKinds(t), expected);
        QCOMPARE(grid->query()->text(u"房屋类型"), QStringLiteral("新\"名'"));
        QVERIFY(t.prompts.verify());
        w->close();
    }

    void amountsOnly()
    {
        TestContext t(Engine::SQLite);
        QPointer<TKindFm> w = new TKindFm(t.ctx);
        w->show();
        click(w, "ToolButton1");
        for (const char *name : {"DBEdit2", "DBEdit3", "DBEdit4"}) {
            typeIn(box(w, name), QStringLiteral("1a2'.\"5#6-7.8 9"));
            QCOMPARE(box(w, name)->text(), QStringLiteral("12.5678"));
        }
        // The name takes anything.
        typeIn(box(w, "DBEdit1"), QStringLiteral("1a'\"#"));
        QCOMPARE(box(w, "DBEdit1")->text(), QStringLiteral("1a'\"#"));
        w->close();
    }

    void remove_data() { TestDatabase::engineRows(); }
    // The question names the first column; No keeps the row; the last kind can go; an empty
    // list refuses.
    void remove()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        t.execute(QStringLiteral(
            "delete from 房屋类型 where 房屋类型<>\"单间\" and 房屋类型<>\"两室一厅\""));
        QPointer<TKindFm> w = new TKindFm(t.ctx);
        w->show();
        auto *grid = child<DataGrid>(w, "DBGrid1");
        const QString first = grid->query()->text(u"房屋类型");
        t.prompts.expectQuestion(QStringLiteral("您是否要删除\" ") + first + u'"', false);
        click(w, "ToolButton3");
        QVERIFY(t.prompts.verify());
        QCOMPARE(t.rowCount(QStringLiteral("select * from 房屋类型")), 2);

        t.prompts.expectQuestion(QStringLiteral("您是否要删除\" ") + first + u'"', true);
        click(w, "ToolButton3");
        QVERIFY(t.prompts.verify());
        QCOMPARE(
            t.rowCount(QStringLiteral("select * from 房屋类型 where 房屋类型=\"") + first + u'"'),
            0);
        const QString last = grid->query()->text(u"房屋类型");
        QVERIFY(last != first);
        QCOMPARE(box(w, "DBEdit1")->text(), last);

        t.prompts.expectQuestion(QStringLiteral("您是否要删除\" ") + last + u'"', true);
        click(w, "ToolButton3");
        QVERIFY(t.prompts.verify());
        QCOMPARE(t.rowCount(QStringLiteral("select * from 房屋类型")), 0);
        QCOMPARE(box(w, "DBEdit1")->text(), QString());

        t.prompts.expectMessage(QStringLiteral("不能都删除！"));
        click(w, "ToolButton3");
        QVERIFY(t.prompts.verify());
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        w->close();
    }

    void refusedSave_data() { TestDatabase::engineRows(); }
    // A store the database refuses shows its message and leaves the window editing, the typed
    // row still there to correct or cancel.
    void refusedSave()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        t.db.refuse(QStringLiteral("INSERT"), QStringLiteral("房屋类型"));
        QPointer<TKindFm> w = new TKindFm(t.ctx);
        w->show();
        click(w, "ToolButton1");
        typeIn(box(w, "DBEdit1"), QStringLiteral("仓库"));
        typeIn(box(w, "DBEdit3"), QStringLiteral("100"));
        t.prompts.expectMessage();
        click(w, "ToolButton5");
        QVERIFY(t.prompts.verify());
        QVERIFY(t.prompts.messages().value(0).contains(QStringLiteral("refused by test")));
        QCOMPARE(mode(w), QStringLiteral("editing"));
        QCOMPARE(box(w, "DBEdit1")->text(), QStringLiteral("仓库"));
        QCOMPARE(storedKinds(t), seedKinds);
        click(w, "ToolButton4");
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        QCOMPARE(child<DataGrid>(w, "DBGrid1")->query()->rowCount(), 4);
        w->close();
    }

    // Shown a second time (the start-up instance reused), the boxes stay in step with the mode.
    void shownAgain()
    {
        TestContext t(Engine::SQLite);
        QPointer<TKindFm> w = new TKindFm(t.ctx);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        w->hide();
        t.execute(QStringLiteral("delete from 房屋类型 where 房屋类型=\"单间\""));
        w->show();
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        QCOMPARE(child<DataGrid>(w, "DBGrid1")->query()->rowCount(), 3);
        click(w, "ToolButton1");
        w->hide();
        w->show();
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        QCOMPARE(child<DataGrid>(w, "DBGrid1")->query()->rowCount(), 3);
        delete w;
    }
};

QTEST_MAIN(TestKind)
#include "tst_kind.moc"
