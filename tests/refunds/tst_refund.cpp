/*
 * Drives the refund window TRefundFm through its widgets as an operator would, then checks what
 * was written to 出租表 and 退款表. Each slot builds a TestContext for one engine and dialect kind and
 * seeds tenancies with addTenancy. It then opens a window with no parent, types into boxes and
 * clicks buttons found by object name, and compares the stored rows as pipe-joined text. Any
 * prompt the window should raise is declared on t.prompts before the click that raises it, and
 * t.prompts.verify() checks it afterwards. Data rows come from engineDialectRows, or are built per
 * engine with the dialect kinds a and s.
 */
#include "ListWindow.h"
#include "Query.h"
#include "RefundUt.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using namespace ListWindow;

// The refund window driven as the operator does, on both engines and dialects.
class TestRefundWindow : public QObject
{
    Q_OBJECT

    static const QString &checkDeposit()
    {
        // Every message from a refused save begins with this text and a newline; refused checks
        // its messages against it.
        static const QString text = QStringLiteral("出租管理 中 该用户的押金信息请注意核对!!");
        return text;
    }
    // Inserts one tenancy through plain SQL quoted by the context's dialect, so the window reads
    // rows as each dialect stores them. An invalid QVariant for tenant or number becomes SQL null,
    // while a valid one, even an empty QString, becomes quoted empty text. noDeposit relies on
    // that difference between 103 (empty) and 105 (null).
    static void addTenancy(TestContext &t, const QString &house, const QVariant &tenant,
                           const QVariant &idNumber, const QString &deposit)
    {
        const Dialect &d = t.ctx.dialect();
        auto literal = [&](const QVariant &v) {
            return v.isValid() ? d.str(v.toString()) : QStringLiteral("null");
        };
        t.execute(
            QStringLiteral("insert into 出租表(房号,承租人,证件号码,押金) values(%1,%2,%3,%4)")
                .arg(d.str(house), literal(tenant), literal(idNumber), d.str(deposit)));
    }
    // Each tenancy as house|deposit, the form the expectations use, such as 101|700 after a refund
    // of 300 on 1000.
    static QStringList deposits(TestContext &t)
    {
        return stored(t, QStringLiteral("select * from 出租表"), {"房号", "押金"});
    }
    // Each refund is joined in this column order, so one expected string fixes the item, house,
    // name, number, amount, memo, date and registrar together.
    static QStringList refunds(TestContext &t)
    {
        return stored(t, QStringLiteral("select * from 退款表"),
                      {"项目", "房号", "姓名", "证件号码", "金额", "备注", "日期", "登记人"});
    }
    // The window has no parent. Tests hold it in a QPointer, which reads null once 确定 or 取消 has
    // closed and deleted it; tests that leave it open delete it themselves.
    static TRefundFm *open(TestContext &t)
    {
        auto *w = new TRefundFm(t.ctx);
        w->show();
        return w;
    }
    // Types the house into Edit1 and presses Return there, the step that looks up the tenancy and
    // moves focus to the amount.
    static void enterHouse(QWidget *w, const QString &house)
    {
        retype(box(w, "Edit1"), house);
        QTest::keyClick(box(w, "Edit1"), Qt::Key_Return);
    }
    // Sends one key event per character, carrying the character as its text, so the memo receives
    // typing rather than a value set directly.
    static void typeMemo(QWidget *w, const QString &text)
    {
        auto *memo = child<QPlainTextEdit>(w, "Memo1");
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // The same yyyy-MM-dd form that the refund row's date is compared in.
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

private slots:
    void layout()
    {
        TestContext t(Engine::SQLite);
        QPointer<TRefundFm> w = open(t);
        QCOMPARE(w->windowTitle(), QStringLiteral("退费"));
        // Every text box starts empty, the house box included.
        for (const char *name : {"Edit1", "Edit2", "Edit3", "Edit4"})
            QVERIFY(box(w, name)->text().isEmpty());
        auto *item = child<QComboBox>(w, "ComboBox1");
        QVERIFY(item->isEditable());
        QCOMPARE(item->currentText(), QStringLiteral("退押金"));
        QCOMPARE(item->count(), 3);
        QCOMPARE(item->itemText(1), QStringLiteral("退租金"));
        QCOMPARE(item->itemText(2), QStringLiteral("其他"));
        QVERIFY(child<QPlainTextEdit>(w, "Memo1")->toPlainText().isEmpty());
        QCOMPARE(child<QLabel>(w, "Label7")->text(),
                 QStringLiteral("(提示:输入房号后回车,会自动显示出姓名和证件号码)"));
        QCOMPARE(child<QAbstractButton>(w, "Button1")->text(), QStringLiteral("确定"));
        QCOMPARE(child<QAbstractButton>(w, "Button2")->text(), QStringLiteral("取消"));
        QVERIFY(child<QLabel>(w, "Label1")->font().bold());
        QVERIFY(!child<QLabel>(w, "Label4")->font().bold());
        // The amount takes digits and the point only.
        typeIn(box(w, "Edit2"), QStringLiteral("1a2.-5,x'\"#%_ 3"));
        // Only 1, 2, the point, 5 and 3 survive from the typed text; the letters, minus, comma,
        // quotes, #, %, _ and space are dropped.
        QCOMPARE(box(w, "Edit2")->text(), QStringLiteral("12.53"));
        QTest::keyClick(box(w, "Edit2"), Qt::Key_Backspace);
        QCOMPARE(box(w, "Edit2")->text(), QStringLiteral("12.5"));
        // 取消 stores nothing.
        click(w, "Button2");
        // QTRY_VERIFY keeps processing events until the closed window is gone and the QPointer
        // reads null.
        QTRY_VERIFY(!w);
        QCOMPARE(refunds(t), QStringList());
        QVERIFY(t.prompts.verify());
    }

    // One row per engine and dialect kind, supplying the engine and dbKind columns fetched below.
    void depositRefund_data() { engineDialectRows(); }
    // Enter names the tenant; 300 off a deposit of 1000 leaves 700 and the window closes.
    void depositRefund()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        // The house and number carry both quote kinds, # and the wildcards % and _, so the lookup
        // and the update match only if the dialect quotes them and compares them literally.
        const QString house = QStringLiteral("1\"0'1#%_");
        const QString id = QStringLiteral("11'0\"#%_");
        addTenancy(t, house, QStringLiteral("张\"三'"), id, "1000");
        // A second tenancy that must come through untouched at 800.
        addTenancy(t, "102", QStringLiteral("李四"), QStringLiteral("220"), "800");
        QPointer<TRefundFm> w = open(t);
        enterHouse(w, house);
        QCOMPARE(box(w, "Edit3")->text(), QStringLiteral("张\"三'"));
        QCOMPARE(box(w, "Edit4")->text(), id);
        // After Enter the cursor sits in the amount box, so typing 300 there needs no click first.
        QCOMPARE(w->focusWidget(), box(w, "Edit2"));
        typeIn(box(w, "Edit2"), "300");
        typeMemo(w, QStringLiteral("备'\"#%_注"));
        click(w, "Button1");
        QTRY_VERIFY(!w);
        QVERIFY(t.prompts.verify());
        // 1000 - 300 = 700 for the looked-up house, while 102 keeps 800.
        QCOMPARE(deposits(t), sorted({house + "|700", "102|800"}));
        // The refund keeps the memo's quotes and wildcards verbatim, with today's date and qq as
        // registrar.
        QCOMPARE(refunds(t),
                 QStringList{QStringLiteral("退押金|") + house + QStringLiteral("|张\"三'|") + id +
                             QStringLiteral("|300|备'\"#%_注|") + today() + QStringLiteral("|qq")});
    }

    // Each case gives the item, the number typed by hand and the expected deposits of 101 to 103.
    // The test adds 104 and 105 itself, since no case changes them.
    void noDeposit_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("idNumber");
        QTest::addColumn<QString>("deposits");
        for (Engine e : TestDatabase::engines()) {
            for (const char *k : {"a", "s"}) {
                const QString tag = TestDatabase::engineName(e) + u' ' + QLatin1String(k) + u' ';
                const QString kind = QString::fromLatin1(k);
                // 220 is held by both 102 and 104, so neither deposit is lowered.
                QTest::newRow(qPrintable(tag + "two tenancies hold the number"))
                    << e << kind << "退押金"
                    << "220"
                    << "101|1000,102|800,103|500";
                QTest::newRow(qPrintable(tag + "no tenancy holds it"))
                    << e << kind << "退押金"
                    << "999"
                    << "101|1000,102|800,103|500";
                // An empty number matches only 103's empty text, not 105's null, so 103 drops from
                // 500 to 200 even though the house typed is 101.
                QTest::newRow(qPrintable(tag + "empty number, one empty tenancy"))
                    << e << kind << "退押金"
                    << ""
                    << "101|1000,102|800,103|200";
                // With 1300 typed against 110, 101 goes from 1000 to -300; a refund larger than
                // the deposit is not refused.
                QTest::newRow(qPrintable(tag + "larger than the deposit"))
                    << e << kind << "退押金"
                    << "110"
                    << "101|-300,102|800,103|500";
                // Any item other than exactly 退押金, a trailing blank included, leaves every deposit
                // alone.
                for (const char *item : {"退租金", "其他", "退押金 ", "退\"押'金#%_"})
                    QTest::newRow(qPrintable(tag + QString::fromUtf8(item)))
                        << e << kind << QString::fromUtf8(item) << "110"
                        << "101|1000,102|800,103|500";
            }
        }
    }
    // Only a deposit refund for a number exactly one tenancy holds lowers a deposit; the refund
    // is stored either way, and nothing is said.
    void noDeposit()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QString, item);
        QFETCH(QString, idNumber);
        QFETCH(QString, deposits);
        TestContext t(engine, dbKind);
        addTenancy(t, "101", QStringLiteral("张三"), QStringLiteral("110"), "1000");
        addTenancy(t, "102", QStringLiteral("李四"), QStringLiteral("220"), "800");
        addTenancy(t, "103", QStringLiteral("王五"), QString(), "500");
        addTenancy(t, "104", QStringLiteral("赵六"), QStringLiteral("220"), "300");
        addTenancy(t, "105", QStringLiteral("孙七"), QVariant(), "100"); // null: no empty text
        QPointer<TRefundFm> w = open(t);
        // The house is retyped without pressing Enter, so no lookup fills the name and number; the
        // deposit to lower is found by the typed number alone.
        retypeCombo(w, "ComboBox1", item);
        retype(box(w, "Edit1"), "101");
        typeIn(box(w, "Edit3"), QStringLiteral("张三"));
        typeIn(box(w, "Edit4"), idNumber);
        // 1300 only in the case that expects -300; 300 everywhere else.
        typeIn(box(w, "Edit2"), idNumber == u"110" && item == u"退押金" ? "1300" : "300");
        click(w, "Button1");
        QTRY_VERIFY(!w);
        QVERIFY(t.prompts.verify());
        // The case lists 101 to 103; 104 and 105 never change, so they are appended and the whole
        // list is sorted to match the stored one.
        QStringList expected = deposits.split(u',');
        expected << "104|300"
                 << "105|100";
        expected.sort();
        QCOMPARE(ListWindow::stored(t, "select * from 出租表", {"房号", "押金"}), expected);
        QCOMPARE(refunds(t).size(), 1);
        // Exactly one refund is stored, with the item as typed and house 101, whichever deposit
        // changed.
        QVERIFY(refunds(t).first().startsWith(item + QStringLiteral("|101|")));
    }

    void lookup_data() { engineDialectRows(); }
    // Enter fills only from exactly one tenancy; the focus goes to the amount all the same.
    void lookup()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        // Two tenancies share 101, and 103 has a null name and a null number.
        addTenancy(t, "101", QStringLiteral("张三"), QStringLiteral("110"), "1000");
        addTenancy(t, "101", QStringLiteral("李四"), QStringLiteral("220"), "800");
        addTenancy(t, "103", QVariant(), QVariant(), "500");
        QPointer<TRefundFm> w = open(t);
        // Hand-typed values that a lookup must leave alone when it finds no single tenancy.
        typeIn(box(w, "Edit3"), QStringLiteral("手写"));
        typeIn(box(w, "Edit4"), QStringLiteral("990"));
        // 109 has no tenancy, 101 has two, and 10 is only a prefix, so none of them fills the
        // boxes; houses are matched exactly.
        for (const char *house : {"109", "101", "10"}) {
            // Each Enter moves focus to the amount, so focus is put back on the house box before
            // the next one.
            box(w, "Edit1")->setFocus();
            enterHouse(w, QString::fromLatin1(house));
            QCOMPARE(box(w, "Edit3")->text(), QStringLiteral("手写"));
            QCOMPARE(box(w, "Edit4")->text(), QStringLiteral("990"));
            QCOMPARE(w->focusWidget(), box(w, "Edit2"));
        }
        // A tenancy without a name or number on record empties both boxes.
        enterHouse(w, "103");
        // Nulls read as empty text and replace the hand-typed values.
        QCOMPARE(box(w, "Edit3")->text(), QString());
        QCOMPARE(box(w, "Edit4")->text(), QString());
        QVERIFY(t.prompts.verify());
        QCOMPARE(refunds(t), QStringList());
        // The window is still open, so the test deletes it.
        delete w;
    }

    // The empty amount expects its own message. The malformed amounts pass an empty expected text,
    // and the checks after the click hold their message to mentioning 金额 and quoting what was
    // typed.
    void badAmount_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        for (Engine e : TestDatabase::engines()) {
            const QString tag = TestDatabase::engineName(e) + u' ';
            QTest::newRow(qPrintable(tag + "empty"))
                << e << "" << QStringLiteral("请输入退费金额!");
            QTest::newRow(qPrintable(tag + "1.2.3")) << e << "1.2.3" << QString();
            QTest::newRow(qPrintable(tag + "lone point")) << e << "." << QString();
        }
    }
    // An amount that is no number is refused before anything is written; the window stays.
    void badAmount()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        TestContext t(engine);
        addTenancy(t, "101", QStringLiteral("张三"), QStringLiteral("110"), "1000");
        QPointer<TRefundFm> w = open(t);
        enterHouse(w, "101");
        typeIn(box(w, "Edit2"), amount);
        t.prompts.expectMessage(message);
        click(w, "Button1");
        QVERIFY(t.prompts.verify());
        const QString shown = t.prompts.messages().last();
        QVERIFY2(shown.contains(QStringLiteral("金额")), qPrintable(shown));
        // An empty amount has nothing to quote, so only the other amounts must appear in the
        // message.
        if (!amount.isEmpty())
            QVERIFY(shown.contains(amount));
        QVERIFY(w && w->isVisible());
        QCOMPARE(box(w, "Edit2")->text(), amount);
        QCOMPARE(refunds(t), QStringList());
        // Still 1000: the amount is checked before anything is written.
        QCOMPARE(deposits(t), QStringList{"101|1000"});
        delete w;
    }

    // Each row refuses one of the two writes a save makes: lowering the deposit in 出租表, or
    // inserting the refund into 退款表.
    void refused_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("table");
        for (Engine e : TestDatabase::engines()) {
            for (const char *k : {"a", "s"}) {
                const QString tag = TestDatabase::engineName(e) + u' ' + QLatin1String(k) + u' ';
                QTest::newRow(qPrintable(tag + "deposit"))
                    << e << QString::fromLatin1(k) << "UPDATE"
                    << "出租表";
                QTest::newRow(qPrintable(tag + "refund row"))
                    << e << QString::fromLatin1(k) << "INSERT"
                    << "退款表";
            }
        }
    }
    // A refused step stores nothing and says so; 确定 again stores nothing more; once the
    // database takes it, one refund and one lowered deposit.
    void refused()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QString, operation);
        QFETCH(QString, table);
        TestContext t(engine, dbKind);
        addTenancy(t, "101", QStringLiteral("张三"), QStringLiteral("110"), "1000");
        // The refusal is a database trigger, which is dropped further down by its name, refuse_
        // followed by the operation.
        t.db.refuse(operation, table);
        QPointer<TRefundFm> w = open(t);
        enterHouse(w, "101");
        typeIn(box(w, "Edit2"), "300");
        typeMemo(w, QStringLiteral("备注"));
        // Two presses show that a refused save keeps every field and writes neither the refund row
        // nor the lowered deposit, whichever write was refused. Pressing 确定 again changes nothing
        // more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            t.prompts.expectMessage();
            click(w, "Button1");
            QVERIFY(t.prompts.verify());
            const QString shown = t.prompts.messages().last();
            QVERIFY2(shown.startsWith(checkDeposit() + u'\n'), qPrintable(shown));
            QVERIFY(shown.contains(QStringLiteral("refused by test")));
            QVERIFY(w && w->isVisible());
            QCOMPARE(box(w, "Edit1")->text(), QStringLiteral("101"));
            QCOMPARE(box(w, "Edit2")->text(), QStringLiteral("300"));
            QCOMPARE(box(w, "Edit3")->text(), QStringLiteral("张三"));
            QCOMPARE(box(w, "Edit4")->text(), QStringLiteral("110"));
            QCOMPARE(child<QPlainTextEdit>(w, "Memo1")->toPlainText(), QStringLiteral("备注"));
            QCOMPARE(refunds(t), QStringList());
            QCOMPARE(deposits(t), QStringList{"101|1000"});
        }
        // A separate connection drops the trigger so that the next press succeeds.
        auto c = t.db.connect();
        const QString trigger = QStringLiteral("refuse_") + operation;
        // SQLite's DROP TRIGGER takes only the name; the other engines also need the table,
        // written as that engine's identifier.
        c->runNative(engine == Engine::SQLite
                         ? QStringLiteral("DROP TRIGGER %1").arg(trigger)
                         : QStringLiteral("DROP TRIGGER %1 ON %2")
                               .arg(trigger, Schema::engineIdentifier(table, engine)));
        // Third press: the window closes, and there is one refund and a deposit of 1000 - 300 =
        // 700.
        click(w, "Button1");
        QTRY_VERIFY(!w);
        QVERIFY(t.prompts.verify());
        QCOMPARE(refunds(t).size(), 1);
        QCOMPARE(deposits(t), QStringList{"101|700"});
    }
};

// Builds main for the test executable, which runs the private slots in declaration order.
QTEST_MAIN(TestRefundWindow)
#include "tst_refund.moc"
