/*
 * Tests the main window TMainFm without a database, over a Harness that supplies the connection,
 * session, prompts, ini file and window registry that an AppContext bundles. init fills the
 * session's software name, telephone and company, which the caption and status panels show, and
 * builds a fresh window for each test. cleanup frees the window before the harness it refers to.
 * kAll and kNames pair each command with its menu text in menu order, and nameOf looks a text up.
 * Most tests replace openers through setOpener with counters, so wiring and rights can be checked
 * without the real windows; realWindows builds a TestContext over SQLite instead.
 */
#include "AboutUt.h"
#include "AppContext.h"
#include "DbError.h"
#include "ExchangeUt.h"
#include "MainUt.h"
#include "ScriptedPrompts.h"
#include "TestContext.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <memory>

using Command = TMainFm::Command;
// Registers Command with the meta-type system so that it can serve as a QTest data column.
Q_DECLARE_METATYPE(Command)

namespace {

// What the login window hands to the main window, without a database.
struct Harness
{
    QTemporaryDir dir;
    Connection connection;
    SessionValues session;
    ScriptedPrompts prompts;
    // Built from dir's path, so dir must be declared before it.
    IniFile ini{dir.filePath(QStringLiteral("de.ini"))};
    WindowRegistry windows;
    // Members are built in declaration order, and ctx refers to the five above it, so it must stay
    // last.
    AppContext ctx{connection, session, prompts, ini, windows};
};

// Every command, in menu order.
const Command kAll[] = {
    Command::Admin,        Command::ChangePwd,  Command::DataClear, Command::SysInfo,
    Command::SetData,      Command::OpLog,      Command::Backup,    Command::Restore,
    Command::HouseManage,  Command::Item,       Command::Kind,      Command::FuFeiType,
    Command::JiaoFei,      Command::Rent,       Command::RentRs,    Command::Repair,
    Command::Remind,       Command::Exchange,   Command::ShouFeiRs, Command::Refund,
    Command::RefundSearch, Command::DayTakings, Command::Overview,  Command::About,
    Command::Exit};

// The entries' texts, in the order of the commands.
const char *const kNames[] = {
    "管理员权限设置", "修改密码",   "数据初始化", "系统设置",     "设置数据库",
    "操作日志",       "备份数据库", "恢复数据库", "房屋管理",     "收费项目",
    "房屋类型",       "付费类型",   "交费",       "出租",         "出租管理",
    "维修登记",       "到期记录",   "换房",       "收费记录管理", "退费",
    "退费查询",       "日结",       "统计概览",   "关于",         "退出系统"};

// Finds c's index in kAll and returns the text at the same index of kNames, so the two tables must
// keep the same order and length. For example, Command::Kind is at index 10 and gives 房屋类型.
const char *nameOf(Command c)
{
    return kNames[std::find(std::begin(kAll), std::end(kAll), c) - std::begin(kAll)];
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void captionAndStatusBar();
    void menus();
    void entriesWithoutWindowsAreDisabled();
    void toolBar();
    void rights_data();
    void rights();
    void realWindows_data();
    void realWindows();
    void aboutBox();
    void exchangeWindow();
    void exit_data();
    void exit();
    void escapeDoesNotLeave();
    void failingCommandShowsItsError();

private:
    std::unique_ptr<Harness> m_h;
    // Built over m_h->ctx, so it must be freed before m_h.
    std::unique_ptr<TMainFm> m_main;
};

void TestMainWindow::init()
{
    m_h = std::make_unique<Harness>();
    m_h->session.softName = QStringLiteral("某某公寓管理");
    m_h->session.tel = QStringLiteral("电话 0571-1234");
    m_h->session.company = QStringLiteral("某某物业");
    m_main = std::make_unique<TMainFm>(m_h->ctx);
}

void TestMainWindow::cleanup()
{
    // The window refers to the harness's context, so it goes first; the prompts are verified
    // before the harness is freed.
    m_main.reset();
    m_h->prompts.verify();
    m_h.reset();
}

void TestMainWindow::captionAndStatusBar()
{
    // Before show the caption is Quenlor; showing replaces it with the session's softName.
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Quenlor"));
    QVERIFY(m_main->windowState() & Qt::WindowMaximized);
    m_main->show();
    QCOMPARE(m_main->windowTitle(), QStringLiteral("某某公寓管理"));

    auto *statusBar = m_main->findChild<QStatusBar *>();
    QVERIFY(statusBar);
    const QStringList texts{QStringLiteral("某某公寓管理"), QStringLiteral("电话 0571-1234"),
                            QStringLiteral("某某物业")};
    int left = -1;
    for (int i = 0; i < 3; ++i) {
        auto *panel = statusBar->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(i + 1));
        QVERIFY(panel);
        QCOMPARE(panel->text(), texts[i]);
        // Each panel is a fixed 300 pixels wide.
        QCOMPARE(panel->width(), 300);
        QVERIFY(panel->x() > left); // left to right
        left = panel->x();
    }
    // Menu bar on top, tool bar under it, status bar at the bottom.
    auto *menuBar = m_main->findChild<QMenuBar *>();
    auto *toolBar = m_main->findChild<QToolBar *>();
    QVERIFY(menuBar->geometry().bottom() <= toolBar->geometry().top());
    // The status bar reaches the window's last pixel row.
    QCOMPARE(statusBar->geometry().bottom(), m_main->height() - 1);
}

void TestMainWindow::menus()
{
    struct Item
    {
        QString text;
        bool visible;
    };
    // Each menu lists its entries with whether they are visible; 维修登记 and 换房 are the hidden ones.
    const QList<QPair<QString, QList<Item>>> expected{
        {"系统管理",
         {{"管理员权限设置", true},
          {"修改密码", true},
          {"数据初始化", true},
          {"系统设置", true},
          {"设置数据库", true},
          {"操作日志", true},
          {"备份数据库", true},
          {"恢复数据库", true}}},
        {"基本信息",
         {{"房屋管理", true}, {"收费项目", true}, {"房屋类型", true}, {"付费类型", true}}},
        {"出租管理",
         {{"交费", true},
          {"出租", true},
          {"出租管理", true},
          {"维修登记", false},
          {"到期记录", true},
          {"换房", false}}},
        {"收费管理", {{"收费记录管理", true}, {"退费", true}, {"退费查询", true}, {"日结", true}}},
        {"统计", {{"统计概览", true}}},
        {"帮助", {{"关于", true}}},
        {"退出", {{"退出系统", true}}},
    };
    const QList<QAction *> menus = m_main->findChild<QMenuBar *>()->actions();
    QCOMPARE(menus.size(), expected.size());
    // command runs across all the menus, so the entry order over the whole bar must match kAll.
    // The final compare shows that no command was left out.
    int command = 0;
    for (int m = 0; m < menus.size(); ++m) {
        QCOMPARE(menus[m]->text(), expected[m].first);
        QVERIFY(menus[m]->menu()->objectName().startsWith(u"N_"));
        const QList<QAction *> entries = menus[m]->menu()->actions();
        QCOMPARE(entries.size(), expected[m].second.size());
        for (int e = 0; e < entries.size(); ++e) {
            QCOMPARE(entries[e]->text(), expected[m].second[e].text);
            QCOMPARE(entries[e]->isVisible(), expected[m].second[e].visible);
            // The commands follow the menu order.
            QCOMPARE(entries[e]->text(), QString::fromUtf8(kNames[command]));
            QCOMPARE(m_main->action(kAll[command++]), entries[e]);
        }
    }
    QCOMPARE(command, int(std::size(kAll)));
}

void TestMainWindow::entriesWithoutWindowsAreDisabled()
{
    // Hidden entries cannot be invoked either way; of the shown ones only these have windows.
    const QList<Command> wired{
        Command::About,     Command::Exit,         Command::ChangePwd, Command::SysInfo,
        Command::DataClear, Command::SetData,      Command::Remind,    Command::HouseManage,
        Command::Admin,     Command::Kind,         Command::Item,      Command::FuFeiType,
        Command::Refund,    Command::RefundSearch, Command::JiaoFei,   Command::Rent,
        Command::RentRs,    Command::ShouFeiRs,    Command::Backup,    Command::Restore,
        Command::OpLog,     Command::DayTakings,   Command::Overview};
    for (Command c : kAll) {
        if (!m_main->action(c)->isVisible())
            continue;
        // Any visible entry not listed here must be disabled.
        const bool enabled = wired.contains(c);
        QVERIFY2(m_main->action(c)->isEnabled() == enabled, qPrintable(m_main->action(c)->text()));
    }
    // The tool buttons follow the entry they invoke.
    const QList<QToolButton *> buttons = m_main->toolButtons();
    // The buttons are in bar order, so buttons[1] is 出租.
    QCOMPARE(buttons.size(), 6);
    for (QToolButton *button : buttons) // every tool button's window has landed
        QVERIFY2(button->isEnabled(), qPrintable(button->text()));

    // An entry without an opener, and its tool button, go dead; given one, they come alive.
    m_main->setOpener(Command::Rent, {});
    QVERIFY(!m_main->action(Command::Rent)->isEnabled());
    QVERIFY(!buttons[1]->isEnabled());
    int opened = 0;
    m_main->setOpener(Command::Rent, [&] { ++opened; });
    QVERIFY(m_main->action(Command::Rent)->isEnabled());
    QVERIFY(buttons[1]->isEnabled());
    m_main->action(Command::Rent)->trigger();
    QCOMPARE(opened, 1);
}

void TestMainWindow::toolBar()
{
    auto *bar = m_main->findChild<QToolBar *>();
    QVERIFY(bar);
    const QStringList captions{"房屋管理", "出租", "交费", "出租管理", "收费记录", "退出"};
    const QList<Command> invokes{Command::HouseManage, Command::Rent, Command::JiaoFei,
                                 Command::RentRs, Command::ShouFeiRs};
    QList<Command> opened;
    for (Command c : invokes)
        m_main->setOpener(c, [&opened, c] { opened << c; });
    m_main->show();

    const QList<QToolButton *> buttons = m_main->toolButtons();
    QCOMPARE(buttons.size(), captions.size());
    int left = -1;
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->objectName(), QStringLiteral("ToolButton%1").arg(i + 1));
        QCOMPARE(buttons[i]->text(), captions[i]);
        QCOMPARE(buttons[i]->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!buttons[i]->icon().isNull());
        QVERIFY(buttons[i]->parentWidget() == bar);
        QVERIFY(buttons[i]->x() > left);
        left = buttons[i]->x();
        // The sixth button, 退出, is not clicked in the loop; it asks a question, which is handled
        // below.
        if (i < invokes.size())
            QTest::mouseClick(buttons[i], Qt::LeftButton);
    }
    QCOMPARE(opened, invokes);

    // 退出 asks as 退出系统 does.
    m_h->prompts.expectQuestion(QStringLiteral("确认要退出吗?"), false, QStringLiteral("请确认"));
    // Answering no keeps the window shown.
    QTest::mouseClick(buttons[5], Qt::LeftButton);
    QVERIFY(m_h->prompts.verify());
    QVERIFY(m_main->isVisible());
}

// Each row gives a command, the right it needs and the refusal text. Commands in the loop need no
// right and get empty strings.
void TestMainWindow::rights_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("message");

    QTest::newRow("管理员权限设置") << Command::Admin << "admin"
                                    << "没有管理员权限!";
    QTest::newRow("付费类型") << Command::FuFeiType << "admin"
                              << "没有管理员权限!";
    QTest::newRow("数据初始化") << Command::DataClear << "init"
                                << "没有数据初始化权限!";
    QTest::newRow("操作日志") << Command::OpLog << "admin"
                              << "没有管理员权限!";
    QTest::newRow("备份数据库") << Command::Backup << "init"
                                << "没有数据初始化权限!";
    QTest::newRow("恢复数据库") << Command::Restore << "init"
                                << "没有数据初始化权限!";
    // Open to every operator, whatever rights they lack.
    for (Command c : {Command::ChangePwd, Command::SysInfo, Command::SetData, Command::HouseManage,
                      Command::Item, Command::Kind, Command::JiaoFei, Command::Rent,
                      Command::RentRs, Command::Remind, Command::ShouFeiRs, Command::Refund,
                      Command::RefundSearch, Command::DayTakings, Command::Overview})
        QTest::newRow(qPrintable(QStringLiteral("open: ") + nameOf(c))) << c << ""
                                                                        << "";
}

void TestMainWindow::rights()
{
    QFETCH(Command, command);
    QFETCH(QString, right);
    QFETCH(QString, message);
    int opened = 0;
    m_main->setOpener(command, [&] { ++opened; });
    SessionValues &s = m_h->session;

    // Every other right present: only the one tested matters.
    s.rightAdmin = right != u"admin";
    s.rightInit = right != u"init";
    s.rightEdit = s.rightExcel = s.rightDelRent = true;
    if (!message.isEmpty())
        m_h->prompts.expectMessage(message);
    m_main->runCommand(command);
    QVERIFY(m_h->prompts.verify());
    QCOMPARE(opened, message.isEmpty() ? 1 : 0);

    // With the right (or all rights missing for an open command) the window opens.
    s.rightAdmin = s.rightInit = !right.isEmpty();
    s.rightEdit = s.rightExcel = s.rightDelRent = false;
    const int before = opened;
    // Hidden entries cannot be triggered, so they are run through runCommand.
    if (QAction *a = m_main->action(command); a->isVisible())
        a->trigger(); // as the menu entry does
    else
        m_main->runCommand(command);
    QCOMPARE(opened, before + 1);
    // The log holds only the refusal, if any; the second run prompted nothing.
    QVERIFY(m_h->prompts.log().size() == (message.isEmpty() ? 0 : 1));
}

void TestMainWindow::realWindows_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("window");
    QTest::newRow("修改密码") << Command::ChangePwd << "TChangePwdFm";
    QTest::newRow("系统设置") << Command::SysInfo << "TSysInfoFm";
    QTest::newRow("设置数据库") << Command::SetData << "TSetDataFm";
    QTest::newRow("统计概览") << Command::Overview << "TOverviewFm";
}

// The entries open through the program's own openers (rights replaces them with counters):
// the real window, over a real database, shown once and kept in the registry.
void TestMainWindow::realWindows()
{
    QFETCH(Command, command);
    QFETCH(QString, window);
    // TestContext gives a real SQLite database behind the context, which these windows need.
    TestContext t(Engine::SQLite);
    TMainFm main(t.ctx);
    main.show();
    t.prompts.expectExec(window);
    main.action(command)->trigger();
    QVERIFY(t.prompts.verify());
    QDialog *shown = t.prompts.lastExec();
    QVERIFY(shown);
    QCOMPARE(QString::fromLatin1(shown->metaObject()->className()), window);
    QVERIFY(shown->isVisible());
    // Exactly one exec was logged and nothing else.
    QCOMPARE(t.prompts.log(), QStringList{QStringLiteral("exec: ") + window});
    shown->close();
}

void TestMainWindow::aboutBox()
{
    m_main->show();
    m_h->prompts.expectExec(QStringLiteral("TAboutFm"));
    m_main->action(Command::About)->trigger();
    QVERIFY(m_h->prompts.verify());
    QPointer<TAboutFm> about = qobject_cast<TAboutFm *>(m_h->prompts.lastExec());
    QVERIFY(about);
    // The box is parented to the main window.
    QCOMPARE(about->parentWidget(), m_main.get());
    QCOMPARE(about->windowTitle(), QStringLiteral("关于"));
    QVERIFY(!about->findChild<QLabel *>(QStringLiteral("ProgramIcon"))->pixmap().isNull());
    QCOMPARE(about->findChild<QLabel *>(QStringLiteral("ProductName"))->text(),
             QStringLiteral("Quenlor"));
    QVERIFY(about->findChild<QLabel *>(QStringLiteral("Version"))
                ->text()
                .contains(TAboutFm::version()));
    QVERIFY(!about->findChild<QLabel *>(QStringLiteral("Comments"))->text().isEmpty());
    // Equal minimum and maximum sizes fix the box's size.
    QCOMPARE(about->minimumSize(), about->maximumSize());

    QTest::mouseClick(about->findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
    // OK frees the box, and after that the registry no longer finds it.
    QTRY_VERIFY(about.isNull());
    QVERIFY(!m_h->windows.find<TAboutFm>());
}

void TestMainWindow::exchangeWindow()
{
    // The entry is hidden, so the window is reached through runCommand.
    QVERIFY(!m_main->action(Command::Exchange)->isVisible());
    m_main->show();
    m_h->prompts.expectExec(QStringLiteral("TExchangeFm"));
    m_main->runCommand(Command::Exchange);
    QPointer<TExchangeFm> window = qobject_cast<TExchangeFm *>(m_h->prompts.lastExec());
    QVERIFY(window);
    QCOMPARE(m_h->windows.find<TExchangeFm>(), window.data());

    const QStringList labels{"旧房号", "姓名", "证件号码", "类型", "新房号", "类型"};
    for (int i = 0; i < labels.size(); ++i) {
        auto *label = window->findChild<QLabel *>(QStringLiteral("Label%1").arg(i + 1));
        QCOMPARE(label->text(), labels[i]);
        // Each label's buddy is the edit with the same number.
        QCOMPARE(label->buddy(),
                 window->findChild<QLineEdit *>(QStringLiteral("Edit%1").arg(i + 1)));
    }
    auto *edit = window->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    QTest::keyClicks(edit, QStringLiteral("101"));
    auto *ok = window->findChild<QPushButton *>(QStringLiteral("Button1"));
    auto *cancel = window->findChild<QPushButton *>(QStringLiteral("Button2"));
    QCOMPARE(ok->text(), QStringLiteral("确定"));
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    // 确定 leaves the window open and keeps its input.
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(window->isVisible());
    QCOMPARE(edit->text(), QStringLiteral("101"));

    QTest::mouseClick(cancel, Qt::LeftButton);
    // 取消 frees the window.
    QTRY_VERIFY(window.isNull());

    // The next command starts from a fresh window.
    m_h->prompts.expectExec(QStringLiteral("TExchangeFm"));
    m_main->runCommand(Command::Exchange);
    auto *again = qobject_cast<TExchangeFm *>(m_h->prompts.lastExec());
    QVERIFY(again);
    // The new window's first box is empty again.
    QCOMPARE(again->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QString());
    again->close();
}

// Three ways out, each answered yes and no, give six rows.
void TestMainWindow::exit_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("yes");
    for (const char *how : {"menu", "tool button", "close"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, yes").arg(QLatin1String(how)))) << how << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, no").arg(QLatin1String(how)))) << how << false;
    }
}

void TestMainWindow::exit()
{
    QFETCH(QString, how);
    QFETCH(bool, yes);
    m_main->show();
    // finished fires once the window actually closes.
    QSignalSpy finished(m_main.get(), &QDialog::finished);
    // One question only: a second one would be unexpected and fail the test.
    m_h->prompts.expectQuestion(QStringLiteral("确认要退出吗?"), yes, QStringLiteral("请确认"));
    if (how == u"menu")
        m_main->action(Command::Exit)->trigger();
    else if (how == u"tool button")
        QTest::mouseClick(m_main->toolButtons().at(5), Qt::LeftButton);
    else
        QCOMPARE(m_main->close(), yes);
    QVERIFY(m_h->prompts.verify());
    // The window hides only after yes.
    QCOMPARE(m_main->isVisible(), !yes);
    QCOMPARE(finished.count(), yes ? 1 : 0);
    QCOMPARE(m_h->prompts.log().size(), 1);

    if (!yes) {
        // Nothing changed: the window still works and asks again next time.
        QCOMPARE(m_main->windowTitle(), QStringLiteral("某某公寓管理"));
        m_h->prompts.expectExec(QStringLiteral("TAboutFm"));
        m_main->runCommand(Command::About);
        QVERIFY(m_h->prompts.verify());
        m_h->prompts.lastExec()->close();
        m_h->prompts.expectQuestion(QStringLiteral("确认要退出吗?"), true,
                                    QStringLiteral("请确认"));
        QVERIFY(m_main->close());
        QCOMPARE(finished.count(), 1);
    }
}

// Escape closes neither the window nor asks anything.
void TestMainWindow::escapeDoesNotLeave()
{
    m_main->show();
    QSignalSpy finished(m_main.get(), &QDialog::finished);
    QTest::keyClick(m_main.get(), Qt::Key_Escape);
    QVERIFY(m_main->isVisible());
    QCOMPARE(finished.count(), 0);
    QVERIFY(m_h->prompts.log().isEmpty());
}

void TestMainWindow::failingCommandShowsItsError()
{
    // A failure inside a command is shown and ends that command; the window goes on.
    m_main->setOpener(Command::Item, [] { throw DbError(QStringLiteral("表 收费项目 不存在。")); });
    m_main->show();
    m_h->prompts.expectMessage(QStringLiteral("表 收费项目 不存在。"));
    m_main->action(Command::Item)->trigger();
    QVERIFY(m_h->prompts.verify());
    // After the error the window is still shown.
    QVERIFY(m_main->isVisible());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
