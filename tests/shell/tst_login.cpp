/*
 * Drives the login window TLgFm against a real database for each engine and dialect row that
 * TestDatabase supplies. It checks how the window reads its ini file, fills the operator list,
 * checks a typed name and password, loads rights into the session and hands over to the main
 * window. init builds a fresh database, a fixture connection, a temporary folder holding de.ini,
 * and a ScriptedPrompts object that the window's dialogs and messages go through; cleanup tears
 * these down in reverse. Each test queues the messages and exec'd windows it expects before
 * acting, then checks them with verify, so an unexpected or missing prompt fails the test.
 * Operators are added through the fixture connection, not through the window under test.
 */
#include "Connection.h"
#include "DatabaseInit.h"
#include "KindUt.h"
#include "LgUt.h"
#include "ListWindow.h"
#include "MainUt.h"
#include "Operators.h"
#include "Query.h"
#include "ScriptedPrompts.h"
#include "SetDataUt.h"
#include "TestDatabase.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// One value per right column, handed to ::addOperator in the order admin, edit, excel, delRent,
// init. A default-constructed QVariant stands for a right with no value, as
// missingRightStopsTheLogin passes for edit.
struct Rights
{
    QVariant admin, edit, excel, delRent, init;
};

// The exact text the window shows when name and password do not match; every failing login row
// expects it word for word.
const QString kWrong = QStringLiteral("用户名或者密码错误,请重新输入!");

} // namespace

// The login window on each engine, with each dialect's delimiters in the statements it composes.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    // Supplies global rows, so every test below runs once per engine and dialect kind; init
    // fetches them with QFETCH_GLOBAL.
    void initTestCase_data();
    void init();
    void cleanup();

    void preparesTheWindow();
    void defaultPassword_data();
    void defaultPassword();
    void pickingAnOperatorClearsThePassword();
    void login_data();
    void login();
    void bypassUnderOtherKinds_data();
    void bypassUnderOtherKinds();
    void wrongPasswordSelectsIt();
    void rightsComeFromTheFirstRow();
    void missingRightStopsTheLogin();
    void successShowsTheMainWindowUntilItIsLeft();
    void exitEndsTheProgram();
    void missingIni();
    void unusableDatabaseNamesWhatWasTried_data();
    void unusableDatabaseNamesWhatWasTried();
    void unusableSystemTable_data();
    void unusableSystemTable();
    void olderDatabaseGetsItsIndexes();

private:
    void writeIni(const QString &connectionString);
    void addOperator(const QString &name, const QString &password, const Rights &rights);
    // Returns an owned, already shown window; start-up prompts happen inside it, so they must be
    // queued first.
    std::unique_ptr<TLgFm> showLogin();
    void type(QWidget *box, const QString &text);
    bool loginAs(TLgFm &login, const QString &name, const QString &password);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_sql; // the fixture's own connection, server dialect
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Path of de.ini inside m_dir; writeIni rewrites it and every TLgFm built here reads it.
    QString m_iniPath;
    // Kind code of the current row. writeIni writes it under abc and uses it to choose which key
    // gets the working string. bypassUnderOtherKinds overwrites it for each kind in its loop.
    QString m_kind;
};

void TestLogin::initTestCase_data()
{
    TestDatabase::engineDialectRows();
}

// Order matters: m_dir must exist before m_iniPath is formed from it. m_kind must be set before
// writeIni, because the kind decides which key gets the working connection string.
void TestLogin::init()
{
    QFETCH_GLOBAL(Engine, engine);
    QFETCH_GLOBAL(QString, dbKind);
    m_kind = dbKind;
    m_db = std::make_unique<TestDatabase>(engine);
    m_sql = m_db->connect(QStringLiteral("s"));
    m_dir = std::make_unique<QTemporaryDir>();
    m_iniPath = m_dir->filePath(QStringLiteral("de.ini"));
    writeIni(m_db->connectionString());
    m_prompts = std::make_unique<ScriptedPrompts>();
}

// The fixture connection is released before the TestDatabase it came from, and the folder holding
// de.ini goes last.
void TestLogin::cleanup()
{
    m_prompts->verify();
    m_prompts.reset();
    m_sql.reset();
    m_db.reset();
    m_dir.reset();
}

void TestLogin::writeIni(const QString &connectionString)
{
    // The other dialect's key holds a string that cannot open, so only the right one works.
    const QString bad =
        QStringLiteral("Provider=SQLite;Data Source=") + m_dir->filePath(QStringLiteral("none.db"));
    const bool server = m_kind == u"s";
    QFile file(m_iniPath);
    // On failure QVERIFY returns from this void helper and marks the test failed; no file is
    // written.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("[part1]\nsoftname=租赁\nabc=%1\ncsaccess=%2\ncs=%3\n")
                   .arg(m_kind, server ? bad : connectionString, server ? connectionString : bad)
                   .toUtf8());
}

// Maps the Rights fields onto the right columns by their column names and inserts through the
// fixture connection. The leading :: picks the free helper rather than this member of the same
// name.
void TestLogin::addOperator(const QString &name, const QString &password, const Rights &rights)
{
    ::addOperator(*m_sql, name, password,
                  {{QStringLiteral("管理员设置"), rights.admin},
                   {QStringLiteral("修改"), rights.edit},
                   {QStringLiteral("导入excel"), rights.excel},
                   {QStringLiteral("删除出租记录"), rights.delRent},
                   {QStringLiteral("数据初始化"), rights.init}});
}

// The window reads the ini and the database while it is built and shown, so tests queue start-up
// prompts before calling this.
std::unique_ptr<TLgFm> TestLogin::showLogin()
{
    auto login = std::make_unique<TLgFm>(*m_prompts, m_iniPath);
    login->show();
    return login;
}

// Accepts a line edit or an editable combo box, whose own line edit then receives the text. Focus
// is set first so retype acts on a focused box. The compare fails the test if the text did not
// land.
void TestLogin::type(QWidget *box, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(box);
    if (!edit)
        edit = qobject_cast<QComboBox *>(box)->lineEdit();
    edit->setFocus();
    ListWindow::retype(edit, text);
    QCOMPARE(edit->text(), text);
}

// Success is read as the window now holding a main window. Prompts are neither queued nor verified
// here, so callers must do both.
bool TestLogin::loginAs(TLgFm &login, const QString &name, const QString &password)
{
    type(login.findChild<QComboBox *>(QStringLiteral("ComboBox1")), name);
    type(login.findChild<QLineEdit *>(QStringLiteral("Edit1")), password);
    QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    return login.mainWindow() != nullptr;
}

// The second operator's name holds both delimiters, so seeing it listed shows that the list query
// copes with them.
void TestLogin::preparesTheWindow()
{
    addOperator(QStringLiteral("张三"), QStringLiteral("1"), {true, true, true, true, true});
    addOperator(QStringLiteral("a'b\"c"), QStringLiteral("2"), {false, false, false, false, false});
    // A value of 7 here must come back as session().remindDays.
    m_sql->execute(QStringLiteral("update 系统表 set 提前天数=7"));

    auto login = showLogin();
    QCOMPARE(login->windowTitle(), QStringLiteral("/"));
    auto *name = login->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    auto *password = login->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    QVERIFY(name->isEditable());
    QStringList items;
    for (int i = 0; i < name->count(); ++i)
        items << name->itemText(i);
    // qq was in the database before this test added anyone and comes first; the two added follow
    // in the order they were added.
    QCOMPARE(items,
             QStringList({QStringLiteral("qq"), QStringLiteral("张三"), QStringLiteral("a'b\"c")}));
    QCOMPARE(name->currentText(), QStringLiteral("qq"));
    // qq's default password is filled in and masked, one star per character.
    QCOMPARE(password->text(), QStringLiteral("6813"));
    QCOMPARE(password->displayText(), QStringLiteral("****"));
    // Focus starts in the password box, not the name box.
    QCOMPARE(login->focusWidget(), password);
    QVERIFY(login->findChild<QPushButton *>(QStringLiteral("Button1"))->isDefault());
    QCOMPARE(login->session().remindDays, 7);
    QCOMPARE(login->session().softName, QStringLiteral("租赁"));
    // The open connection has this row's kind, which shows that the unusable string writeIni put
    // under the other key was not the one used.
    QCOMPARE(login->connection().dialect().kind(), m_kind);
}

// Each row gives statements run before the window opens, then the expected current name and
// password. The password is offered only when a single qq row holds 6813, wherever qq sits in the
// list. The name shown is the first one listed.
void TestLogin::defaultPassword_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");

    QTest::newRow("qq has the default") << QStringList() << "qq"
                                        << "6813";
    // Changing qq's password stops the default from being offered, although qq stays the current
    // name.
    QTest::newRow("qq changed it")
        << QStringList{"update admin set 密码='6814' where 用户名='qq'"} << "qq"
        << "";
    QTest::newRow("qq listed second: still offered")
        << QStringList{"delete from admin", "insert into admin(用户名,密码) values('王五','9')",
                       "insert into admin(用户名,密码) values('qq','6813')"}
        << "王五"
        << "6813";
    // This adds a second qq row with the same password beside the one already there, and two rows
    // mean no default.
    QTest::newRow("two qq rows with it: not offered")
        << QStringList{"insert into admin(用户名,密码) values('qq','6813')"} << "qq"
        << "";
    // With no operators the name and the password stay empty.
    QTest::newRow("no operators") << QStringList{"delete from admin"} << ""
                                  << "";
}

void TestLogin::defaultPassword()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, name);
    QFETCH(QString, password);
    // Runs through the fixture connection, before the window reads anything.
    for (const QString &s : statements)
        m_sql->execute(s);
    auto login = showLogin();
    QCOMPARE(login->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentText(), name);
    QCOMPARE(login->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), password);
}

void TestLogin::pickingAnOperatorClearsThePassword()
{
    addOperator(QStringLiteral("张三"), QStringLiteral("1"), {true, true, true, true, true});
    auto login = showLogin();
    // Focus moves, and with it the end of editing, only happen in the active window.
    login->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(login.get()));
    auto *name = login->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    auto *password = login->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    QCOMPARE(password->text(), QStringLiteral("6813"));

    // Typing a name leaves the password alone, also when it is a listed one and the operator
    // moves on to the password box.
    type(name, QStringLiteral("张三"));
    QCOMPARE(password->text(), QStringLiteral("6813"));
    QTest::keyClick(name->lineEdit(), Qt::Key_Tab);
    QCOMPARE(login->focusWidget(), password);
    QCOMPARE(password->text(), QStringLiteral("6813"));
    // Puts the name back to qq, the first item, so Down moves to 张三 and Up comes back.
    type(name, QStringLiteral("qq"));

    // Picking from the list (the arrow keys pick as the list does) clears it.
    QTest::keyClick(name, Qt::Key_Down);
    QCOMPARE(name->currentText(), QStringLiteral("张三"));
    QCOMPARE(password->text(), QString());
    type(password, QStringLiteral("abc"));
    QTest::keyClick(name, Qt::Key_Up);
    QCOMPARE(name->currentText(), QStringLiteral("qq"));
    QCOMPARE(password->text(), QString());

    // So does picking in the drop-down list.
    type(password, QStringLiteral("abc"));
    name->showPopup();
    QAbstractItemView *list = name->view();
    QTRY_VERIFY(list->isVisible());
    // Row 1 is 张三, the item after qq.
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(name->currentText(), QStringLiteral("张三"));
    QCOMPARE(password->text(), QString());
    // None of the picking above has logged anyone in.
    QVERIFY(!login->mainWindow());
}

// Rows run against qq with its default password, an operator whose name and password both hold
// both delimiters, and 后来者, who is added after the list is filled. Blanks around the name and
// password are dropped for the check only.
void TestLogin::login_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("succeeds");

    QTest::newRow("qq") << "qq"
                        << "6813" << true;
    QTest::newRow("blanks around both are removed for the check") << " qq "
                                                                  << "  6813 " << true;
    QTest::newRow("blank inside the name") << "q q"
                                           << "6813" << false;
    QTest::newRow("wrong password") << "qq"
                                    << "6812" << false;
    QTest::newRow("other's password") << "qq"
                                      << "p'\"q" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("delimiters in name and password") << "a'b\"c"
                                                     << "p'\"q" << true;
    QTest::newRow("delimiters, trimmed") << "  a'b\"c"
                                         << "p'\"q  " << true;
    // Doubled delimiters must not match the stored single ones, so typed text is compared as it
    // stands and is not unescaped.
    QTest::newRow("doubled delimiters are not the name") << "a''b\"\"c"
                                                         << "p'\"q" << false;
    // A name cut off at the first delimiter must not match, so the whole typed name is compared.
    QTest::newRow("name only up to a delimiter") << "a"
                                                 << "p'\"q" << false;
    // Attempts to close the literal and add a condition, in each dialect's delimiter.
    QTest::newRow("apostrophe or-true") << "qq"
                                        << "' or '1'='1" << false;
    QTest::newRow("double quote or-true") << "qq"
                                          << "\" or \"1\"=\"1" << false;
    QTest::newRow("apostrophe comment") << "qq' --"
                                        << "x" << false;
    QTest::newRow("double quote comment") << "qq\" --"
                                          << "x" << false;
    QTest::newRow("apostrophe in the name or-true") << "x' or 用户名<>'"
                                                    << "x' or 密码<>'" << false;
    QTest::newRow("double quote in the name or-true") << "x\" or 用户名<>\""
                                                      << "x\" or 密码<>\"" << false;
    // Succeeds although the list was filled before this operator existed.
    QTest::newRow("name typed but not listed") << "后来者"
                                               << "7" << true;
}

void TestLogin::login()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, succeeds);
    // Rights alternate true and false, but the login rows check only success and the name kept.
    addOperator(QStringLiteral("a'b\"c"), QStringLiteral("p'\"q"),
                {true, false, true, false, true});
    auto login = showLogin();
    // Added after the list was filled: a name need not be listed to log in.
    addOperator(QStringLiteral("后来者"), QStringLiteral("7"), {false, true, false, true, false});

    // Success shows the main window as an exec of TMainFm through the prompts. Failure shows
    // kWrong once.
    if (succeeds)
        m_prompts->expectExec(QStringLiteral("TMainFm"));
    else
        m_prompts->expectMessage(kWrong);
    QCOMPARE(loginAs(*login, name, password), succeeds);
    QVERIFY(m_prompts->verify());
    // The login window hides only when the main window has taken over.
    QCOMPARE(login->isVisible(), !succeeds);
    // The name is kept as typed, blanks and all.
    QCOMPARE(login->session().curUser, succeeds ? name : QString());
    if (succeeds)
        QVERIFY(login->mainWindow()->isVisible());
}

// Rows use bare conditions and both delimiters. Under kinds other than "a" and "s" neither
// delimiter may open a way into the condition.
void TestLogin::bypassUnderOtherKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::newRow("or-true in the name") << "1 or 1=1 --"
                                         << "x";
    QTest::newRow("or-true in the password") << "qq"
                                             << "1 or 1=1";
    QTest::newRow("or-true in both") << "0 or 1=1 or 1"
                                     << "0 or 1=1";
    QTest::newRow("quoted or-true") << "x\" or \"1\"=\"1"
                                    << "x\" or \"1\"=\"1";
    QTest::newRow("apostrophe or-true") << "x' or '1'='1"
                                        << "x' or '1'='1";
}

// Every code but "s" takes the file database's string; under each one a typed name or password
// must stay a value and never become a condition.
void TestLogin::bypassUnderOtherKinds()
{
    if (m_kind != u"a")
        QSKIP("the kinds are walked once per engine, in the \"a\" run");
    QFETCH(QString, name);
    QFETCH(QString, password);
    // "(missing)" leaves out the abc key altogether, and the window then reports kind "0". The
    // empty string writes abc with no value.
    for (const char *kind : {"(missing)", "0", "A", "x", "S", ""}) {
        m_kind = QString::fromLatin1(kind);
        QFile file(m_iniPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString abc =
            m_kind == u"(missing)" ? QString() : QStringLiteral("abc=%1\n").arg(m_kind);
        file.write(
            QStringLiteral("[part1]\n%1csaccess=%2\n").arg(abc, m_db->connectionString()).toUtf8());
        // Closed before the window is built, so that the window reads the complete file.
        file.close();
        auto login = showLogin();
        QVERIFY2(login->connection().isOpen(), kind);
        QCOMPARE(login->connection().dialect().kind(),
                 m_kind == u"(missing)" ? QStringLiteral("0") : m_kind);
        m_prompts->expectMessage(kWrong);
        QVERIFY2(!loginAs(*login, name, password), kind);
        QVERIFY(m_prompts->verify());
        // The right name and password still work under the same code.
        m_prompts->expectExec(QStringLiteral("TMainFm"));
        QVERIFY2(loginAs(*login, QStringLiteral("qq"), QStringLiteral("6813")), kind);
        QVERIFY(m_prompts->verify());
    }
    // Puts back the row's kind after the loop has rewritten it.
    m_kind = QStringLiteral("a");
}

// A failed login keeps the window and the typed name, and leaves the password ready to be
// replaced.
void TestLogin::wrongPasswordSelectsIt()
{
    auto login = showLogin();
    auto *password = login->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    auto *name = login->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    type(password, QStringLiteral("wrong"));
    m_prompts->expectMessage(kWrong);
    // Enter in the password box presses 登录.
    QTest::keyClick(password, Qt::Key_Return);
    QVERIFY(m_prompts->verify());
    QCOMPARE(password->text(), QStringLiteral("wrong"));
    // The whole failed password is selected and the box has focus, so the next keys replace it.
    QCOMPARE(password->selectedText(), QStringLiteral("wrong"));
    QCOMPARE(login->focusWidget(), password);
    // The name box is left as it was.
    QCOMPARE(name->currentText(), QStringLiteral("qq"));
    QVERIFY(login->isVisible());
    QVERIFY(!login->mainWindow());

    // As often as the operator likes; Enter in the name box logs in as well.
    type(password, QStringLiteral("6813"));
    // Moves focus out of the password box, so the next Enter comes from the name box.
    name->lineEdit()->setFocus();
    m_prompts->expectExec(QStringLiteral("TMainFm"));
    QTest::keyClick(name->lineEdit(), Qt::Key_Return);
    QVERIFY(login->mainWindow());
}

void TestLogin::rightsComeFromTheFirstRow()
{
    // Two identical rows with opposite rights; each right in its own pattern so a swapped
    // column shows.
    m_sql->execute(QStringLiteral("delete from admin"));
    // These rights are chosen so that each column differs from its neighbour, and a column read
    // from the wrong place shows up as a wrong value.
    addOperator(QStringLiteral("op"), QStringLiteral("pw"), {true, false, true, false, true});
    addOperator(QStringLiteral("op"), QStringLiteral("pw"), {false, true, false, true, false});
    auto login = showLogin();
    m_prompts->expectExec(QStringLiteral("TMainFm"));
    QVERIFY(loginAs(*login, QStringLiteral("op"), QStringLiteral("pw")));
    const SessionValues &s = login->session();
    QCOMPARE(s.rightAdmin, true);
    QCOMPARE(s.rightEdit, false);
    QCOMPARE(s.rightExcel, true);
    QCOMPARE(s.rightDelRent, false);
    QCOMPARE(s.rightInit, true);

    // The second round keeps only the opposite row. It shows that the values are read from the row
    // and not fixed.
    m_sql->execute(QStringLiteral("delete from admin"));
    addOperator(QStringLiteral("op"), QStringLiteral("pw"), {false, true, false, true, false});
    auto second = showLogin();
    m_prompts->expectExec(QStringLiteral("TMainFm"));
    QVERIFY(loginAs(*second, QStringLiteral("op"), QStringLiteral("pw")));
    QCOMPARE(second->session().rightAdmin, false);
    QCOMPARE(second->session().rightEdit, true);
    QCOMPARE(second->session().rightExcel, false);
    QCOMPARE(second->session().rightDelRent, true);
    QCOMPARE(second->session().rightInit, false);
}

void TestLogin::missingRightStopsTheLogin()
{
    // Only the edit right has no value.
    addOperator(QStringLiteral("op"), QStringLiteral("pw"), {true, QVariant(), true, true, true});
    auto login = showLogin();
    m_prompts->expectMessage();
    QVERIFY(!loginAs(*login, QStringLiteral("op"), QStringLiteral("pw")));
    QVERIFY(m_prompts->verify());
    // The message names the right that has no value.
    QVERIFY(m_prompts->messages().value(0).contains(QStringLiteral("修改")));
    // The steps before the failure stay done; the rest does not happen.
    QCOMPARE(login->session().curUser, QStringLiteral("op"));
    QCOMPARE(login->session().rightAdmin, true);
    // excel is read after edit, so it keeps its starting false although the row holds true.
    QCOMPARE(login->session().rightExcel, false);
    QVERIFY(login->isVisible());
}

void TestLogin::successShowsTheMainWindowUntilItIsLeft()
{
    auto login = showLogin();
    // Counts programEnded, which must not fire while the main window is open.
    QSignalSpy ended(login.get(), &TLgFm::programEnded);
    m_prompts->expectExec(QStringLiteral("TMainFm"));
    QVERIFY(loginAs(*login, QStringLiteral("qq"), QStringLiteral("6813")));
    QPointer<TMainFm> main = login->mainWindow();
    QVERIFY(!login->isVisible());
    QVERIFY(main->isVisible());
    // The main window is the dialog that the prompts exec'd.
    QCOMPARE(m_prompts->lastExec(), main.data());
    QCOMPARE(ended.count(), 0);

    // Leaving the main window ends the program and frees the window.
    m_prompts->expectQuestion(QStringLiteral("确认要退出吗?"), true, QStringLiteral("请确认"));
    main->action(TMainFm::Command::Exit)->trigger();
    QCOMPARE(ended.count(), 1);
    // The login window drops its pointer at once. The object itself is freed only after control
    // returns to the event loop, which QTRY_VERIFY waits for.
    QVERIFY(!login->mainWindow());
    QTRY_VERIFY(main.isNull());
}

void TestLogin::exitEndsTheProgram()
{
    auto login = showLogin();
    QSignalSpy ended(login.get(), &TLgFm::programEnded);
    // Esc is not a way out of the login window.
    QTest::keyClick(login.get(), Qt::Key_Escape);
    QVERIFY(login->isVisible());
    QCOMPARE(ended.count(), 0);

    // Button2 ends the program when no main window has been opened.
    QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!login->mainWindow());

    // A second window checks that closing it ends the program as well.
    auto other = showLogin();
    QSignalSpy closed(other.get(), &TLgFm::programEnded);
    other->close();
    QCOMPARE(closed.count(), 1);
}

void TestLogin::missingIni()
{
    // Every key reads "0": the connection string "0" cannot open, and the 系统表 query then
    // fails on the unopened connection; the window stays usable.
    m_prompts->expectMessage(); // 数据库连接失败,请选择数据库. then the engine's reason
    m_prompts->expectExec(QStringLiteral("TSetDataFm")); // the database selection window
    m_prompts->expectMessage();
    TLgFm login(*m_prompts, m_dir->filePath(QStringLiteral("missing/de.ini")));
    QCOMPARE(login.session().connStr, QStringLiteral("0"));
    QCOMPARE(login.session().dbKind, QStringLiteral("0"));
    login.show();
    QVERIFY(m_prompts->verify());
    // The usual line, and below it why: the string tried names no engine.
    const QStringList lines = m_prompts->messages().value(0).split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("数据库连接失败,请选择数据库."));
    QVERIFY2(lines.value(1).contains(QStringLiteral("\"0\"")), qPrintable(lines.join(u'|')));
    QVERIFY(!m_prompts->messages().value(1).isEmpty());
    // The connection stays closed; the window carries on without it.
    QVERIFY(!login.connection().isOpen());
    // It lives for the run: the main window's 设置数据库 would show this same instance.
    QVERIFY(m_prompts->lastExec());
    QCOMPARE(login.context().windows.find<TSetDataFm>(), m_prompts->lastExec());
    // Start-up also made the house kinds window, hidden, for the first 房屋类型 command.
    QVERIFY(login.context().windows.find<TKindFm>());
    QVERIFY(!login.context().windows.find<TKindFm>()->isVisible());
    m_prompts->lastExec()->close();

    auto *name = login.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    // With no operators read, the list is empty and no default password is offered.
    QCOMPARE(name->count(), 0);
    QCOMPARE(login.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QString());
    QVERIFY(login.isVisible());
    // 登录 stays enabled, so a login can still be attempted.
    QVERIFY(login.findChild<QPushButton *>(QStringLiteral("Button1"))->isEnabled());

    // A login attempt shows the database layer's message; 退出 still ends the program.
    m_prompts->expectMessage();
    QVERIFY(!loginAs(login, QStringLiteral("qq"), QStringLiteral("6813")));
    QVERIFY(m_prompts->verify());
    QVERIFY(login.isVisible());
    QSignalSpy ended(&login, &TLgFm::programEnded);
    QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
    QCOMPARE(ended.count(), 1);
}

void TestLogin::unusableDatabaseNamesWhatWasTried_data()
{
    // %1 becomes the temporary folder. Each row lists fragments that the lines after the first
    // must contain.
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QStringList>("named"); // what the lines below the first must hold
    QTest::newRow("missing file") << QStringLiteral("Provider=SQLite;Data Source=%1/没有/data.db")
                                  << QStringList{"不存在", "/没有/data.db"};
    // The temporary folder itself is given as the Data Source.
    QTest::newRow("a folder, not a file")
        << QStringLiteral("Provider=SQLite;Data Source=%1") << QStringList{"不是数据库文件"};
    // de.ini, which writeIni has just written, is a text file and not a database.
    QTest::newRow("not a database") << QStringLiteral("Provider=SQLite;Data Source=%1/de.ini")
                                    << QStringList{"无法打开数据库文件", "de.ini"};
    // Port 1 on the local machine, which the test expects to refuse the connection.
    QTest::newRow("unreachable server")
        << QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=house;User "
                          "ID=u;Password=p")
        << QStringList{"无法连接服务器 127.0.0.1:1 上的数据库 house"};
}

// Start-up keeps its usual line and says below it why, naming the file or server it tried.
void TestLogin::unusableDatabaseNamesWhatWasTried()
{
    if (m_kind != u"a" || m_db->engine() != Engine::SQLite)
        QSKIP("the database tried does not depend on the engine or dialect under test");
    QFETCH(QString, connectionString);
    QFETCH(QStringList, named);
    // The kind is "a", so writeIni puts this string under csaccess, the key that is read.
    writeIni(connectionString.arg(m_dir->path()));
    m_prompts->expectMessage();
    m_prompts->expectExec(QStringLiteral("TSetDataFm"));
    // The first message explains the connection; the second comes when the operator list cannot be
    // read.
    m_prompts->expectMessage(); // the operator list cannot be read
    auto login = showLogin();
    QVERIFY(m_prompts->verify());
    const QString message = m_prompts->messages().value(0);
    QCOMPARE(message.section(u'\n', 0, 0), QStringLiteral("数据库连接失败,请选择数据库."));
    for (const QString &part : named)
        QVERIFY2(message.section(u'\n', 1).contains(part), qPrintable(message));
    // Closes the database selection window so that it does not outlive the test.
    m_prompts->lastExec()->close();
}

// Each row breaks the 系统表 value that start-up reads, either by removing its row or by leaving the
// column empty.
void TestLogin::unusableSystemTable_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("no row") << "delete from 系统表";
    QTest::newRow("no value") << "update 系统表 set 提前天数=null";
}

void TestLogin::unusableSystemTable()
{
    QFETCH(QString, statement);
    m_sql->execute(statement);
    // A single message is expected while the window starts.
    m_prompts->expectMessage();
    auto login = showLogin();
    QVERIFY(m_prompts->verify());
    const QString message = m_prompts->messages().value(0);
    // The message names the 提前天数 column that could not be read.
    QVERIFY2(message.contains(QStringLiteral("提前天数")), qPrintable(message));

    // The operator list is not prepared, but the connection is open: a typed login works.
    QCOMPARE(login->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->count(), 0);
    QCOMPARE(login->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QString());
    QVERIFY(login->isVisible());
    m_prompts->expectExec(QStringLiteral("TMainFm"));
    QVERIFY(loginAs(*login, QStringLiteral("qq"), QStringLiteral("6813")));
}

// A database made before an index joined the schema gets it when the program opens it; where it
// cannot be added the login goes on without a word (the developers' log has it).
void TestLogin::olderDatabaseGetsItsIndexes()
{
    const Engine engine = m_sql->engine();
    const QList<Schema::IndexDef> all = Schema::indexes();
    // Takes the first index with more than one column; the test needs the schema to have at least
    // one.
    const auto composite = std::find_if(
        all.begin(), all.end(), [](const Schema::IndexDef &ix) { return ix.columns.size() > 1; });
    QVERIFY(composite != all.end());
    const Schema::IndexDef summary = *composite;
    // The schema name is turned into the engine's form of the identifier before it goes to native
    // SQL.
    const QString name = Schema::engineIdentifier(summary.name(), engine);
    m_sql->runNative(QStringLiteral("DROP INDEX ") + name);
    // After the drop, missingIndexes reports exactly that one index, by its schema name.
    QCOMPARE(DatabaseInit::missingIndexes(*m_sql), QStringList({summary.name()}));
    // Opening the login window is enough to add the index back.
    showLogin();
    QCOMPARE(DatabaseInit::missingIndexes(*m_sql), QStringList());

    if (engine != Engine::SQLite)
        return; // a server skips a name another relation holds instead of failing
    m_sql->runNative(QStringLiteral("DROP INDEX ") + name);
    // A view under the index's name makes creating the index fail, because SQLite keeps tables,
    // indexes and views in one namespace.
    m_sql->runNative(QStringLiteral("CREATE VIEW %1 AS SELECT 1 AS x").arg(name));
    auto login = showLogin();
    // No prompt was queued, so verify confirms that the failure was silent.
    QVERIFY(m_prompts->verify());
    QCOMPARE(DatabaseInit::missingIndexes(*m_sql), QStringList({summary.name()}));
    // Start-up still got as far as filling the operator list.
    QVERIFY(login->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->count() > 0);
    m_prompts->expectExec(QStringLiteral("TMainFm"));
    QVERIFY(loginAs(*login, QStringLiteral("qq"), QStringLiteral("6813")));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
