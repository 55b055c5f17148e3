/*
 * Checks the password-change window: its look on opening, every outcome of 保存 in both literal
 * dialects on every engine, and the cancel, failing-update and failing-look-up paths. Each test
 * builds a TestContext for one engine and dialect, opens the window through Shown, fills the three
 * fields with type() and clicks a button. It then reads the admin table back through
 * storedPassword(). Any prompt the window should raise is queued on desk.prompts before the click,
 * and prompts.verify() afterwards checks what was actually shown.
 */
#include "ChangePwdUt.h"
#include "ListWindow.h"

#include <QLabel>
#include <QLineEdit>

using ListWindow::Shown;

// The password change is run in both literal dialects on every engine: passwords go into
// statements as literals, and the quote characters of either dialect must stay inside them.
class TestChangePwd : public QObject
{
    Q_OBJECT

    static void addDesks()
    {
        // These two columns come first in every data table that calls this, because rows stream
        // their values in column order, starting with the engine and the dialect kind.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
    }
    static QString deskName(Engine e, const QString &kind)
    {
        // Gives row names such as the engine's name followed by " abc=s", so the rows for each
        // engine and dialect pair stay apart.
        return TestDatabase::engineName(e) + QStringLiteral(" abc=") + kind;
    }

    static QString storedPassword(TestContext &desk, const QString &user)
    {
        // The user name goes through the connection's own dialect quoting, so names holding quote
        // characters still select their row.
        const QStringList p = desk.column(QStringLiteral("select * from admin where 用户名=%1")
                                              .arg(desk.connection->dialect().str(user)),
                                          QStringLiteral("密码"));
        // Returns the password only when exactly one row matches. Otherwise it returns a marker
        // such as "<0 rows>" or "<2 rows>", which never equals an expected password, so a lost or
        // duplicated row fails the comparison and shows the count.
        return p.size() == 1 ? p.first() : QStringLiteral("<%1 rows>").arg(p.size());
    }

    static void type(const Shown<TChangePwdFm> &w, const QString &old, const QString &fresh,
                     const QString &again)
    {
        // keyClicks appends to whatever a field holds, so this relies on the fields being empty
        // when the window is shown.
        QTest::keyClicks(w.child<QLineEdit>("Edit1"), old);
        QTest::keyClicks(w.child<QLineEdit>("Edit2"), fresh);
        QTest::keyClicks(w.child<QLineEdit>("Edit3"), again);
    }

private slots:
    void initTestCase() { TestDatabase::engines(); }

    // The operator's name in bold, three masked fields, cleared on every show.
    void opening()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        // Set before the window is built, because the name label is filled from the session.
        desk.session.curUser = QStringLiteral("张三");
        Shown w(new TChangePwdFm(desk.ctx));
        QCOMPARE(w->windowTitle(), QStringLiteral("修改密码"));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        auto *user = w.child<QLabel>("Label5");
        QCOMPARE(user->text(), QStringLiteral("张三"));
        QVERIFY(user->font().bold());
        for (const char *name : {"Edit1", "Edit2", "Edit3"}) {
            auto *edit = w.child<QLineEdit>(name);
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QVERIFY(edit->text().isEmpty());
            // Typing into each field gives the hide and show below something to clear; without it,
            // the emptiness check after showing again would pass trivially.
            QTest::keyClicks(edit, QStringLiteral("x"));
        }
        w->hide();
        w->show();
        for (const char *name : {"Edit1", "Edit2", "Edit3"})
            QVERIFY(w.child<QLineEdit>(name)->text().isEmpty());
        // No prompt was queued, so this also fails if opening or re-showing raised one.
        QVERIFY(desk.prompts.verify());
    }

    // Every path of 保存: the checks in their order, the look-up of the old password, the
    // update. Passwords are taken as typed: blanks and case are part of them.
    void save_data()
    {
        // Must run before the other columns are added, so that engine and dialect kind come first,
        // matching the `<< e << kind` at the head of each row.
        addDesks();
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message"); // empty: saved silently
        QTest::addColumn<QString>("stored");
        const QString missing = QStringLiteral("请输入密码!");
        const QString differ = QStringLiteral("修改失败!两次新密码不一样!");
        const QString wrongOld = QStringLiteral("修改失败!旧密码输入的不正确");
        for (Engine e : TestDatabase::engines()) {
            for (const QString &kind : {QStringLiteral("a"), QStringLiteral("s")}) {
                // The trailing space separates the engine and dialect prefix from the case name,
                // e.g. "… abc=a changed".
                const QString n = deskName(e, kind) + u' ';
                auto row = [&](const char *name, const QString &old, const QString &fresh,
                               const QString &again, const QString &message,
                               const QString &stored) {
                    QTest::newRow(qPrintable(n + QLatin1String(name)))
                        << e << kind << old << fresh << again << message << stored;
                };
                // Each silent row expects the new text stored verbatim. Each refused row expects
                // qq's password to stay "6813".
                row("changed", "6813", "abc9", "abc9", QString(), "abc9");
                row("same as old", "6813", "6813", "6813", QString(), "6813");
                row("blanks kept", "6813", " a b ", " a b ", QString(), " a b ");
                row("both quotes", "6813", "x\"y'z", "x\"y'z", QString(), "x\"y'z");
                row("doubled quotes", "6813", "''\"\"", "''\"\"", QString(), "''\"\"");
                row("breakout attempt", "6813", "' or '1'='1", "' or '1'='1", QString(),
                    "' or '1'='1");
                // A password made only of %-placeholders must come back as typed, so it cannot be
                // expanded when the window builds its statement.
                row("placeholders", "6813", "%2%1", "%2%1", QString(), "%2%1");
                // Any one of the three fields being empty gives the same message, whichever field
                // it is.
                row("old empty", "", "n", "n", missing, "6813");
                row("new empty", "6813", "", "n", missing, "6813");
                row("repeat empty", "6813", "n", "", missing, "6813");
                row("all empty", "", "", "", missing, "6813");
                // Emptiness is checked before the two new ones are compared.
                row("empty before differ", "", "n", "m", missing, "6813");
                row("differ", "6813", "abc", "abd", differ, "6813");
                row("differ by case", "6813", "abc", "ABC", differ, "6813");
                row("differ by blank", "6813", "abc", "abc ", differ, "6813");
                // The repetition is compared before the old password is looked up.
                row("differ and old wrong", "x", "abc", "abd", differ, "6813");
                // The old password is compared exactly: a trailing blank, added quotes or a
                // literal that would end the quoted string all count as wrong.
                row("old wrong", "6812", "n", "n", wrongOld, "6813");
                row("old with blank", "6813 ", "n", "n", wrongOld, "6813");
                row("old quoted", "\"6813\"", "n", "n", wrongOld, "6813");
                row("old breakout", "' or '1'='1", "n", "n", wrongOld, "6813");
                row("old breakout file", "\" or \"1\"=\"1", "n", "n", wrongOld, "6813");
            }
        }
    }
    void save()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestContext desk(engine, dbKind);
        // A second operator whose row must never change.
        desk.connection->execute(QStringLiteral("insert into admin(用户名,密码) values(%1,%2)")
                                     .arg(desk.connection->dialect().str(u"ww"),
                                          desk.connection->dialect().str(u"6813")));
        // The window is built only after the second operator exists, so the look-up sees both
        // rows.
        Shown w(new TChangePwdFm(desk.ctx));
        type(w, old, fresh, again);
        // Confirms the new password reached the field unchanged, so a later mismatch cannot come
        // from typing.
        QCOMPARE(w.child<QLineEdit>("Edit2")->text(), fresh);
        // For silent rows nothing is queued, so any prompt raised by the click makes verify()
        // fail.
        if (!message.isEmpty())
            desk.prompts.expectMessage(message);
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        QCOMPARE(storedPassword(desk, QStringLiteral("qq")), stored);
        // ww shares the old password "6813", so an update that ignored the operator's name would
        // change this row as well.
        QCOMPARE(storedPassword(desk, QStringLiteral("ww")), QStringLiteral("6813"));
        if (message.isEmpty()) {
            // QTRY_VERIFY keeps processing events until the condition holds, so a window deleted
            // later in the event loop is still seen as closed.
            QTRY_VERIFY(w.gone());
            return;
        }
        // A refusal leaves the window open with what was typed.
        QVERIFY(w->isVisible());
        // The new-password field was already compared before the click; the other two must also
        // survive a refusal.
        QCOMPARE(w.child<QLineEdit>("Edit1")->text(), old);
        QCOMPARE(w.child<QLineEdit>("Edit3")->text(), again);
    }

    // A password stored with quote characters is found again as typed: the next change
    // (standing in for the next login) needs exactly that text.
    void quotedPasswordRoundTrip_data()
    {
        addDesks();
        for (Engine e : TestDatabase::engines())
            for (const QString &kind : {QStringLiteral("a"), QStringLiteral("s")})
                QTest::newRow(qPrintable(deskName(e, kind))) << e << kind;
    }
    void quotedPasswordRoundTrip()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext desk(engine, dbKind);
        // The operator's own name carries both delimiters too: it is in both statements.
        const QString user = QStringLiteral("o'ne\"il");
        // This update has no where clause, so every row in admin takes the new name.
        desk.connection->execute(
            QStringLiteral("update admin set 用户名=%1").arg(desk.connection->dialect().str(user)));
        desk.session.curUser = user;
        // Holds doubled quotes of both kinds. A store that collapsed each pair would keep a'"b"c',
        // which is exactly the old password tried below and must be refused.
        const QString quoted = QStringLiteral("a'\"b\"\"c''");
        {
            // Each window sits in its own block, so it is destroyed before the next one opens.
            Shown w(new TChangePwdFm(desk.ctx));
            type(w, QStringLiteral("6813"), quoted, quoted);
            w.click("Button1");
            QTRY_VERIFY(w.gone());
        }
        QCOMPARE(storedPassword(desk, user), quoted);
        {
            Shown w(new TChangePwdFm(desk.ctx));
            desk.prompts.expectMessage(QStringLiteral("修改失败!旧密码输入的不正确"));
            // Uses the collapsed form of the stored text; it must not match.
            type(w, QStringLiteral("a'\"b\"c'"), QStringLiteral("n"), QStringLiteral("n"));
            w.click("Button1");
            QVERIFY(desk.prompts.verify());
        }
        {
            Shown w(new TChangePwdFm(desk.ctx));
            // Only the exact quoted text is accepted as the old password, and the change then goes
            // through.
            type(w, quoted, QStringLiteral("plain"), QStringLiteral("plain"));
            w.click("Button1");
            QTRY_VERIFY(w.gone());
        }
        QCOMPARE(storedPassword(desk, user), QStringLiteral("plain"));
        QVERIFY(desk.prompts.verify());
    }

    // The login found the operator with blanks typed around the name; so does the change.
    void nameTypedWithBlanks()
    {
        for (Engine e : TestDatabase::engines()) {
            TestContext desk(e, QStringLiteral("s"));
            // Blanks and a tab surround the name, yet the change must land on the row named qq.
            desk.session.curUser = QStringLiteral("  qq\t");
            Shown w(new TChangePwdFm(desk.ctx));
            type(w, QStringLiteral("6813"), QStringLiteral("n"), QStringLiteral("n"));
            w.click("Button1");
            QVERIFY(desk.prompts.verify());
            QTRY_VERIFY(w.gone());
            QCOMPARE(storedPassword(desk, QStringLiteral("qq")), QStringLiteral("n"));
        }
    }

    // Two rows with the operator's name and password: neither is changed.
    void duplicateRowsRefused()
    {
        for (Engine e : TestDatabase::engines()) {
            TestContext desk(e, QStringLiteral("s"));
            // A second qq row with the same password: the look-up now matches two rows and the
            // change is refused as a wrong old password.
            desk.connection->execute(
                QStringLiteral("insert into admin(用户名,密码) values('qq','6813')"));
            Shown w(new TChangePwdFm(desk.ctx));
            type(w, QStringLiteral("6813"), QStringLiteral("n"), QStringLiteral("n"));
            desk.prompts.expectMessage(QStringLiteral("修改失败!旧密码输入的不正确"));
            w.click("Button1");
            QVERIFY(desk.prompts.verify());
            // Both rows keep "6813", so neither was updated.
            QCOMPARE(desk.column(QStringLiteral("select * from admin where 用户名='qq'"),
                                 QStringLiteral("密码")),
                     QStringList({QStringLiteral("6813"), QStringLiteral("6813")}));
            QVERIFY(w->isVisible());
        }
    }

    // A failing update says only "修改失败!" and the window closes all the same.
    void updateFails()
    {
        for (Engine e : TestDatabase::engines()) {
            TestContext desk(e, QStringLiteral("a"));
            // Makes the update of admin fail on this context's database, whichever engine is
            // running.
            desk.db.refuse(QStringLiteral("UPDATE"), QStringLiteral("admin"));
            Shown w(new TChangePwdFm(desk.ctx));
            type(w, QStringLiteral("6813"), QStringLiteral("n"), QStringLiteral("n"));
            desk.prompts.expectMessage(); // 修改失败!, then the engine's reason
            w.click("Button1");
            // The log entry starts with the fixed failure text followed by a newline; the engine's
            // reason comes after it.
            QVERIFY(desk.prompts.log().join(u'|').contains(u"message: 修改失败!\n"));
            QVERIFY(desk.prompts.verify());
            // Unlike a refusal, a failed update still closes the window.
            QTRY_VERIFY(w.gone());
            QCOMPARE(storedPassword(desk, QStringLiteral("qq")), QStringLiteral("6813"));
        }
    }

    // A failing look-up is not a wrong password: the general error display shows the engine's
    // message and the window stays.
    void lookupFails()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        // Closing the connection before the window opens makes the old-password look-up itself
        // fail.
        desk.connection->close();
        Shown w(new TChangePwdFm(desk.ctx));
        type(w, QStringLiteral("6813"), QStringLiteral("n"), QStringLiteral("n"));
        desk.prompts.expectMessage(QStringLiteral("数据库没有连接。"));
        w.click("Button1");
        QVERIFY(desk.prompts.verify());
        QVERIFY(w->isVisible());
    }

    // Button2 closes the window without a prompt and without writing anything.
    void cancelChangesNothing()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        Shown w(new TChangePwdFm(desk.ctx));
        type(w, QStringLiteral("6813"), QStringLiteral("n"), QStringLiteral("n"));
        w.click("Button2");
        QTRY_VERIFY(w.gone());
        QCOMPARE(storedPassword(desk, QStringLiteral("qq")), QStringLiteral("6813"));
        QVERIFY(desk.prompts.verify());
    }
};

// QTEST_MAIN creates the application object and runs every private slot in declaration order.
QTEST_MAIN(TestChangePwd)
#include "tst_changepwd.moc"
