/*
 * Qt Test suite for the rental browser TRentRsFm and its detail window TRentRsEditFm, run once for
 * each engine and dialect row. Each test builds a TestContext, seeds tenancies, opens the browser
 * and clicks named buttons. Expected messages, questions and modal windows are queued in t.prompts
 * before the click that raises them, and t.prompts.verify() then checks that they came as queued.
 * Database effects are checked by comparing rows() results and everything() snapshots, and
 * t.db.refuse makes one kind of statement fail so the failure paths can be tested.
 */
#include "JiaoFeiUt.h"
#include "RentRsEditUt.h"
#include "RentRsUt.h"
#include "TenancyDesk.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QTest>

using namespace ListWindow;
using namespace TenancyDesk;

namespace {

// Read once when the program loads; the tenancy dates in searchAndDue are offsets from it, so the
// due list gives the same result on any calendar day.
const QDate Today = QDate::currentDate();

TRentRsFm *openBrowser(TestContext &t)
{
    // The window goes into the context's window list before it is shown; each test deletes it at
    // its end.
    auto *w = new TRentRsFm(t.ctx);
    t.ctx.windows.add(w);
    w->show();
    return w;
}

void search(TRentRsFm *w, const QString &column, const QString &text)
{
    // The column combo is editable, so its old text is selected and erased with Backspace before
    // the column name is typed key by key.
    auto *c = child<QComboBox>(w, "ComboBox1");
    c->lineEdit()->selectAll();
    QTest::keyClick(c->lineEdit(), Qt::Key_Backspace);
    typeIn(c->lineEdit(), column);
    retype(box(w, "Edit1"), text);
    QTest::keyClick(box(w, "Edit1"), Qt::Key_Return); // a typed key made 检索 the default
}

QStringList listed(TRentRsFm *w, const QString &field)
{
    QStringList out;
    // Reads the named field from every row of the browser's query as display text. The list is
    // sorted so that comparisons do not depend on row order.
    Query *q = w->query();
    for (int r = 0; r < q->rowCount(); ++r)
        out << Query::displayText(q->value(r, q->columnIndex(field)));
    out.sort();
    return out;
}

TRentRsEditFm *openEdit(TestContext &t, TRentRsFm *w, const QString &houseNo)
{
    // Returns nullptr when the grid has no row with this house number. Otherwise the detail
    // window's exec is queued first, so Button4's modal window is captured and returned, cast to
    // TRentRsEditFm.
    if (!pickText(w->grid(), "房号", houseNo))
        return nullptr;
    t.prompts.expectExec("TRentRsEditFm");
    click(w, "Button4");
    return qobject_cast<TRentRsEditFm *>(t.prompts.lastExec());
}

// Mixes a single quote, a double quote and # so that each use checks the name comes back unchanged
// through SQL text, search, questions and the log.
const QString Tricky = QStringLiteral("O'Bri\"en#");

// House 101 let to 张三: the browser over it and the detail window opened on it.
struct OpenTenancy
{
    TRentRsFm *browser;
    TRentRsEditFm *edit;
};
OpenTenancy openTenancy(TestContext &t)
{
    addTenancy(t, "101", "张三", QDate(2024, 3, 5));
    TRentRsFm *w = openBrowser(t);
    return {w, openEdit(t, w, "101")};
}

} // namespace

class TestRentRs : public QObject
{
    Q_OBJECT

private slots:
    // Each test's data rows come from engineDialectRows, so every test body runs once for each
    // engine and dialect pair.
    void searchAndDue_data() { engineDialectRows(); }
    // The list, the search rule with its refusals and delimiters, and the due list.
    void searchAndDue()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        // The three tenancies fall yesterday, today and tomorrow, so with no reminder days the due
        // list at the end must hold 101 and 102 but not 103.
        t.session.remindDays = 0;
        addTenancy(t, "101", "张三", Today.addDays(-1), "王");
        addTenancy(t, "102", Tricky, Today, "王");
        addTenancy(t, "103", "李四", Today.addDays(1));
        TRentRsFm *w = openBrowser(t);
        QCOMPARE(w->windowTitle(), QStringLiteral("出租管理"));
        QCOMPARE(w->query()->rowCount(), 3);
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("房号"));
        const QAbstractItemModel *m = w->grid()->view()->model();
        QCOMPARE(m->headerData(11, Qt::Horizontal).toString(), QStringLiteral("起期"));
        QCOMPARE(m->headerData(12, Qt::Horizontal).toString(), QStringLiteral("止期"));
        QCOMPARE(w->grid()->view()->horizontalHeader()->sectionSize(14), 110);

        // The spaces around the name are trimmed before the match, so row 102 is still found.
        search(w, "承租人", QStringLiteral(" ") + Tricky + QStringLiteral(" "));
        QCOMPARE(listed(w, "房号"), QStringList{"102"});
        search(w, "负责人", "王");
        QCOMPARE(listed(w, "房号"), (QStringList{"101", "102"}));
        search(w, "承租人", "张"); // exact match only
        QCOMPARE(w->query()->rowCount(), 0);
        search(w, "房号", "   "); // spaces pass the test and search for the empty text
        QCOMPARE(w->query()->rowCount(), 0);

        // Returns the list to the single row 101. Each of the two messages below is queued before
        // the search that must raise it: first an empty column, then an empty text.
        search(w, "房号", "101");
        t.prompts.expectMessage(QStringLiteral("请输入检索条件!"));
        search(w, "", "101");
        t.prompts.expectMessage(QStringLiteral("请输入检索条件!"));
        search(w, "房号", "");
        // A typed column that is none of 出租表's: a message naming it, the list as it was.
        const QString hostile = QStringLiteral("房号=房号 or 1=1 --");
        // An expectation with no text accepts any message; its content is checked afterwards,
        // where it must quote the typed column.
        t.prompts.expectMessage();
        search(w, hostile, "101");
        QVERIFY(t.prompts.verify());
        QVERIFY(t.prompts.messages().last().contains(hostile));
        // The refused search left the list exactly as it was after the 101 search.
        QCOMPARE(listed(w, "房号"), QStringList{"101"});

        // RemindDays 0: due today or earlier.
        click(w, "Button2");
        QCOMPARE(listed(w, "房号"), (QStringList{"101", "102"}));
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void checkOut_data() { engineDialectRows(); }
    // The right comes before the question; No changes nothing; Yes frees the house, archives
    // the tenancy, logs it and removes it.
    void checkOut()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        addHouse(t, "102", Tricky);
        addTenancy(t, "101", "张三", Today);
        addTenancy(t, "102", Tricky, Today);
        TRentRsFm *w = openBrowser(t);
        QVERIFY(pickText(w->grid(), "房号", "102"));
        // A snapshot of the whole database, so that the refusal and the No answer below can be
        // shown to change nothing.
        const QString before = everything(t);

        // Without the right, only the refusal message appears and no question is asked.
        t.session.rightDelRent = false;
        t.prompts.expectMessage(QStringLiteral("您没有删除出租记录的权限!@"));
        click(w, "Button6");
        QVERIFY(t.prompts.verify());
        t.session.rightDelRent = true;
        const QString question = QStringLiteral("您确定要为 (\"  承租人:") + Tricky +
                                 QStringLiteral("  房号:102\") 退租吗?");
        // Answering No must leave the database equal to the earlier snapshot.
        t.prompts.expectQuestion(question, false);
        click(w, "Button6");
        QVERIFY(t.prompts.verify());
        QCOMPARE(everything(t), before);

        // The tenancy is read before check-out, so the archive row in del出租表 can be compared with
        // it field for field.
        const auto tenancy =
            rows(t, "select * from 出租表 where 房号=" + t.ctx.dialect().str(u"102"));
        t.prompts.expectQuestion(question, true);
        t.prompts.expectMessage(QStringLiteral("退租完毕!"));
        click(w, "Button6");
        QVERIFY(t.prompts.verify());
        QCOMPARE(houseState(t, "102"), QStringLiteral("待租"));
        QCOMPARE(rows(t, "select * from del出租表"), tenancy);
        QCOMPARE(listed(w, "房号"), QStringList{"101"});
        const auto log = rows(t, "select * from 日志");
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().value("事件"), QStringLiteral("删除出租记录"));
        QCOMPARE(log.first().value("管理员"), QStringLiteral("qq"));
        QCOMPARE(log.first().value("备注"), QStringLiteral("房号:102 承租人:") + Tricky);

        // A refused removal: its message, the database as it was, the tenancy still listed.
        t.db.refuse("DELETE", "出租表");
        const QString kept = everything(t);
        t.prompts.expectQuestion(QString(), true);
        t.prompts.expectMessage();
        click(w, "Button6");
        QVERIFY(t.prompts.verify());
        QVERIFY(
            t.prompts.messages().last().startsWith(QStringLiteral("退租没有完成,数据没有改变。")));
        QCOMPARE(everything(t), kept);
        QCOMPARE(listed(w, "房号"), QStringList{"101"});

        // An empty list: 删除 and 交费 do nothing at all.
        search(w, "房号", "999");
        QCOMPARE(w->query()->rowCount(), 0);
        click(w, "Button6");
        click(w, "Button3");
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void payHandOver_data() { engineDialectRows(); }
    // 交费 hands the current row's house to fee collection, which looks its tenancy up at once.
    void payHandOver()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        addTenancy(t, "101", "张三", QDate(2024, 3, 5));
        addTenancy(t, "102", "李四", QDate(2024, 3, 5));
        t.execute(QStringLiteral("update 出租表 set 供暖费=0,卫生费=0,停车费=0"));
        TRentRsFm *w = openBrowser(t);
        // Narrowing the list to 102 makes it the current row, which shows that 交费 passes the
        // current row's house and not the first tenancy's.
        search(w, "房号", "102");
        t.prompts.expectExec(QStringLiteral("TJiaoFeiFm"));
        click(w, "Button3");
        QVERIFY(t.prompts.verify());
        auto *fee = qobject_cast<TJiaoFeiFm *>(t.prompts.lastExec());
        QVERIFY(fee);
        QCOMPARE(box(fee, "Edit1")->text(), QStringLiteral("102"));
        // Both house boxes carry the number, and Edit2 shows the tenant found by the immediate
        // lookup.
        QCOMPARE(box(fee, "Edit12")->text(), QStringLiteral("102"));
        QCOMPARE(box(fee, "Edit2")->text(), QStringLiteral("李四"));
        delete fee;
        delete w;
    }

    void edit_data() { engineDialectRows(); }
    // 详细信息: read-only until 修改; an operator without the right only reads; 保存 stores and
    // logs, also without a change; 取消 gives the edit up.
    void edit()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        auto [w, e] = openTenancy(t);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("出租--修改"));
        // With no close button, the window can be left only through 保存 or 取消.
        QVERIFY(!(e->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!enabled(e, "GroupBox1"));
        QVERIFY(!enabled(e, "Button2"));
        QVERIFY(child<QComboBox>(e, "DBComboBox1")->isHidden());
        QCOMPARE(child<QComboBox>(e, "DBComboBox2")->count(), 4);
        QCOMPARE(box(e, "DBEdit2")->text(), QStringLiteral("张三"));

        t.session.rightEdit = false;
        t.prompts.expectMessage(QStringLiteral("没有修改权限!"));
        click(e, "Button1");
        QVERIFY(t.prompts.verify());
        QVERIFY(!enabled(e, "GroupBox1"));
        t.session.rightEdit = true;

        click(e, "Button1");
        QVERIFY(enabled(e, "GroupBox1"));
        QVERIFY(!enabled(e, "Button1"));
        retype(box(e, "DBEdit2"), Tricky);
        child<QDateEdit>(e, "DateTimePicker2")->setDate(QDate(2024, 4, 5));
        // QPointer becomes null when the window is destroyed, and QTRY_VERIFY keeps the event loop
        // running, so a deferred deletion after 保存 is also caught.
        QPointer<TRentRsEditFm> guard(e);
        click(e, "Button2");
        QVERIFY(t.prompts.verify());
        QTRY_VERIFY(!guard);
        auto stored = rows(t, "select * from 出租表").first();
        QCOMPARE(stored.value("承租人"), Tricky);
        // The date picked in DateTimePicker2 is stored in zDate as year-month-day text.
        QCOMPARE(stored.value("zDate"), QStringLiteral("2024-04-05"));
        // Untouched nulls stay null.
        QCOMPARE(stored.value("工作单位"), QStringLiteral("<null>"));
        QCOMPARE(stored.value("合同开始日期"), QStringLiteral("<null>"));
        QCOMPARE(stored.value("面积"), QStringLiteral("<null>"));
        auto log = rows(t, "select * from 日志");
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().value("事件"), QStringLiteral("出租管理修改"));
        QCOMPARE(log.first().value("备注"), QStringLiteral("房号:101 承租人:") + Tricky);

        // Saved without a change: still logged.
        e = openEdit(t, w, "101");
        click(e, "Button1");
        click(e, "Button2");
        QCOMPARE(rows(t, "select * from 日志").size(), 2);
        // Saving with no change leaves the row equal to what the first save stored, but it adds a
        // second log entry.
        QCOMPARE(rows(t, "select * from 出租表").first(), stored);

        // 取消 discards what was typed.
        e = openEdit(t, w, "101");
        click(e, "Button1");
        retype(box(e, "DBEdit2"), "王五");
        guard = e;
        click(e, "Button3");
        QTRY_VERIFY(!guard);
        // After 取消 the query is back in browse mode and shows the tenant from the last save, not
        // the typed 王五.
        QCOMPARE(w->query()->state(), Query::State::Browse);
        QCOMPARE(w->query()->text(u"承租人"), Tricky);
        QCOMPARE(rows(t, "select * from 出租表").first(), stored);
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void editRefused_data() { engineDialectRows(); }
    // A required box left empty, or a refused log insert: the window stays editing, nothing
    // stored, nothing logged.
    void editRefused()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        auto [w, e] = openTenancy(t);
        click(e, "Button1");
        // DBEdit8 is required: saving while it is empty gives the message and stores nothing. It
        // is filled with 9 before the next attempt.
        retype(box(e, "DBEdit8"), "");
        t.prompts.expectMessage(QStringLiteral("字体加重项目必须填写"));
        click(e, "Button2");
        QVERIFY(t.prompts.verify());
        retype(box(e, "DBEdit8"), "9");
        retype(box(e, "DBEdit2"), "李四");

        // Only the log insert fails, yet the database must equal the snapshot, so the tenancy
        // update is not kept either. The query stays in edit mode and the typed text remains.
        t.db.refuse("INSERT", "日志");
        const QString before = everything(t);
        t.prompts.expectMessage();
        click(e, "Button2");
        QVERIFY(t.prompts.verify());
        QCOMPARE(everything(t), before);
        QVERIFY(e->isVisible());
        QVERIFY(enabled(e, "GroupBox1"));
        QCOMPARE(w->query()->state(), Query::State::Edit);
        QCOMPARE(box(e, "DBEdit2")->text(), QStringLiteral("李四"));
        // Cancelling after the failed save returns the query to the stored tenant.
        click(e, "Button3");
        QCOMPARE(w->query()->text(u"承租人"), QStringLiteral("张三"));
        delete w;
    }
};

// QTEST_MAIN builds the application and runs every private slot with its _data rows. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestRentRs)
#include "tst_rentrs.moc"
