#pragma once

#include "Connection.h"
#include "TaskWindow.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// 数据库设置: chooses the file database or a PostgreSQL server for the next start and stores
// the choice in de.ini. The server string is tried on a connection of this window's own; the
// program's shared connection is never switched. Created once and kept for the run (closing
// only hides it), so the radio buttons, 保存 and the test connection keep their state between
// openings. Also opened at start-up when the configured database cannot be opened.
//
// Widgets: GroupBox1 请选择 with RadioButton1 (file database) and RadioButton2 (server);
// Button1 保存, Button3 退出; GroupBox2 SqlServer with ComboBox1 server, Edit1 database,
// Edit2 user, Edit3 password (masked), Button2 测试, Button4 重启电脑; Edit4 (hidden) cs.
class TSetDataFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TSetDataFm(AppContext &ctx, QWidget *parent = nullptr);

    static constexpr int FileHeight = 164;   // only the choice and the buttons
    static constexpr int ServerHeight = 434; // with the server settings

    // The string the test connection holds now (the initial one until a test).
    QString testConnectionString() const { return m_testConnStr; }
    bool isTestConnectionOpen() const { return m_testConnection.isOpen(); }

    void FormShow() override;

private:
    void RadioButton1Click();
    void RadioButton2Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void setHeight(int height);

    Connection m_testConnection;
    QString m_testConnStr;

    QGroupBox *m_chooseBox;
    QRadioButton *m_fileDb;
    QRadioButton *m_serverDb;
    QPushButton *m_save;
    QPushButton *m_exit;
    QGroupBox *m_serverBox;
    QComboBox *m_serverName;
    QLineEdit *m_database;
    QLineEdit *m_userName;
    QLineEdit *m_password;
    QPushButton *m_test;
    QPushButton *m_processes;
    QLineEdit *m_savedCs;
};
