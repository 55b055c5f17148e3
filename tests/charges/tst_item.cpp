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

    // No close button in the title bar: only 退出 (or Esc while browsing) leaves.
    void leaving()
    {
        TestContext t(Engine::SQLite);
        QPointer<TItemFm> w = new TItemFm(t.ctx);
        w->show();
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(w->size(), QSize(498, 477));

        // Esc while editing stays; in browsing it leaves like 退出.
        click(w, "Button2");
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w && w->isVisible());
        click(w, "Button3");
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!w);
        QVERIFY(t.prompts.verify());
    }

    void remove_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("item");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e);
            QTest::newRow(qPrintable(n + " rent with leading blank")) << e << " 房租";
            QTest::newRow(qPrintable(n + " full-width rent")) << e << "房租\u3000";
        }
    }
    // Only the name stored exactly as "房租" is kept from deletion: blanks of either width
    // around it make another name, which goes after the question.
    void remove()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, item);
        TestContext t(engine);
        for (const char *extra : {"房租 ", " 房租", "房租\u3000"})
            t.execute(QStringLiteral("insert into 收费项目(项目) values(%1)")
                          .arg(t.ctx.dialect().str(QString::fromUtf8(extra))));
        QStringList expected = storedItems(t);
        QPointer<TItemFm> w = new TItemFm(t.ctx);
        w->show();
        QVERIFY(pickText(child<DataGrid>(w, "DBGrid1"), QStringLiteral("项目"), item));
        t.prompts.expectQuestion(QStringLiteral("您是否要删除\" ") + item + u'"', true);
        click(w, "Button4");
        QVERIFY(t.prompts.verify());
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
