/*
 * Checks the data-clearing window. Its six check boxes map by position to the tables in
 * clearedTables, and 保存 runs a fixed prompt sequence: password, confirmation, then completion. The
 * tables in keptTables must never change. Each test seeds rows with fill(), snapshots every
 * table's row count with counts(), ticks boxes with tick(), queues the expected prompts and
 * clicks. It then compares a fresh snapshot with the old one, where only the ticked tables should
 * drop to zero.
 */
#include "DataClearUt.h"
#include "ListWindow.h"

#include <QCheckBox>
#include <QGroupBox>

using ListWindow::Shown;

namespace {

// Box order, which is also the order the deletes run in.
const char *const clearedTables[] = {"del出租表", "出租表", "房屋表", "日志", "收费表", "退款表"};
// Never touched, whatever is ticked.
const char *const keptTables[] = {"admin", "系统表", "房屋类型", "收费项目", "付费类型", "朝向"};

} // namespace

class TestDataClear : public QObject
{
    Q_OBJECT

    // A row in each business table, two in some, so "emptied" is not "had nothing".
    static void fill(TestContext &desk)
    {
        Connection &c = *desk.connection;
        // Seeded counts: 房屋表 2, 出租表 1, del出租表 1, 收费表 2, 退款表 1, 日志 1.
        c.execute(QStringLiteral("insert into 房屋表(房号,状态) values('101','张三')"));
        c.execute(QStringLiteral("insert into 房屋表(房号,状态) values('102','待租')"));
        c.execute(QStringLiteral("insert into 出租表(房号,承租人) values('101','张三')"));
        c.execute(QStringLiteral("insert into del出租表(房号,承租人) values('103','李四')"));
        c.execute(
            QStringLiteral("insert into 收费表(房号,合计,状态) values('101','500','已交费')"));
        c.execute(QStringLiteral("insert into 收费表(房号,合计,状态) values('101','20','未交')"));
        c.execute(QStringLiteral("insert into 退款表(房号,金额) values('103','100')"));
        c.execute(QStringLiteral("insert into 日志(事件,管理员) values('退房','qq')"));
    }

    static QMap<QString, int> counts(TestContext &desk)
    {
        // Keyed by table name, so one QCOMPARE of two maps reports any table whose count moved.
        QMap<QString, int> out;
        for (const char *t : clearedTables)
            out[QString::fromUtf8(t)] =
                desk.count(QStringLiteral("select * from ") + QString::fromUtf8(t));
        for (const char *t : keptTables)
            out[QString::fromUtf8(t)] =
                desk.count(QStringLiteral("select * from ") + QString::fromUtf8(t));
        return out;
    }

    static void tick(const Shown<TDataClearFm> &w, const QList<int> &boxes)
    {
        for (int i : boxes)
            w.click(qPrintable(QStringLiteral("CheckBox%1").arg(i + 1)));
    }

private slots:
    void initTestCase() { TestDatabase::engines(); }

    void opening()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        Shown w(new TDataClearFm(desk.ctx));
        QCOMPARE(w->windowTitle(), QStringLiteral("数据初始化---请慎重使用"));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(w.child<QGroupBox>("GroupBox1")->title(),
                 QStringLiteral("将删除所选择的表内的所有信息:"));
        // The first box is captioned 历史出租表 although the table it empties is del出租表.
        const QStringList captions{"历史出租表", "出租表", "房屋表", "日志", "收费表", "退款表"};
        for (int i = 0; i < 6; ++i) {
            auto *box = w.child<QCheckBox>(qPrintable(QStringLiteral("CheckBox%1").arg(i + 1)));
            QCOMPARE(box->text(), captions[i]);
            QVERIFY(!box->isChecked());
        }
    }

    // Each box empties its own table and nothing else; the protected tables never change.
    void clear_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QList<int>>("ticked");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e) + u' ';
            // One row per single box, named after its table, plus none, all and a pair.
            for (int i = 0; i < 6; ++i)
                QTest::newRow(qPrintable(n + QString::fromUtf8(clearedTables[i])))
                    << e << QList<int>{i};
            QTest::newRow(qPrintable(n + QStringLiteral("none"))) << e << QList<int>{};
            QTest::newRow(qPrintable(n + QStringLiteral("all")))
                << e << QList<int>{0, 1, 2, 3, 4, 5};
            QTest::newRow(qPrintable(n + QStringLiteral("charges and refunds")))
                << e << QList<int>{4, 5};
        }
    }
    void clear()
    {
        QFETCH(Engine, engine);
        QFETCH(QList<int>, ticked);
        TestContext desk(engine, QStringLiteral("s"));
        // Seeding comes before the snapshot, so a zero afterwards means the rows were removed, not
        // that the table was already empty.
        fill(desk);
        const QMap<QString, int> before = counts(desk);
        Shown w(new TDataClearFm(desk.ctx));
        tick(w, ticked);
        // Prompts are queued in the order the window raises them; the log check below confirms the
        // password prompt's label.
        desk.prompts.expectPassword(QStringLiteral("pilt"), true, QStringLiteral("输入密码"));
        desk.prompts.expectQuestion(QStringLiteral("您是否真的要删除?"), true);
        desk.prompts.expectMessage(QStringLiteral("清理完毕！"));
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        QVERIFY(desk.prompts.log().contains(
            QStringLiteral("password: 输入正确的密码后才能执行删除任务:")));
        QTRY_VERIFY(w.gone());

        // Example: ticked {4, 5} sets 收费表 from 2 to 0 and 退款表 from 1 to 0; every other count stays
        // as snapshotted.
        QMap<QString, int> expected = before;
        for (int i : ticked)
            expected[QString::fromUtf8(clearedTables[i])] = 0;
        QCOMPARE(counts(desk), expected);
    }

    // Anything but exactly "pilt" (a cancelled prompt gives the empty default) changes nothing
    // and leaves the window open with its boxes.
    void wrongPassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::newRow("wrong") << "pilot" << true;
        QTest::newRow("case") << "Pilt" << true;
        QTest::newRow("upper") << "PILT" << true;
        QTest::newRow("leading blank") << " pilt" << true;
        QTest::newRow("trailing blank") << "pilt " << true;
        QTest::newRow("empty") << "" << true;
        // The correct text is also refused when the dialog is cancelled.
        QTest::newRow("cancelled after typing") << "pilt" << false;
    }
    void wrongPassword()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        fill(desk);
        const QMap<QString, int> before = counts(desk);
        Shown w(new TDataClearFm(desk.ctx));
        // Ticks CheckBox1, CheckBox3 and CheckBox6; CheckBox2 is left off to show the boxes keep
        // their exact state after the refusal.
        tick(w, {0, 2, 5});
        desk.prompts.expectPassword(typed, ok);
        // No question is queued, so asking for confirmation after a wrong password would fail
        // verify().
        desk.prompts.expectMessage(QStringLiteral("密码错误!"));
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        QVERIFY(w->isVisible());
        QCOMPARE(counts(desk), before);
        QVERIFY(w.child<QCheckBox>("CheckBox1")->isChecked());
        QVERIFY(!w.child<QCheckBox>("CheckBox2")->isChecked());
        QVERIFY(w.child<QCheckBox>("CheckBox6")->isChecked());
    }

    void confirmationNo()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        fill(desk);
        const QMap<QString, int> before = counts(desk);
        Shown w(new TDataClearFm(desk.ctx));
        tick(w, {0, 1, 2, 3, 4, 5});
        desk.prompts.expectPassword(QStringLiteral("pilt"));
        // Answering no stops the run: no completion message is queued and every count stays the
        // same.
        desk.prompts.expectQuestion(QStringLiteral("您是否真的要删除?"), false);
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        QVERIFY(w->isVisible());
        QCOMPARE(counts(desk), before);
    }

    // A failing delete undoes the whole clean-up: every table as before, the engine's message
    // is shown and the window stays.
    void failureChangesNothing()
    {
        for (Engine e : TestDatabase::engines()) {
            TestContext desk(e, QStringLiteral("a"));
            fill(desk);
            // 房屋表 is third in delete order, so del出租表 and 出租表 are already emptied when the failure
            // hits. Equal counts afterwards show those deletes were undone too.
            desk.db.refuse(QStringLiteral("DELETE"), QStringLiteral("房屋表"));
            const QMap<QString, int> before = counts(desk);
            Shown w(new TDataClearFm(desk.ctx));
            tick(w, {0, 1, 2, 3, 4, 5});
            desk.prompts.expectPassword(QStringLiteral("pilt"));
            desk.prompts.expectQuestion(QStringLiteral("您是否真的要删除?"), true);
            desk.prompts.expectMessage();
            w.click("Button1");
            QVERIFY(desk.prompts.verify());
            // The first message shown carries the refusal text raised by the failing delete.
            QVERIFY(desk.prompts.messages().first().contains(u"refused by test"));
            QVERIFY(w->isVisible());
            QCOMPARE(counts(desk), before);
        }
    }

    // Emptying the houses alone leaves tenancies and charges; a new window starts cleared.
    void housesAloneThenReopen()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        fill(desk);
        {
            Shown w(new TDataClearFm(desk.ctx));
            // Index 2 is CheckBox3, the houses table only.
            tick(w, {2});
            desk.prompts.expectPassword(QStringLiteral("pilt"));
            desk.prompts.expectQuestion(QStringLiteral("您是否真的要删除?"), true);
            desk.prompts.expectMessage(QStringLiteral("清理完毕！"));
            w.click("Button1");
            QTRY_VERIFY(w.gone());
        }
        QCOMPARE(desk.count(QStringLiteral("select * from 房屋表")), 0);
        // 出租表 keeps its one seeded row and 收费表 its two.
        QCOMPARE(desk.count(QStringLiteral("select * from 出租表")), 1);
        QCOMPARE(desk.count(QStringLiteral("select * from 收费表")), 2);
        // A second window after the first was deleted must start with every box clear.
        Shown w(new TDataClearFm(desk.ctx));
        for (int i = 1; i <= 6; ++i)
            QVERIFY(
                !w.child<QCheckBox>(qPrintable(QStringLiteral("CheckBox%1").arg(i)))->isChecked());
        // Button2 closes without prompts, so verify() below expects none.
        w.click("Button2");
        QTRY_VERIFY(w.gone());
        QVERIFY(desk.prompts.verify());
    }
};

QTEST_MAIN(TestDataClear)
#include "tst_dataclear.moc"
