/*
 * Builds the main window from two tables. kMenu gives each menu entry its menu, text, object name,
 * command and visibility, and kTools gives the tool buttons; both feed one Entry per Command in
 * m_entries. Every action and button starts disabled, and setOpener stores what a command opens
 * and enables its controls, which wireWindows does for each command. runCommand is the one path a
 * click takes: the right test through a pointer to a SessionValues flag, then the opener, inside
 * runGuarded. Showing the window fills the status panels and schedules the daily backup and the
 * due check once each, and leaving goes through confirmExit unless m_leaving is already set.
 */
#include "MainUt.h"

#include "AboutUt.h"
#include "AdminUt.h"
#include "ChangePwdUt.h"
#include "DataClearUt.h"
#include "DatabaseBackup.h"
#include "DayTakingsUt.h"
#include "ErrorGuard.h"
#include "ExchangeUt.h"
#include "FuFeiTypeUt.h"
#include "HouseManageUt.h"
#include "InExcelRdUt.h"
#include "ItemUt.h"
#include "JiaoFeiUt.h"
#include "KindUt.h"
#include "OpLogUt.h"
#include "OverviewUt.h"
#include "Query.h"
#include "RefundSearchUt.h"
#include "RefundUt.h"
#include "RemindUt.h"
#include "RentDue.h"
#include "RentRsUt.h"
#include "RentUt.h"
#include "SetDataUt.h"
#include "ShellResources.h"
#include "ShouFeiRsUt.h"
#include "SysInfoUt.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <type_traits>

namespace {

using Command = TMainFm::Command;

// One menu action: its menu title, its text, its object name, the command it runs and whether it
// starts hidden. Entries of one menu must sit next to each other in kMenu, because buildMenus
// opens a new menu whenever the title differs from the previous entry's.
struct MenuEntry
{
    const char *menu;
    const char *text;
    const char *objectName;
    Command command;
    bool hidden;
};

// Menus and entries in the order they are shown.
const MenuEntry kMenu[] = {
    {"系统管理", "管理员权限设置", "N_Admin", Command::Admin, false},
    {"系统管理", "修改密码", "N_ChangePwd", Command::ChangePwd, false},
    {"系统管理", "数据初始化", "N_DataClear", Command::DataClear, false},
    {"系统管理", "系统设置", "N_SysInfo", Command::SysInfo, false},
    {"系统管理", "设置数据库", "N_SetData", Command::SetData, false},
    {"系统管理", "操作日志", "N_OpLog", Command::OpLog, false},
    {"系统管理", "备份数据库", "N_Backup", Command::Backup, false},
    {"系统管理", "恢复数据库", "N_Restore", Command::Restore, false},
    {"基本信息", "房屋管理", "N_HouseManage", Command::HouseManage, false},
    {"基本信息", "收费项目", "N_Item", Command::Item, false},
    {"基本信息", "房屋类型", "N_Kind", Command::Kind, false},
    {"基本信息", "付费类型", "N_FuFeiType", Command::FuFeiType, false},
    {"出租管理", "交费", "N_JiaoFei", Command::JiaoFei, false},
    {"出租管理", "出租", "N_Rent", Command::Rent, false},
    {"出租管理", "出租管理", "N_RentRs", Command::RentRs, false},
    {"出租管理", "维修登记", "N_Repair", Command::Repair, true},
    {"出租管理", "到期记录", "N_Remind", Command::Remind, false},
    {"出租管理", "换房", "N_Exchange", Command::Exchange, true},
    {"收费管理", "收费记录管理", "N_ShouFeiRs", Command::ShouFeiRs, false},
    {"收费管理", "退费", "N_Refund", Command::Refund, false},
    {"收费管理", "退费查询", "N_RefundSearch", Command::RefundSearch, false},
    {"收费管理", "日结", "N_DayTakings", Command::DayTakings, false},
    {"统计", "统计概览", "N_Overview", Command::Overview, false},
    {"帮助", "关于", "N_About", Command::About, false},
    {"退出", "退出系统", "N_Exit", Command::Exit, false},
};

// The menus' own names, by title.
const char *const kMenuNames[][2] = {{"系统管理", "N_System"},  {"基本信息", "N_Basic"},
                                     {"出租管理", "N_Tenancy"}, {"收费管理", "N_Charges"},
                                     {"统计", "N_Stats"},       {"帮助", "N_Help"},
                                     {"退出", "N_Quit"}};

// One tool button: its caption, its icon resource path and the command it shares with that
// command's menu entry.
struct ToolEntry
{
    const char *text;
    const char *icon;
    Command command;
};

const ToolEntry kTools[] = {
    {"房屋管理", ":/shell/houses.png", Command::HouseManage},
    {"出租", ":/shell/rent.png", Command::Rent},
    {"交费", ":/shell/pay.png", Command::JiaoFei},
    {"出租管理", ":/shell/tenancies.png", Command::RentRs},
    {"收费记录", ":/shell/charges.png", Command::ShouFeiRs},
    {"退出", ":/shell/exit.png", Command::Exit},
};

// The size of m_entries. It holds only while Exit stays the last enumerator of Command, since
// every index is int(command).
constexpr int kCommandCount = int(Command::Exit) + 1;

} // namespace

TMainFm::TMainFm(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    initShellResources();
    setObjectName(QStringLiteral("MainFm"));
    setWindowTitle(QStringLiteral("Quenlor"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Sized before buildMenus and buildToolBar, which index m_entries by command. The order of the
    // builds matters too, because buildToolBar copies a button's icon onto the action that
    // buildMenus made.
    m_entries.resize(kCommandCount);

    buildMenus();
    buildToolBar();
    buildStatusBar();

    // Task windows are separate modal windows; the frame's client area stays empty.
    m_workspace = new QMdiArea(this);
    m_workspace->setObjectName(QStringLiteral("Workspace"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_workspace, 1);
    layout->addWidget(m_statusBar);

    resize(1024, 720);
    setWindowState(windowState() | Qt::WindowMaximized);

    // Rights tested before a window opens; the message is shown instead when it is missing.
    m_entries[int(Command::Admin)].right = &SessionValues::rightAdmin;
    m_entries[int(Command::Admin)].deniedMessage = QStringLiteral("没有管理员权限!");
    m_entries[int(Command::FuFeiType)].right = &SessionValues::rightAdmin;
    m_entries[int(Command::FuFeiType)].deniedMessage = QStringLiteral("没有管理员权限!");
    m_entries[int(Command::DataClear)].right = &SessionValues::rightInit;
    m_entries[int(Command::DataClear)].deniedMessage = QStringLiteral("没有数据初始化权限!");
    m_entries[int(Command::OpLog)].right = &SessionValues::rightAdmin;
    m_entries[int(Command::OpLog)].deniedMessage = QStringLiteral("没有管理员权限!");
    // Commands given no right here keep a null pointer, and runCommand then lets any operator open
    // them.
    for (Command c : {Command::Backup, Command::Restore}) {
        m_entries[int(c)].right = &SessionValues::rightInit;
        m_entries[int(c)].deniedMessage = QStringLiteral("没有数据初始化权限!");
    }

    // Runs last, so each setOpener finds the actions and buttons made above when it enables them.
    wireWindows();
}

void TMainFm::buildMenus()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MainMenu1"));
    // The bar is laid out inside the dialog by its layout, so it is kept out of the platform's
    // global menu bar.
    m_menuBar->setNativeMenuBar(false);
    QMenu *menu = nullptr;
    for (const MenuEntry &e : kMenu) {
        const QString title = QString::fromUtf8(e.menu);
        // A new menu starts whenever the title differs from the previous entry's. With kMenu's
        // order, the eight 系统管理 entries fill one menu, while a title that came back later would
        // make a second menu with the same name.
        if (!menu || menu->title() != title) {
            menu = m_menuBar->addMenu(title);
            // The object name comes from kMenuNames; a title missing there leaves the menu
            // unnamed.
            for (const auto &name : kMenuNames) {
                if (title == QString::fromUtf8(name[0]))
                    menu->setObjectName(QString::fromLatin1(name[1]));
            }
        }
        QAction *action = menu->addAction(QString::fromUtf8(e.text));
        action->setObjectName(QString::fromLatin1(e.objectName));
        action->setVisible(!e.hidden);
        // Disabled until setOpener gives the command an opener.
        action->setEnabled(false);
        const Command command = e.command;
        // The command is captured by value, so each action runs its own entry.
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
        // A second kMenu row with the same command would replace the first action here.
        m_entries[int(command)].action = action;
    }
}

void TMainFm::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    int number = 0;
    for (const ToolEntry &t : kTools) {
        auto *button = new QToolButton(m_toolBar);
        // Named ToolButton1 to ToolButton6 in kTools order.
        button->setObjectName(QStringLiteral("ToolButton%1").arg(++number));
        button->setText(QString::fromUtf8(t.text));
        button->setIcon(QIcon(QString::fromLatin1(t.icon)));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setMinimumWidth(72);
        button->setEnabled(false);
        const Command command = t.command;
        connect(button, &QToolButton::clicked, this, [this, command] { runCommand(command); });
        m_toolBar->addWidget(button);
        m_toolButtons << button;
        // A command can have several buttons, and updateEnabled switches them all along with its
        // action.
        Entry &entry = m_entries[int(command)];
        entry.buttons << button;
        // The action takes the button's icon, which needs buildMenus to have run first. Commands
        // without a button keep an action with no icon.
        if (entry.action)
            entry.action->setIcon(button->icon());
    }
}

void TMainFm::buildStatusBar()
{
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    // Three fixed panels, which FormShow fills with softName, tel and company in that order.
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(m_statusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panel->setFixedWidth(300);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        m_statusBar->addWidget(panel);
        m_panels[i] = panel;
    }
}

namespace {

// Browser windows open maximised.
template <class W> W *maximised(W *window)
{
    // The state is set before the window is shown, so it opens maximised. The window is returned
    // so the call can wrap the new expression inside a factory.
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return window;
}

} // namespace

void TMainFm::wireWindows()
{
    // One line per task window: windows that are not part of the program yet stay disabled.
    auto open = [this](auto create) {
        // Nothing is built here. create is handed to openTaskWindow, together with the window
        // registry, only when the command runs, and W is the window type taken from what create
        // returns.
        return [this, create] {
            using W = std::remove_pointer_t<decltype(create())>;
            openTaskWindow<W>(m_ctx.windows, m_ctx.prompts, this, create);
        };
    };
    setOpener(Command::Admin, open([this] { return new TAdminFm(m_ctx, this); }));
    setOpener(Command::ChangePwd, open([this] { return new TChangePwdFm(m_ctx, this); }));
    setOpener(Command::DataClear, open([this] { return new TDataClearFm(m_ctx, this); }));
    setOpener(Command::SysInfo, open([this] { return new TSysInfoFm(m_ctx, this); }));
    setOpener(Command::OpLog, open([this] { return maximised(new TOpLogFm(m_ctx, this)); }));
    // Kept for the run: the login window may have created it already.
    setOpener(Command::SetData, open([this] { return new TSetDataFm(m_ctx, window()); }));
    // Backup opens no task window of its own and goes past the registry.
    setOpener(Command::Backup, [this] { DatabaseBackup::backUpDatabase(m_ctx, this); });
    // The tables were replaced under everything this run read: it ends and starts afresh.
    setOpener(Command::Restore, [this] {
        // Only a restore that reports success ends the window, and m_leaving keeps closeEvent from
        // asking for confirmation.
        if (DatabaseBackup::restoreDatabase(m_ctx, this)) {
            m_leaving = true;
            done(QDialog::Accepted);
        }
    });
    setOpener(Command::Kind, open([this] { return new TKindFm(m_ctx, this); }));
    setOpener(Command::Item, open([this] { return new TItemFm(m_ctx, this); }));
    setOpener(Command::FuFeiType, open([this] { return new TFuFeiTypeFm(m_ctx, this); }));
    setOpener(Command::JiaoFei, open([this] { return new TJiaoFeiFm(m_ctx, this); }));
    setOpener(Command::Remind, open([this] { return new TRemindFm(m_ctx, this); }));
    setOpener(Command::HouseManage,
              open([this] { return maximised(new THouseManageFm(m_ctx, this)); }));
    setOpener(Command::Rent, open([this] { return new TRentFm(m_ctx, this); }));
    setOpener(Command::RentRs, open([this] { return maximised(new TRentRsFm(m_ctx, this)); }));
    setOpener(Command::Refund, open([this] { return new TRefundFm(m_ctx, this); }));
    setOpener(Command::RefundSearch,
              open([this] { return maximised(new TRefundSearchFm(m_ctx, this)); }));
    setOpener(Command::ShouFeiRs, open([this] {
                  auto *w = maximised(new TShouFeiRsFm(m_ctx, this));
                  // The charges browser gets a callback that opens the charge import, parented to
                  // whatever widget the browser passes.
                  w->setImportOpener([this](QWidget *parent) { openChargeImport(m_ctx, parent); });
                  return w;
              }));
    setOpener(Command::DayTakings, open([this] { return new TDayTakingsFm(m_ctx, this); }));
    // Any non-empty opener enables its controls, so this entry is enabled even though kMenu hides
    // it.
    setOpener(Command::Repair, [] {}); // a hidden entry that opens nothing
    setOpener(Command::Exchange, open([this] { return new TExchangeFm(m_ctx, this); }));
    setOpener(Command::Overview, open([this] { return new TOverviewFm(m_ctx, this); }));
    setOpener(Command::About, open([this] { return new TAboutFm(m_ctx, this); }));
    // The Exit menu entry and the 退出 tool button both come here, so both ask confirmExit.
    setOpener(Command::Exit, [this] { N_ExitClick(); });
}

QAction *TMainFm::action(Command command) const
{
    // Null for a command that no kMenu row names.
    return m_entries[int(command)].action;
}

void TMainFm::setOpener(Command command, Opener opener)
{
    m_entries[int(command)].opener = std::move(opener);
    // Passing an empty Opener disables the entry again.
    updateEnabled(command);
}

void TMainFm::updateEnabled(Command command)
{
    const Entry &entry = m_entries[int(command)];
    // Enabled exactly when an opener is stored. The right test is left to runCommand, so a command
    // the operator lacks the right for stays clickable and shows its message.
    const bool enabled = bool(entry.opener);
    if (entry.action)
        entry.action->setEnabled(enabled);
    for (QToolButton *button : entry.buttons)
        button->setEnabled(enabled);
}

void TMainFm::runCommand(Command command)
{
    runGuarded(m_ctx.prompts, this, [this, command] {
        const Entry &entry = m_entries[int(command)];
        // right points at a bool member of SessionValues, and null means the command needs no
        // right. Otherwise the flag is read at the moment of the click; for example, DataClear
        // reads rightInit.
        if (entry.right && !(m_ctx.session.*entry.right)) {
            m_ctx.prompts.message(this, entry.deniedMessage);
            return;
        }
        const Opener opener = entry.opener; // the window it opens may rewire this entry
        if (opener)
            opener();
    });
}

void TMainFm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs on every show, so the title and panels follow any session values changed since
    // the last one.
    FormShow();
    // The day's automatic copy, once an operator is in and before anything is changed; it never
    // stops the program, and the status bar says how it went.
    if (!m_backupChecked) {
        // Set before the timer fires, so a later show during the run schedules no second backup.
        m_backupChecked = true;
        // Deferred until the event loop runs again, so the window is on screen before dailyBackup
        // does its work.
        QTimer::singleShot(0, this, [this] {
            const QString outcome = DatabaseBackup::dailyBackup(m_ctx.connection);
            // An empty outcome means there is nothing to report, and the status bar keeps its
            // panels.
            if (outcome.isEmpty())
                return;
            // The panels step aside for the line and come back after it, hidden explicitly:
            // the status bar's own hiding is undone when the window is mapped.
            connect(m_statusBar, &QStatusBar::messageChanged, this, [this](const QString &line) {
                for (QLabel *panel : m_panels)
                    panel->setVisible(line.isEmpty());
            });
            // The line stays for 30000 ms, that is thirty seconds. When it clears, messageChanged
            // passes an empty string and the panels come back.
            m_statusBar->showMessage(outcome, 30000);
        });
    }
    // Where no window manager activates the window (a bare X server), the first show stands
    // for the first activation; the flag keeps the check to once either way.
    if (!m_dueChecked)
        QTimer::singleShot(0, this, &TMainFm::FormActivate);
}

void TMainFm::FormShow()
{
    setWindowTitle(m_ctx.session.softName);
    m_panels[0]->setText(m_ctx.session.softName);
    m_panels[1]->setText(m_ctx.session.tel);
    m_panels[2]->setText(m_ctx.session.company);
}

bool TMainFm::event(QEvent *event)
{
    // Run after the activation has been handled, so a window the check opens sits above this one.
    if (event->type() == QEvent::WindowActivate && !m_dueChecked)
        QMetaObject::invokeMethod(this, &TMainFm::FormActivate, Qt::QueuedConnection);
    return QDialog::event(event);
}

void TMainFm::FormActivate()
{
    if (m_dueChecked)
        return;
    // Set before the query, so neither an activation caused by the window the check opens nor a
    // query that throws runs the check again.
    m_dueChecked = true;
    runGuarded(m_ctx.prompts, this, [this] {
        // With reminders off, the check ends here and stays marked as done.
        if (!m_ctx.session.remindYN)
            return;
        // The cutoff comes from Rules::rentDueBy with today and remindDays. Every row of 出租表 whose
        // zDate falls on or before the cutoff counts.
        const QDate due = Rules::rentDueBy(QDate::currentDate(), m_ctx.session.remindDays);
        Query query(m_ctx.connection);
        // The date is written in the connected database's own date syntax through the dialect.
        query.setSql(QStringLiteral("select * from 出租表 where zDate<=") +
                     m_ctx.dialect().date(due));
        query.open();
        // One matching row is enough. 到期记录 then opens through runCommand, with the same right test
        // and opener that a click on its menu entry would use.
        if (!query.isEmpty())
            runCommand(Command::Remind);
    });
}

bool TMainFm::confirmExit()
{
    return m_ctx.prompts.question(this, QStringLiteral("确认要退出吗?"), QStringLiteral("请确认"));
}

void TMainFm::N_ExitClick()
{
    // A refused confirmation leaves everything as it was.
    if (!confirmExit())
        return;
    m_leaving = true; // leaving is decided: closing the window asks no second time
    done(QDialog::Accepted);
}

void TMainFm::closeEvent(QCloseEvent *event)
{
    // Asks only when leaving was not already decided by 退出系统 or a restore. A "no" ignores the
    // event and keeps the window open.
    if (!m_leaving && !confirmExit()) {
        event->ignore();
        return;
    }
    m_leaving = true;
    event->accept();
    // Ends the modal run with Rejected; 退出系统 and a successful restore end it with Accepted
    // instead.
    QDialog::done(QDialog::Rejected);
}

void TMainFm::keyPressEvent(QKeyEvent *event)
{
    // Esc does not leave the program; only 退出系统 or closing the window does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    // Any other key, and Esc with a modifier, gets QDialog's usual handling.
    QDialog::keyPressEvent(event);
}

void TMainFm::reject()
{
    // Every reject goes through close, so closeEvent's confirmation covers it too instead of
    // ending the run at once.
    close();
}
