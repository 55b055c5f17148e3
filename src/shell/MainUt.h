#pragma once

#include "AppContext.h"

#include <QDialog>
#include <QList>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QToolButton;

// The main window: menu bar, tool bar and status bar, from which every task window opens.
// It runs modally from the login window for the rest of the program; leaving it ends the run.
class TMainFm : public QDialog
{
    Q_OBJECT
public:
    // Every menu entry, in menu order.
    enum class Command
    {
        Admin,        // 系统管理 > 管理员权限设置
        ChangePwd,    // 系统管理 > 修改密码
        DataClear,    // 系统管理 > 数据初始化
        SysInfo,      // 系统管理 > 系统设置
        SetData,      // 系统管理 > 设置数据库
        HouseManage,  // 基本信息 > 房屋管理
        Item,         // 基本信息 > 收费项目
        Kind,         // 基本信息 > 房屋类型
        FuFeiType,    // 基本信息 > 付费类型 (hidden)
        JiaoFei,      // 出租管理 > 交费
        Rent,         // 出租管理 > 出租
        RentRs,       // 出租管理 > 出租管理
        Repair,       // 出租管理 > 维修登记 (hidden, opens nothing)
        Remind,       // 出租管理 > 到期记录
        Exchange,     // 出租管理 > 换房 (hidden)
        ShouFeiRs,    // 收费管理 > 收费记录管理
        Refund,       // 收费管理 > 退费
        RefundSearch, // 收费管理 > 退费查询
        OpLog,        // 系统管理 > 操作日志
        Backup,       // 系统管理 > 备份数据库
        Restore,      // 系统管理 > 恢复数据库
        DayTakings,   // 收费管理 > 日结
        Overview,     // 统计 > 统计概览
        About,        // 帮助 > 关于
        Exit,         // 退出 > 退出系统
    };
    using Opener = std::function<void()>;

    explicit TMainFm(AppContext &ctx, QWidget *parent = nullptr);

    QAction *action(Command command) const;
    QList<QToolButton *> toolButtons() const { return m_toolButtons; }

    // What a command opens once its right test has passed. An entry without one is disabled.
    void setOpener(Command command, Opener opener);
    // The command as its menu entry or tool button runs it: the right test, then the opener.
    void runCommand(Command command);

    // The due check; it runs on the first activation only.
    void FormActivate();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    struct Entry
    {
        QAction *action = nullptr;
        bool SessionValues::*right = nullptr;
        QString deniedMessage;
        Opener opener;
        QList<QToolButton *> buttons;
    };

    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void wireWindows();
    void updateEnabled(Command command);
    void FormShow();
    void N_ExitClick();
    bool confirmExit();

    AppContext &m_ctx;
    QList<Entry> m_entries; // indexed by Command
    QMenuBar *m_menuBar = nullptr;
    QToolBar *m_toolBar = nullptr;
    QList<QToolButton *> m_toolButtons;
    QMdiArea *m_workspace = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_panels[3] = {};
    bool m_dueChecked = false;
    bool m_backupChecked = false;
    bool m_leaving = false;
};
