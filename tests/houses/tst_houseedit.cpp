/*
 * Exercises the house edit window, which the register's 修改 opens on its current row: each test
 * shows a register window, moves its query onto the wanted house, and takes the edit window
 * through prompts.expectExec and lastExec. The boxes show the register's row, 保存 writes it back
 * and adds a 房屋管理修改 record to 日志, and the register's query returns to Browse. Cancelling by
 * button, frame or Esc restores the row and writes nothing. A save the database refuses keeps the
 * window open with the query still in Edit.
 */
#include "HouseEditUt.h"
#include "HouseManageUt.h"
#include "ListWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace ListWindow;

class TestHouseEdit : public QObject
{
    Q_OBJECT

    // The register on the given house, and the edit window its 修改 opens.
    struct Desk
    {
        THouseManageFm *reg = nullptr;
        THouseEditFm *edit = nullptr;
    };
    static Desk open(TestContext &t, const QString &houseNo)
    {
        Desk d;
        d.reg = new THouseManageFm(t.ctx);
        t.ctx.windows.add(d.reg);
        d.reg->show();
        d.edit = openEdit(t, d.reg, houseNo);
        return d;
    }
    // Moves the register's query to the matching row by scanning all rows; with no match it stays
    // on its current row, and with several it ends on the last match.
    static THouseEditFm *openEdit(TestContext &t, THouseManageFm *reg, const QString &houseNo)
    {
        Query *q = reg->query();
        for (int row = 0; row < q->rowCount(); ++row) {
            if (Query::displayText(q->value(row, q->columnIndex(u"房号"))) == houseNo)
                q->moveTo(row);
        }
        t.prompts.expectExec("THouseEditFm");
        // Button2 is the register's 修改, run as an exec'd window, so its instance is collected
        // through the prompts.
        child<QAbstractButton>(reg, "Button2")->click();
        return qobject_cast<THouseEditFm *>(t.prompts.lastExec());
    }
    static void retype(QWidget *w, const char *name, const QString &text)
    {
        ListWindow::retype(child<QLineEdit>(w, name), text);
    }
    static void retypeMemo(QWidget *w, const char *name, const QString &text)
    {
        auto *e = child<QPlainTextEdit>(w, name);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        typeIn(e, text);
    }
    // Each 日志 row is joined as event|admin|note so whole records compare in one list.
    static QStringList logRows(TestContext &t)
    {
        QStringList out;
        Query q(*t.connection);
        q.setSql("select * from 日志");
        q.open();
        for (int row = 0; row < q.rowCount(); ++row) {
            q.moveTo(row);
            out << q.text(u"事件") + u'|' + q.text(u"管理员") + u'|' + q.text(u"备注");
        }
        return out;
    }

private slots:
    void save_data() { engineDialectRows(); }
    // The boxes are the register's row; 保存 stores the row and logs the new number.
    void save()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        // Rent 900, power 7, water 8; DBEdit2 shows the power and DBEdit4 the rent.
        t.addHouse("101", "张三", "900", 7, 8);
        // A tenancy row points at 101 so the test can check that renumbering the house leaves it
        // untouched.
        t.execute(QStringLiteral("insert into 出租表(房号,承租人) values(%1,%2)")
                      .arg(t.ctx.dialect().str(u"101"), t.ctx.dialect().str(u"张三")));
        Desk d = open(t, "101");
        QVERIFY(d.edit);
        QCOMPARE(d.edit->windowTitle(), QStringLiteral("编辑房屋信息"));
        QCOMPARE(child<QLineEdit>(d.edit, "DBEdit1")->text(), QStringLiteral("101"));
        QCOMPARE(child<QLineEdit>(d.edit, "DBEdit2")->text(), QStringLiteral("7"));
        QCOMPARE(child<QLineEdit>(d.edit, "DBEdit4")->text(), QStringLiteral("900"));
        QCOMPARE(child<QComboBox>(d.edit, "DBComboBox1")->currentText(), QStringLiteral("单间"));
        QCOMPARE(child<QComboBox>(d.edit, "DBComboBox1")->count(), 4);
        QCOMPARE(child<QComboBox>(d.edit, "DBComboBox2")->count(), 9);
        auto *state = child<QComboBox>(d.edit, "DBComboBox3");
        // The state list offers only 待租, yet the box shows the stored tenant 张三, and typing into
        // its line edit does not change that.
        QCOMPARE(state->count(), 1);
        QCOMPARE(state->itemText(0), QStringLiteral("待租"));
        QCOMPARE(state->currentText(), QStringLiteral("张三"));
        // Nothing typed reaches the state.
        typeIn(state->lineEdit(), "x'\"");
        QCOMPARE(state->currentText(), QStringLiteral("张三"));

        const QString number = "1\"0'#1";
        retype(d.edit, "DBEdit1", number);
        auto *kind = child<QComboBox>(d.edit, "DBComboBox1");
        kind->lineEdit()->selectAll();
        typeIn(kind->lineEdit(), QStringLiteral("两室一厅"));
        retypeMemo(d.edit, "DBMemo2", "备\"'#注");
        retype(d.edit, "DBEdit5", "55.5");
        child<QAbstractButton>(d.edit, "Button1")->click();
        QVERIFY(t.prompts.verify());
        // Saving closes the window; QTRY_VERIFY polls until it has left the context's window list.
        QTRY_VERIFY(!t.ctx.windows.find<THouseEditFm>());

        const QMap<QString, QString> h = t.house(number);
        QCOMPARE(h.value("房号"), number);
        QCOMPARE(h.value("房屋类型"), QStringLiteral("两室一厅"));
        QCOMPARE(h.value("房租"), QStringLiteral("900")); // the kind does not bring its rent here
        QCOMPARE(h.value("备注"), QStringLiteral("备\"'#注"));
        QCOMPARE(h.value("面积"), QStringLiteral("55.5"));
        QCOMPARE(h.value("状态"), QStringLiteral("张三"));
        QCOMPARE(h.value("楼层"), QStringLiteral("3"));
        QCOMPARE(t.rowCount("select * from 房屋表"), 1);
        QCOMPARE(t.column("select * from 出租表", "房号"), QStringList{"101"});
        // One log record: event 房屋管理修改, admin qq, and the new number as its note.
        QCOMPARE(logRows(t), QStringList{QStringLiteral("房屋管理修改|qq|房号:") + number});
        QCOMPARE(d.reg->query()->state(), Query::State::Browse);
        delete d.reg;
    }

    void freeHouse_data() { engineDialectRows(); }
    // 待租 chosen for a let house frees it; a null state saved untouched stays null.
    void freeHouse()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        t.addHouse("101", "张三");
        t.addHouse("102", QVariant());
        Desk d = open(t, "101");
        auto *state = child<QComboBox>(d.edit, "DBComboBox3");
        state->setFocus();
        // Down selects 待租, the only list item, replacing the tenant.
        QTest::keyClick(state, Qt::Key_Down);
        QCOMPARE(state->currentText(), QStringLiteral("待租"));
        child<QAbstractButton>(d.edit, "Button1")->click();
        QCOMPARE(t.house("101").value("状态"), QStringLiteral("待租"));

        d.edit = openEdit(t, d.reg, "102");
        QVERIFY(d.edit);
        // A null state shows as empty; saved untouched it is written back as null, not as an empty
        // string.
        QCOMPARE(child<QComboBox>(d.edit, "DBComboBox3")->currentText(), QString());
        child<QAbstractButton>(d.edit, "Button1")->click();
        QCOMPARE(t.house("102").value("状态"), QStringLiteral("<null>"));
        QCOMPARE(t.rowCount("select * from 日志"), 2); // a save without change still logs
        QVERIFY(t.prompts.verify());
        delete d.reg;
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("关闭") << "button";
        QTest::newRow("the frame") << "frame";
        QTest::newRow("Esc") << "esc";
    }
    // 关闭, the frame and Esc give the edit up: the register's row shows the stored values
    // again, nothing stored, nothing logged.
    void cancel()
    {
        QFETCH(QString, way);
        TestContext t(Engine::SQLite);
        t.addHouse("101", "待租");
        Desk d = open(t, "101");
        // Number and power are changed so that giving up can be seen to restore the stored 101 and
        // 0.
        retype(d.edit, "DBEdit1", "999");
        retype(d.edit, "DBEdit2", "5");
        QPointer<THouseEditFm> guard(d.edit);
        if (way == u"button")
            child<QAbstractButton>(d.edit, "Button2")->click();
        else if (way == u"frame")
            d.edit->close();
        else
            QTest::keyClick(child<QLineEdit>(d.edit, "DBEdit1"), Qt::Key_Escape);
        QTRY_VERIFY(!guard);
        QCOMPARE(d.reg->query()->state(), Query::State::Browse);
        QCOMPARE(d.reg->query()->text(u"房号"), QStringLiteral("101"));
        QCOMPARE(t.house("101").value("电数"), QStringLiteral("0"));
        QCOMPARE(t.rowCount("select * from 日志"), 0);
        QVERIFY(t.prompts.verify());
        delete d.reg;
    }

    // The rent is money: digits, one point, four decimals; it is stored as typed.
    void rentBox()
    {
        TestContext t(Engine::SQLite);
        t.addHouse("101", "待租");
        Desk d = open(t, "101");
        // Trace: a is dropped, the second point is dropped, and 7 and 8 fall past four decimals,
        // leaving 12.3456, which is stored and shown in the register's row as typed.
        retype(d.edit, "DBEdit4", "1a2.3.45678");
        QCOMPARE(child<QLineEdit>(d.edit, "DBEdit4")->text(), QStringLiteral("12.3456"));
        child<QAbstractButton>(d.edit, "Button1")->click();
        QVERIFY(t.prompts.verify());
        QCOMPARE(d.reg->query()->text(u"房租"), QStringLiteral("12.3456"));
        delete d.reg;
    }

    void refused_data() { engineDialectRows(); }
    // A value the database refuses: its message, the window stays in editing, no log record;
    // put right, the same window saves.
    void refused()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        t.addHouse("101", "待租");
        Desk d = open(t, "101");
        // Non-numeric power: the database refuses it, and any message text is accepted as long as
        // it is not empty.
        retype(d.edit, "DBEdit2", "很多");
        t.prompts.expectMessage();
        child<QAbstractButton>(d.edit, "Button1")->click();
        QVERIFY(t.prompts.verify());
        QVERIFY(!t.prompts.messages().constLast().isEmpty());
        QVERIFY(d.edit->isVisible());
        // The query stays in Edit, so the same window can save again once the value is corrected.
        QCOMPARE(d.reg->query()->state(), Query::State::Edit);
        QCOMPARE(t.rowCount("select * from 日志"), 0);
        QCOMPARE(child<QLineEdit>(d.edit, "DBEdit2")->text(), QStringLiteral("很多"));
        retype(d.edit, "DBEdit2", "12");
        QPointer<THouseEditFm> guard(d.edit);
        child<QAbstractButton>(d.edit, "Button1")->click();
        QTRY_VERIFY(!guard);
        QCOMPARE(t.house("101").value("电数"), QStringLiteral("12"));
        QCOMPARE(t.rowCount("select * from 日志"), 1);
        QVERIFY(t.prompts.verify());
        delete d.reg;
    }
};

QTEST_MAIN(TestHouseEdit)
#include "tst_houseedit.moc"
