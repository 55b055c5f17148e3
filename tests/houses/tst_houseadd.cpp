/*
 * Exercises the house entry window through Qt Test: each slot builds a TestContext on SQLite or,
 * through engineDialectRows, on every engine in both dialects, opens the window, types and clicks
 * as an operator would, then checks the widgets and the rows stored in 房屋表. Every message a click
 * should raise is announced first with t.prompts.expectMessage, and t.prompts.verify at the end
 * checks that the expected prompts were the ones shown. The numbering tests follow the window's
 * counter: 生成 (Button3) loads it from the start box, and a successful save with the tick on moves
 * it one further and writes it into the number box. A refused or duplicate save does not move it.
 */
#include "HouseAddUt.h"
#include "HouseManageUt.h"
#include "ListWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace ListWindow;

class TestHouseAdd : public QObject
{
    Q_OBJECT

    // The entry window, shown and reset as the register's 添加 leaves it.
    static THouseAddFm *open(TestContext &t)
    {
        auto *w = new THouseAddFm(t.ctx);
        t.ctx.windows.add(w);
        w->show();
        return w;
    }
    static QLineEdit *edit(THouseAddFm *w, const char *name) { return child<QLineEdit>(w, name); }
    // Empties the box by selecting all and pressing Backspace rather than calling clear(), so the
    // emptying passes through the box's key handling before the new text is typed.
    static void retype(THouseAddFm *w, const char *name, const QString &text)
    {
        QLineEdit *e = edit(w, name);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        typeIn(e, text);
    }
    static void click(THouseAddFm *w, const char *name)
    {
        child<QAbstractButton>(w, name)->click();
    }
    // The expected message is queued before the click because the save raises its prompt during
    // the click; an empty message only checks that some prompt appeared.
    static void save(TestContext &t, THouseAddFm *w, const QString &message)
    {
        t.prompts.expectMessage(message);
        click(w, "Button1");
    }

private slots:
    // A fresh window holds an empty number, the first of four kinds with its rent 500, zero
    // counts, 东 out of nine facings, the numbering panel hidden, start value 1 and counter 0.
    void initialValues()
    {
        TestContext t(Engine::SQLite);
        THouseAddFm *w = open(t);
        QCOMPARE(w->windowTitle(), QStringLiteral("添加房屋信息"));
        QCOMPARE(edit(w, "Edit1")->text(), QString());
        auto *kind = child<QComboBox>(w, "ComboBox1");
        QVERIFY(!kind->isEditable());
        QCOMPARE(kind->currentText(), QStringLiteral("单间"));
        QCOMPARE(kind->count(), 4);
        QCOMPARE(edit(w, "Edit6")->text(), QStringLiteral("500"));
        QCOMPARE(edit(w, "Edit2")->text(), QStringLiteral("0"));
        QCOMPARE(edit(w, "Edit3")->text(), QStringLiteral("0"));
        QCOMPARE(edit(w, "Edit4")->text(), QString());
        QCOMPARE(edit(w, "Edit5")->text(), QString());
        auto *facing = child<QComboBox>(w, "ComboBox2");
        QCOMPARE(facing->currentText(), QStringLiteral("东"));
        QCOMPARE(facing->count(), 9);
        QCOMPARE(child<QPlainTextEdit>(w, "Memo1")->toPlainText(), QString());
        QCOMPARE(child<QPlainTextEdit>(w, "Memo2")->toPlainText(), QString());
        QVERIFY(!child<QCheckBox>(w, "CheckBox1")->isChecked());
        QVERIFY(!child<QWidget>(w, "Panel1")->isVisible());
        QCOMPARE(edit(w, "Edit7")->text(), QStringLiteral("1"));
        QCOMPARE(w->height(), THouseAddFm::PlainHeight);
        QCOMPARE(w->counter(), 0);

        // The numbering panel and the window height follow the tick; the counter stays.
        click(w, "CheckBox1");
        QVERIFY(child<QWidget>(w, "Panel1")->isVisible());
        QCOMPARE(w->height(), THouseAddFm::NumberingHeight);
        click(w, "Button3");
        QCOMPARE(w->counter(), 1);
        click(w, "CheckBox1");
        QVERIFY(!child<QWidget>(w, "Panel1")->isVisible());
        QCOMPARE(w->height(), THouseAddFm::PlainHeight);
        QCOMPARE(w->counter(), 1);
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void digitBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("pasted"); // after Backspace and pasting "95"
        // For the count boxes only digits pass: "1a.-2 3,\"'4" keeps 1234, Backspace leaves 123,
        // pasting "9.5" is refused whole, and pasting "95" gives 12395.
        for (const char *b : {"Edit2", "Edit3", "Edit7"})
            QTest::newRow(b) << QString::fromLatin1(b) << "1a.-2 3,\"'4"
                             << "1234"
                             << "12395";
        // The rent is money: one point, four decimals at most.
        QTest::newRow("Edit6") << "Edit6"
                               << "1a.-2 3,\"'4"
                               << "1.234"
                               << "1.2395";
        // The second point is dropped: "12.3.4" keeps 12.34, Backspace leaves 12.3, and "95" fits
        // within four decimals as 12.395.
        QTest::newRow("Edit6 two points") << "Edit6"
                                          << "12.3.4"
                                          << "12.34"
                                          << "12.395";
        // Typing stops at four decimals, so "0.123456" keeps 0.1234; after Backspace gives 0.123,
        // pasting "95" would make five decimals and is refused whole.
        QTest::newRow("Edit6 five decimals") << "Edit6"
                                             << "0.123456"
                                             << "0.1234"
                                             << "0.123";
    }
    // Typed and pasted non-digits never reach the count and rent boxes; Backspace works.
    void digitBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, pasted);
        TestContext t(Engine::SQLite);
        THouseAddFm *w = open(t);
        auto *e = w->findChild<QLineEdit *>(box);
        e->clear();
        typeIn(e, typed);
        QCOMPARE(e->text(), kept);
        QTest::keyClick(e, Qt::Key_Backspace);
        // The expected text after Backspace is the kept text minus its last character, and the
        // "9.5" paste must leave exactly that, showing a paste holding any refused character is
        // rejected entirely rather than filtered.
        const QString left = kept.chopped(1);
        QCOMPARE(e->text(), left);
        QApplication::clipboard()->setText("9.5");
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), left);
        QApplication::clipboard()->setText("95");
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), pasted);
        delete w;
    }

    // The kind is chosen from the list, never typed; choosing one brings its rent.
    void kindList()
    {
        TestContext t(Engine::SQLite);
        THouseAddFm *w = open(t);
        auto *kind = child<QComboBox>(w, "ComboBox1");
        kind->setFocus();
        // The kind box is not editable, so typed characters leave both the kind and its rent as
        // they were.
        typeIn(kind, QStringLiteral("两三x"));
        QCOMPARE(kind->currentText(), QStringLiteral("单间"));
        QCOMPARE(edit(w, "Edit6")->text(), QStringLiteral("500"));
        // Down moves to the next kind, 一室一厅, and its rent 900 is copied into the rent box.
        QTest::keyClick(kind, Qt::Key_Down);
        QCOMPARE(kind->currentText(), QStringLiteral("一室一厅"));
        QCOMPARE(edit(w, "Edit6")->text(), QStringLiteral("900"));
        // The rent box can still be overwritten, and a click selects it whole for that.
        QLineEdit *rent = edit(w, "Edit6");
        // A click near the left edge would normally only place the cursor; the whole text being
        // selected shows the box selects itself on click.
        QTest::mouseClick(rent, Qt::LeftButton, {}, QPoint(5, rent->height() / 2));
        QCOMPARE(rent->selectedText(), QStringLiteral("900"));
        QLineEdit *number = edit(w, "Edit1");
        typeIn(number, "A-101");
        QTest::mouseClick(number, Qt::LeftButton, {}, QPoint(5, number->height() / 2));
        QCOMPARE(number->selectedText(), QStringLiteral("A-101"));
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void batch_data() { engineDialectRows(); }
    // 101 generated, three saves: 101, 102, 103 alike, the box ends at 104.
    void batch()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        THouseAddFm *w = open(t);
        click(w, "CheckBox1");
        retype(w, "Edit7", "101");
        // 生成 puts the start value 101 into both the number box and the counter.
        click(w, "Button3");
        QCOMPARE(edit(w, "Edit1")->text(), QStringLiteral("101"));
        typeIn(edit(w, "Edit4"), "3");
        typeIn(child<QPlainTextEdit>(w, "Memo1"), QStringLiteral("空调"));
        // Each save stores the current number and then writes the next one in, so the three saves
        // store 101, 102 and 103 and leave 104 behind.
        for (int i = 0; i < 3; ++i)
            save(t, w, "成功!");
        QCOMPARE(edit(w, "Edit1")->text(), QStringLiteral("104"));
        QCOMPARE(w->counter(), 104);
        QCOMPARE(t.column("select 房号 from 房屋表 order by 房号", "房号"),
                 (QStringList{"101", "102", "103"}));
        QMap<QString, QString> expected = t.house("101");
        QCOMPARE(expected.value("状态"), QStringLiteral("待租"));
        QCOMPARE(expected.value("房屋类型"), QStringLiteral("单间"));
        QCOMPARE(expected.value("房租"), QStringLiteral("500"));
        QCOMPARE(expected.value("楼层"), QStringLiteral("3"));
        // The area box was never filled; an empty area is stored as 0, and the box shows 0
        // afterwards.
        QCOMPARE(expected.value("面积"), QStringLiteral("0"));
        QCOMPARE(expected.value("朝向"), QStringLiteral("东"));
        QCOMPARE(expected.value("配套设施"), QStringLiteral("空调"));
        QCOMPARE(expected.value("备注"), QString());
        for (const QString &n : QStringList{"102", "103"}) {
            QMap<QString, QString> other = t.house(n);
            QCOMPARE(other.value("房号"), n);
            // Putting 101 back as the number makes the whole-row comparison prove that the number
            // is the only stored difference.
            other.insert("房号", "101");
            QCOMPARE(other, expected);
        }
        // Nothing but the number changed in the window.
        QCOMPARE(edit(w, "Edit4")->text(), QStringLiteral("3"));
        QCOMPARE(edit(w, "Edit5")->text(), QStringLiteral("0"));
        QVERIFY(t.prompts.verify());
        delete w;
    }

    // Numbering on without 生成, and a number typed over the generated one: the counter, not
    // the typed number, gives the next.
    void counterRules()
    {
        TestContext t(Engine::SQLite);
        THouseAddFm *w = open(t);
        click(w, "CheckBox1");
        typeIn(edit(w, "Edit1"), "A1");
        save(t, w, "成功!");
        QCOMPARE(edit(w, "Edit1")->text(), QStringLiteral("1"));
        retype(w, "Edit7", "007");
        click(w, "Button3");
        QCOMPARE(edit(w, "Edit1")->text(), QStringLiteral("7"));
        retype(w, "Edit1", "500");
        save(t, w, "成功!");
        QCOMPARE(edit(w, "Edit1")->text(), QStringLiteral("8"));
        QCOMPARE(t.column("select 房号 from 房屋表 order by 房号", "房号"),
                 (QStringList{"500", "A1"}));
        // Numbering off: the number stays.
        click(w, "CheckBox1");
        // With numbering off, this save stores 8 and the box keeps it.
        save(t, w, "成功!");
        QCOMPARE(edit(w, "Edit1")->text(), QStringLiteral("8"));
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void generateErrors()
    {
        TestContext t(Engine::SQLite);
        THouseAddFm *w = open(t);
        click(w, "CheckBox1");
        retype(w, "Edit7", "12");
        click(w, "Button3");
        // An empty start value has its own message and leaves the counter at 12.
        retype(w, "Edit7", "");
        t.prompts.expectMessage("请填写起始值!");
        click(w, "Button3");
        QCOMPARE(w->counter(), 12);
        // 99999999999 is past the int range, so 生成 fails with the general error display and
        // neither the counter nor the number box changes.
        retype(w, "Edit7", "99999999999");
        t.prompts.expectMessage(); // the general error display
        click(w, "Button3");
        QCOMPARE(w->counter(), 12);
        QCOMPARE(edit(w, "Edit1")->text(), QStringLiteral("12"));
        // 2147483647, the largest int, is still accepted.
        retype(w, "Edit7", "2147483647");
        click(w, "Button3");
        QCOMPARE(w->counter(), 2147483647);
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void required_data()
    {
        QTest::addColumn<QString>("box");
        // Number, the two counts and the rent are the required items; each row empties one of
        // them.
        for (const char *b : {"Edit1", "Edit2", "Edit3", "Edit6"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }
    // A missing bold item writes nothing; area and floor become 0 all the same.
    void required()
    {
        QFETCH(QString, box);
        TestContext t(Engine::SQLite);
        THouseAddFm *w = open(t);
        typeIn(edit(w, "Edit1"), "101");
        retype(w, qPrintable(box), "");
        save(t, w, "加粗项目为必须填写的项目,请填写完整!");
        QCOMPARE(t.rowCount("select * from 房屋表"), 0);
        // The area and floor boxes are filled with 0 even though this save was refused.
        QCOMPARE(edit(w, "Edit4")->text(), QStringLiteral("0"));
        QCOMPARE(edit(w, "Edit5")->text(), QStringLiteral("0"));
        QVERIFY(t.prompts.verify());
        delete w;
    }

    // No kinds at all: the box starts empty and no save gets past the required items.
    void noKinds()
    {
        TestContext t(Engine::SQLite);
        // The kinds are removed before the window opens, so its kind list is built empty and no
        // rent is brought in.
        t.execute("delete from 房屋类型");
        THouseAddFm *w = open(t);
        auto *kind = child<QComboBox>(w, "ComboBox1");
        QCOMPARE(kind->currentText(), QString());
        QCOMPARE(edit(w, "Edit6")->text(), QString());
        // Typing cannot supply a kind, so the save fails the required check although number and
        // rent are filled.
        typeIn(kind, QStringLiteral("单间"));
        QCOMPARE(kind->currentText(), QString());
        typeIn(edit(w, "Edit1"), "101");
        typeIn(edit(w, "Edit6"), "800");
        save(t, w, "加粗项目为必须填写的项目,请填写完整!");
        QCOMPARE(t.rowCount("select * from 房屋表"), 0);
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void rent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        // The rent is stored as a number: 0800 becomes 800, 000 becomes 0, and .5 becomes 0.5;
        // after the save the box shows the stored form.
        QTest::newRow("leading zero") << "0800"
                                      << "成功!"
                                      << "800";
        QTest::newRow("zero") << "000"
                              << "成功!"
                              << "0";
        QTest::newRow("decimals") << "1234.5678"
                                  << "成功!"
                                  << "1234.5678";
        QTest::newRow("point first") << ".5"
                                     << "成功!"
                                     << "0.5";
        // Twenty digits are refused with the rent message; no house 101 is written, so the stored
        // value read back is empty.
        QTest::newRow("too large") << "99999999999999999999"
                                   << "房租输入的不正确!"
                                   << "";
    }
    void rent()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestContext t(Engine::SQLite);
        THouseAddFm *w = open(t);
        typeIn(edit(w, "Edit1"), "101");
        retype(w, "Edit6", typed);
        save(t, w, message);
        QCOMPARE(t.house("101").value("房租"), stored);
        if (!stored.isEmpty())
            QCOMPARE(edit(w, "Edit6")->text(), stored);
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void refused_data() { engineDialectRows(); }
    // A taken number and a floor the database cannot take: nothing written, no advance.
    void refused()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        // The stored number holds both quote kinds and belongs to a let house.
        t.addHouse("1\"0'1", "张三");
        THouseAddFm *w = open(t);
        click(w, "CheckBox1");
        // The typed number has spaces around it; the duplicate test finds the stored number, and
        // the box is left holding the trimmed text.
        typeIn(edit(w, "Edit1"), " 1\"0'1 ");
        save(t, w, "保存失败,房号有重复,请换个新房号再保存!");
        QCOMPARE(edit(w, "Edit1")->text(), QStringLiteral("1\"0'1"));
        QCOMPARE(t.rowCount("select * from 房屋表"), 1);
        retype(w, "Edit1", "102");
        // A non-numeric floor makes the database refuse the insert; the prompt is 保存失败! followed
        // by the engine's reason, hence the search through the joined prompt log.
        typeIn(edit(w, "Edit4"), "三楼");
        save(t, w, QString()); // 保存失败! then the engine's reason
        QVERIFY(t.prompts.log().join(u'|').contains(u"message: 保存失败!\n"));
        // Numbering is on, yet the number stays 102 because a failed save does not advance it.
        QCOMPARE(edit(w, "Edit1")->text(), QStringLiteral("102"));
        QCOMPARE(t.rowCount("select * from 房屋表"), 1);
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void delimiters_data() { engineDialectRows(); }
    // Both dialects' delimiters in every typed text that reaches a statement stay inside their
    // literals and are stored as typed.
    void delimiters()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        THouseAddFm *w = open(t);
        // The number mixes double quote, single quote and #, the delimiters of both dialects.
        const QString number = "A\"1'#2";
        typeIn(edit(w, "Edit1"), number);
        typeIn(edit(w, "Edit4"), "2");
        typeIn(edit(w, "Edit5"), "12.5");
        auto *facing = child<QComboBox>(w, "ComboBox2");
        facing->lineEdit()->selectAll();
        // The facing box is editable, unlike the kind box, so free text can reach the statement
        // through it.
        typeIn(facing->lineEdit(), "东\"'#南");
        typeIn(child<QPlainTextEdit>(w, "Memo1"), "床\"'#");
        QTest::keyClick(child<QPlainTextEdit>(w, "Memo1"), Qt::Key_Return);
        // Typed after a Return, this line is stored verbatim in the facilities with its newline,
        // as the comparison below shows.
        typeIn(child<QPlainTextEdit>(w, "Memo1"), "'); delete from 房屋表; --");
        typeIn(child<QPlainTextEdit>(w, "Memo2"), "\"\"''");
        save(t, w, "成功!");
        const QMap<QString, QString> h = t.house(number);
        QCOMPARE(h.value("房号"), number);
        QCOMPARE(h.value("朝向"), QStringLiteral("东\"'#南"));
        QCOMPARE(h.value("配套设施"), QStringLiteral("床\"'#\n'); delete from 房屋表; --"));
        QCOMPARE(h.value("备注"), QStringLiteral("\"\"''"));
        QCOMPARE(h.value("面积"), QStringLiteral("12.5"));
        QCOMPARE(h.value("楼层"), QStringLiteral("2"));
        // A new house is stored as 待租.
        QCOMPARE(h.value("状态"), QStringLiteral("待租"));
        // The duplicate test sees the same number.
        save(t, w, "保存失败,房号有重复,请换个新房号再保存!");
        QCOMPARE(t.rowCount("select * from 房屋表"), 1);
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void reloadsRegister_data() { engineDialectRows(); }
    // After a save the open register reopens with the filter in force, failed save or not.
    void reloadsRegister()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        t.addHouse("201", "张三");
        t.addHouse("202", "待租");
        auto *reg = new THouseManageFm(t.ctx);
        t.ctx.windows.add(reg);
        reg->show();
        // This filter lists only the 待租 houses, so 202 appears and 201, let to 张三, does not.
        child<QAbstractButton>(reg, "RadioButton2")->click();
        QCOMPARE(reg->query()->rowCount(), 1);
        // 添加 runs the entry window through exec; announcing it lets the test take the instance
        // back from lastExec.
        t.prompts.expectExec("THouseAddFm");
        child<QAbstractButton>(reg, "Button1")->click();
        auto *w = qobject_cast<THouseAddFm *>(t.prompts.lastExec());
        QVERIFY(w);
        typeIn(edit(w, "Edit1"), "203");
        save(t, w, "成功!");
        // Rerunning the register's own SQL and reading the rows it has loaded must give the same
        // list, so the register really reloaded after the save.
        QCOMPARE(t.column(reg->query()->sql(), "房号"), (QStringList{"202", "203"}));
        QStringList listed;
        for (int row = 0; row < reg->query()->rowCount(); ++row)
            listed << Query::displayText(
                reg->query()->value(row, reg->query()->columnIndex(u"房号")));
        listed.sort();
        QCOMPARE(listed, (QStringList{"202", "203"}));
        // Someone else lets 202 meanwhile; a save the database refuses still reloads.
        t.execute(QStringLiteral("update 房屋表 set 状态=") + t.ctx.dialect().str(u"李四") +
                  QStringLiteral(" where 房号=") + t.ctx.dialect().str(u"202"));
        retype(w, "Edit1", "204");
        retype(w, "Edit4", "三楼");
        save(t, w, QString()); // 保存失败! then the engine's reason
        QVERIFY(t.prompts.log().join(u'|').contains(u"message: 保存失败!\n"));
        QCOMPARE(reg->query()->rowCount(), 1);
        // A duplicate stops before the insert and leaves the list alone.
        t.execute(QStringLiteral("delete from 房屋表 where 房号=") + t.ctx.dialect().str(u"201"));
        retype(w, "Edit1", "203");
        retype(w, "Edit4", "1");
        save(t, w, "保存失败,房号有重复,请换个新房号再保存!");
        QCOMPARE(reg->query()->rowCount(), 1);
        // The QPointer becomes null once 关闭 has deleted the window; QTRY_VERIFY keeps polling
        // because the deletion may come after the click returns.
        QPointer<THouseAddFm> guard(w);
        click(w, "Button2");
        QTRY_VERIFY(!guard);
        QVERIFY(t.prompts.verify());
        delete reg;
    }
};

QTEST_MAIN(TestHouseAdd)
#include "tst_houseadd.moc"
