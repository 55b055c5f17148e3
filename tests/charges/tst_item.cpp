#include "ItemUt.h"
#include "ListWindow.h"

#include <QGroupBox>
#include <QPointer>
#include <QPushButton>

using namespace ListWindow;

namespace {

const QStringList seedItems =
    sorted({"房租", "水电费", "供暖费", "卫生费", "停车费", "网费", "其他"});

QStringList storedItems(TestContext &t)
{
    return stored(t, QStringLiteral("select * from 收费项目"), {QStringLiteral("项目")});
}

// Which controls take input: "添加 修改 删除 退出 | group list" style, enabled ones named.
QString controls(QWidget *w)
{
    return enabledLabels(w, {{"Button1", "添加"},
                             {"Button2", "修改"},
                             {"Button3", "保存"},
                             {"Button4", "删除"},
                             {"Button5", "退出"},
                             {"GroupBox1", "box"},
                             {"DBGrid1", "list"}});
}

const QString Browsing = QStringLiteral("添加 修改 删除 退出 list");
const QString Editing = QStringLiteral("保存 box");

} // namespace

class TestItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabase::engines(); }

    void opening_data() { TestDatabase::engineRows(); }
    // The rows are read when the window is made; it browses; only 退出 (or Esc) leaves.
    void opening()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        QPointer<TItemFm> w = new TItemFm(t.ctx);
        t.execute(QStringLiteral("insert into 收费项目(项目) values(\"later\")"));
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("收费项目管理"));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(w->size(), QSize(498, 477));
        auto *grid = child<DataGrid>(w, "DBGrid1");
        QCOMPARE(grid->query()->rowCount(), 7);
        QCOMPARE(grid->columns().size(), 1);
        QCOMPARE(grid->columns()[0].field, QStringLiteral("项目"));
        QCOMPARE(grid->columns()[0].width, 90);
        QCOMPARE(controls(w), Browsing);
        QStringList captions;
        for (const char *name : {"Button1", "Button2", "Button3", "Button4", "Button5"})
            captions << child<QPushButton>(w, name)->text();
        QCOMPARE(captions, (QStringList{"添加", "修改", "保存", "删除", "退出"}));
        QVERIFY(pickText(grid, QStringLiteral("项目"), QStringLiteral("网费")));
        QCOMPARE(box(w, "DBEdit1")->text(), QStringLiteral("网费"));

        // Esc while editing stays; in browsing it leaves like 退出.
        click(w, "Button2");
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w && w->isVisible());
        click(w, "Button3");
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!w);
        QVERIFY(t.prompts.verify());
    }

    void add_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("copies");
        for (Engine e : TestDatabase::engines()) {
            for (const char *kind : {"a", "s"}) {
                const QString n = TestDatabase::engineName(e) + u' ' + QLatin1String(kind);
                const QString k = QString::fromLatin1(kind);
                QTest::newRow(qPrintable(n + " plain")) << e << k << "车位费" << 1;
                QTest::newRow(qPrintable(n + " delimiters"))
                    << e << k << "a\"b'c#2024-01-01#[x]%_" << 1;
                QTest::newRow(qPrintable(n + " doubled")) << e << k << "''\"\"" << 1;
                QTest::newRow(qPrintable(n + " trailing blank")) << e << k << "房租 " << 1;
                QTest::newRow(qPrintable(n + " duplicate")) << e << k << "房租" << 2;
                QTest::newRow(qPrintable(n + " empty")) << e << k << "" << 1;
            }
        }
    }
    // 添加 and 保存 store the name exactly as typed; no rule on names.
    void add()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QString, name);
        QFETCH(int, copies);
        TestContext t(engine, dbKind);
        QPointer<TItemFm> w = new TItemFm(t.ctx);
        w->show();
        click(w, "Button1");
        QCOMPARE(controls(w), Editing);
        QCOMPARE(box(w, "DBEdit1")->text(), QString());
        QCOMPARE(child<DataGrid>(w, "DBGrid1")->query()->rowCount(), 8);
        typeIn(box(w, "DBEdit1"), name);
        click(w, "Button3");
        QVERIFY(t.prompts.verify());
        QCOMPARE(controls(w), Browsing);
        QCOMPARE(storedItems(t), sorted(QStringList(seedItems) << name));
        QCOMPARE(t.rowCount(QStringLiteral("select * from 收费项目 where 项目=") +
                            t.ctx.dialect().str(name)),
                 copies);
        QCOMPARE(child<DataGrid>(w, "DBGrid1")->query()->text(u"项目"), name);
        click(w, "Button5");
        QTRY_VERIFY(!w);
    }

    void rename_data() { engineDialectRows(); }
    void rename()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        QPointer<TItemFm> w = new TItemFm(t.ctx);
        w->show();
        QVERIFY(pickText(child<DataGrid>(w, "DBGrid1"), QStringLiteral("项目"),
                         QStringLiteral("网费")));
        click(w, "Button2");
        QCOMPARE(controls(w), Editing);
        QCOMPARE(box(w, "DBEdit1")->text(), QStringLiteral("网费"));
        retype(box(w, "DBEdit1"), QStringLiteral("宽带'\"费"));
        click(w, "Button3");
        QCOMPARE(controls(w), Browsing);
        QStringList expected = seedItems;
        expected.replace(expected.indexOf(QStringLiteral("网费")), QStringLiteral("宽带'\"费"));
        QCOMPARE(storedItems(t), sorted(expected));
        QVERIFY(t.prompts.verify());
        w->close();
    }

    void remove_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("gone");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e);
            QTest::newRow(qPrintable(n + " rent")) << e << "房租" << false << false;
            QTest::newRow(qPrintable(n + " rent with trailing blank"))
                << e << "房租 " << true << true;
            QTest::newRow(qPrintable(n + " rent with leading blank"))
                << e << " 房租" << true << true;
            QTest::newRow(qPrintable(n + " full-width rent")) << e << "房租\u3000" << true << true;
            QTest::newRow(qPrintable(n + " other, No")) << e << "其他" << false << false;
            QTest::newRow(qPrintable(n + " other, Yes")) << e << "其他" << true << true;
        }
    }
    // Only the name stored exactly as "房租" is kept from deletion; the rest ask first.
    void remove()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, item);
        QFETCH(bool, answer);
        QFETCH(bool, gone);
        TestContext t(engine);
        for (const char *extra : {"房租 ", " 房租", "房租\u3000"})
            t.execute(QStringLiteral("insert into 收费项目(项目) values(%1)")
                          .arg(t.ctx.dialect().str(QString::fromUtf8(extra))));
        const QStringList before = storedItems(t);
        QPointer<TItemFm> w = new TItemFm(t.ctx);
        w->show();
        QVERIFY(pickText(child<DataGrid>(w, "DBGrid1"), QStringLiteral("项目"), item));
        if (item == QStringLiteral("房租"))
            t.prompts.expectMessage(QStringLiteral("房租不能删除!"));
        else
            t.prompts.expectQuestion(QStringLiteral("您是否要删除\" ") + item + u'"', answer);
        click(w, "Button4");
        QVERIFY(t.prompts.verify());
        QStringList expected = before;
        if (gone)
            expected.removeOne(item);
        QCOMPARE(storedItems(t), expected);
        QCOMPARE(controls(w), Browsing);
        w->close();
    }

    void lastItem_data() { TestDatabase::engineRows(); }
    // Deleting the last item turns 删除 off until the next 保存; No keeps it on.
    void lastItem()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        t.execute(QStringLiteral("delete from 收费项目 where 项目<>\"网费\""));
        QPointer<TItemFm> w = new TItemFm(t.ctx);
        w->show();
        t.prompts.expectQuestion(QStringLiteral("您是否要删除\" 网费\""), false);
        click(w, "Button4");
        QVERIFY(enabled(w, "Button4"));
        t.prompts.expectQuestion(QStringLiteral("您是否要删除\" 网费\""), true);
        click(w, "Button4");
        QVERIFY(t.prompts.verify());
        QCOMPARE(t.rowCount(QStringLiteral("select * from 收费项目")), 0);
        QVERIFY(!enabled(w, "Button4"));
        QCOMPARE(box(w, "DBEdit1")->text(), QString());

        click(w, "Button1");
        QVERIFY(!enabled(w, "Button4"));
        typeIn(box(w, "DBEdit1"), QStringLiteral("房租"));
        click(w, "Button3");
        QCOMPARE(controls(w), Browsing);
        QCOMPARE(storedItems(t), QStringList{"房租"});
        QVERIFY(t.prompts.verify());
        w->close();
    }

    // With an empty list from the start, 删除 does nothing at all.
    void emptyList()
    {
        TestContext t(Engine::SQLite);
        t.execute(QStringLiteral("delete from 收费项目"));
        QPointer<TItemFm> w = new TItemFm(t.ctx);
        w->show();
        click(w, "Button4");
        QVERIFY(t.prompts.verify());
        QVERIFY(t.prompts.log().isEmpty());
        QCOMPARE(controls(w), Browsing);
        w->close();
    }

    void refusedInsert_data() { TestDatabase::engineRows(); }
    // A post the database refuses shows "错误!"; the window browses what is stored, with
    // nothing left pending, so the next edit works.
    void refusedInsert()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        t.db.refuse(QStringLiteral("INSERT"), QStringLiteral("收费项目"));
        QPointer<TItemFm> w = new TItemFm(t.ctx);
        w->show();
        click(w, "Button1");
        typeIn(box(w, "DBEdit1"), QStringLiteral("押金"));
        t.prompts.expectMessage(); // 错误!, then the engine's reason
        click(w, "Button3");
        QVERIFY(t.prompts.log().join(u'|').contains(u"message: 错误!\n"));
        QVERIFY(t.prompts.verify());
        QCOMPARE(controls(w), Browsing);
        QCOMPARE(storedItems(t), seedItems);
        auto *grid = child<DataGrid>(w, "DBGrid1");
        QCOMPARE(grid->query()->rowCount(), 7);
        QCOMPARE(grid->query()->state(), Query::State::Browse);

        QVERIFY(pickText(grid, QStringLiteral("项目"), QStringLiteral("其他")));
        click(w, "Button2");
        retype(box(w, "DBEdit1"), QStringLiteral("杂费"));
        click(w, "Button3");
        QVERIFY(t.prompts.verify());
        QStringList expected = seedItems;
        expected.replace(expected.indexOf(QStringLiteral("其他")), QStringLiteral("杂费"));
        QCOMPARE(storedItems(t), sorted(expected));
        w->close();
    }

    void changedMeanwhile_data() { TestDatabase::engineRows(); }
    // Another copy renamed the row being edited: "错误!", nothing overwritten, and the list
    // shows the other copy's name.
    void changedMeanwhile()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        QPointer<TItemFm> w = new TItemFm(t.ctx);
        w->show();
        auto *grid = child<DataGrid>(w, "DBGrid1");
        QVERIFY(pickText(grid, QStringLiteral("项目"), QStringLiteral("网费")));
        click(w, "Button2");
        retype(box(w, "DBEdit1"), QStringLiteral("宽带费"));
        t.db.connect()->execute(
            QStringLiteral("update 收费项目 set 项目=\"网络费\" where 项目=\"网费\""));
        t.prompts.expectMessage(); // 错误!, then the engine's reason
        click(w, "Button3");
        QVERIFY(t.prompts.log().join(u'|').contains(u"message: 错误!\n"));
        QVERIFY(t.prompts.verify());
        QCOMPARE(controls(w), Browsing);
        QCOMPARE(t.rowCount(QStringLiteral("select * from 收费项目 where 项目=\"网络费\"")), 1);
        QCOMPARE(t.rowCount(QStringLiteral("select * from 收费项目 where 项目=\"宽带费\"")), 0);
        QStringList listed;
        for (int row = 0; row < grid->query()->rowCount(); ++row)
            listed << Query::displayText(grid->query()->value(row, 0));
        QVERIFY(listed.contains(QStringLiteral("网络费")));
        QVERIFY(!listed.contains(QStringLiteral("宽带费")));
        click(w, "Button1");
        QCOMPARE(controls(w), Editing);
        QVERIFY(t.prompts.verify());
        w->close();
    }
};

QTEST_MAIN(TestItem)
#include "tst_item.moc"
