#pragma once

#include "AppContext.h"
#include "Connection.h"
#include "IniFile.h"
#include "SessionValues.h"
#include "WindowRegistry.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMainFm;

// The login window. It is the program's first window and lives for the whole run: it owns
// de.ini, the session values, the one connection and the open task windows, and hands them to
// every other window through its context. Closing it, or its 退出 button, ends the program.
class TLgFm : public QDialog
{
    Q_OBJECT
public:
    explicit TLgFm(Prompts &prompts, const QString &iniPath = IniFile::besideExecutable(),
                   QWidget *parent = nullptr);
    ~TLgFm() override;

    AppContext &context() { return m_ctx; }
    SessionValues &session() { return m_session; }
    Connection &connection() { return m_connection; }
    TMainFm *mainWindow() const;

    // The operator built in: its default password is offered while it still has it.
    static QString defaultUser() { return QStringLiteral("qq"); }
    static QString defaultPassword() { return QStringLiteral("6813"); }

signals:
    // The program is to end (退出, the login window closed, or the main window left).
    void programEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void openConnection();
    void addMissingIndexes(); // what a database made by an earlier version lacks
    void readRemindDays();
    void prepareLogin();
    void showDatabaseSelection();
    void Button1Click();
    void Button2Click();
    void ComboBox1Click();
    void mainWindowFinished();

    Prompts &m_prompts;
    IniFile m_ini;
    SessionValues m_session;
    Connection m_connection;
    WindowRegistry m_windows;
    AppContext m_ctx;
    QPointer<TMainFm> m_main;
    bool m_shown = false;

    QLabel *m_banner;
    QComboBox *m_name;
    QLineEdit *m_password;
    QPushButton *m_login;
    QPushButton *m_exit;
};
