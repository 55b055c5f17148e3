/*
 * Tests the house kind window: its tool buttons, numeric boxes, fill-ins, deletion and a second
 * show of one instance. mode reduces the enabled state of buttons, boxes and list to "browsing" or
 * "editing". Any other combination yields a "mixed" text naming every flag, so a failing compare
 * shows which one is off. storedKinds reads the table outside the window, so the tests see what a
 * save or delete really stored. Each window sits behind a QPointer, and shownAgain turns
 * delete-on-close off to hide and show the same instance.
 */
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
    // ToolButton5 is 保存 and ToolButton4 is 取消, as the flags' names show.
    const bool add = tool(w, "ToolButton1")->isEnabled();
    const bool modify = tool(w, "ToolButton2")->isEnabled();
    const bool del = tool(w, "ToolButton3")->isEnabled();
    const bool save = tool(w, "ToolButton5")->isEnabled();
    const bool cancel = tool(w, "ToolButton4")->isEnabled();
    const bool list = child<DataGrid>(w, "DBGrid1")->isEnabled();
    int boxesOn = 0;
    for (const char *name : {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4"})
        boxesOn += box(w, name)->isEnabled() ? 1 : 0;
    // Browsing means add, modify, delete and the list are on, while save, cancel and all four
    // boxes are off.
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

// The kinds a fresh database holds, in storedKinds' form; every kind has power 0.52 and water 3.5.
const QStringList seedKinds = {"一室一厅|0.52|900|3.5", "三室一厅|0.52|1800|3.5",
                               "两室一厅|0.52|1300|3.5", "单间|0.52|500|3.5"};

} // namespace

class TestKind : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabase::engines(); }

    // Empty rates are filled in before the check for a missing value, so the operator sees
    // them; completing the row then stores it.
    void incompleteFillsIn()
    {
        TestContext t(Engine::SQLite);
        QPointer<TKindFm> w = new TKindFm(t.ctx);
        w->show();
        // Only the name is typed, so the save finds rent missing.
        click(w, "ToolButton1");
        typeIn(box(w, "DBEdit1"), QStringLiteral("车位"));
        t.prompts.expectMessage(QStringLiteral("请填写完整！"));
        click(w, "ToolButton5");
        QVERIFY(t.prompts.verify());
        QCOMPARE(mode(w), QStringLiteral("editing"));
        // The save filled 电费 with 1 and 水费 with 0 before refusing, and nothing was stored.
        QCOMPARE(box(w, "DBEdit2")->text(), QStringLiteral("1"));
        QCOMPARE(box(w, "DBEdit4")->text(), QStringLiteral("0"));
        QCOMPARE(storedKinds(t), seedKinds);
        typeIn(box(w, "DBEdit3"), QStringLiteral("80"));
        click(w, "ToolButton5");
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        // With rent 80 the row stores as 车位|1|80|0.
        QCOMPARE(storedKinds(t), sorted(QStringList(seedKinds) << QStringLiteral("车位|1|80|0")));
        w->close();
    }

    void savedListReadAgain_data() { TestDatabase::engineRows(); }
    // The values shown are already in their stored form when posted (12.50 shows 12.5 either
    // way), so what the reading after 保存 brings is the rows other copies stored meanwhile;
    // the new row stays current.
    void savedListReadAgain()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        QPointer<TKindFm> w = new TKindFm(t.ctx);
        w->show();
        click(w, "ToolButton1");
        typeIn(box(w, "DBEdit1"), QStringLiteral("商铺"));
        typeIn(box(w, "DBEdit3"), QStringLiteral("12.50"));
        // Another connection inserts 别处 between 添加 and 保存. The reread after the save shows 4 seeds
        // + 商铺 + 别处 = 6 rows, with 商铺 still current.
        t.db.connect()->execute(QStringLiteral(
            "insert into 房屋类型(房屋类型,电费,水费,房租) values(\"别处\",1,0,300)"));
        click(w, "ToolButton5");
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        Query *q = child<DataGrid>(w, "DBGrid1")->query();
        QCOMPARE(q->rowCount(), 6);
        QCOMPARE(q->text(u"房屋类型") + u'|' + q->text(u"房租"), QStringLiteral("商铺|12.5"));
        QVERIFY(pickText(child<DataGrid>(w, "DBGrid1"), QStringLiteral("房屋类型"),
                         QStringLiteral("别处")));
        w->close();
    }

    void amountsOnly()
    {
        TestContext t(Engine::SQLite);
        QPointer<TKindFm> w = new TKindFm(t.ctx);
        w->show();
        click(w, "ToolButton1");
        for (const char *name : {"DBEdit2", "DBEdit3", "DBEdit4"}) {
            // Letters, quotes, '#', '-', the space and the second point are dropped, and the final
            // 9 is not kept, so each box reads 12.5678.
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
        // Leaves two kinds, 单间 and 两室一厅.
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
        // After a delete the other kind becomes current, and DBEdit1 follows it.
        const QString last = grid->query()->text(u"房屋类型");
        QVERIFY(last != first);
        QCOMPARE(box(w, "DBEdit1")->text(), last);

        t.prompts.expectQuestion(QStringLiteral("您是否要删除\" ") + last + u'"', true);
        click(w, "ToolButton3");
        QVERIFY(t.prompts.verify());
        QCOMPARE(t.rowCount(QStringLiteral("select * from 房屋类型")), 0);
        QCOMPARE(box(w, "DBEdit1")->text(), QString());

        // On an empty list 删除 refuses with a message and asks nothing.
        t.prompts.expectMessage(QStringLiteral("不能都删除！"));
        click(w, "ToolButton3");
        QVERIFY(t.prompts.verify());
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        w->close();
    }

    // Shown a second time (the start-up instance reused), the boxes stay in step with the mode.
    void shownAgain()
    {
        TestContext t(Engine::SQLite);
        QPointer<TKindFm> w = new TKindFm(t.ctx);
        // Kept alive on close, so hide and show reuse this instance and the test deletes it
        // itself.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        w->hide();
        // A delete made while hidden appears on the next show: 4−1 = 3 rows.
        t.execute(QStringLiteral("delete from 房屋类型 where 房屋类型=\"单间\""));
        w->show();
        QCOMPARE(mode(w), QStringLiteral("browsing"));
        QCOMPARE(child<DataGrid>(w, "DBGrid1")->query()->rowCount(), 3);
        // An add left open when hiding is gone after the next show. The window browses again, and
        // the rows stay at 3.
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
