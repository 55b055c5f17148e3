#include "Connection.h"
#include "ConnectionString.h"
#include "LgUt.h"
#include "ListWindow.h"
#include "MainUt.h"
#include "Query.h"
#include "ScriptedPrompts.h"
#include "SetDataUt.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// An operator of one database only, so the login list shows which database it came from.
void addOperator(const TestDatabase &db, const QString &name)
{
    auto c = db.connect(QStringLiteral("s"));
    Query q(*c);
    q.setSql(QStringLiteral("select * from admin"));
    q.open();
    q.append();
    q.setValue(u"用户名", name);
    q.setValue(u"密码", QStringLiteral("pw"));
    for (const char *right : {"管理员设置", "修改", "导入excel", "删除出租记录", "数据初始化"})
        q.setValue(QString::fromUtf8(right), false);
    q.post();
}

// qq's rights in the order 管理员设置, 修改, 导入excel, 删除出租记录, 数据初始化.
void setQqRights(const TestDatabase &db, const QList<bool> &rights)
{
    auto c = db.connect(QStringLiteral("s"));
    Query q(*c);
    q.setSql(QStringLiteral("select * from admin where 用户名='qq'"));
    q.open();
    QCOMPARE(q.rowCount(), 1);
    q.edit();
    const char *columns[] = {"管理员设置", "修改", "导入excel", "删除出租记录", "数据初始化"};
    for (int i = 0; i < 5; ++i)
        q.setValue(QString::fromUtf8(columns[i]), rights.at(i));
    q.post();
}

using ListWindow::click;

void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    ListWindow::retype(edit, text);
    QCOMPARE(edit->text(), text);
}

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// From the file database to the server and in again, as an operator does it: the program runs
// on its file database, the database settings are pointed at a PostgreSQL database and tested
// there, and the next start lists that database's operators and logs in against it.
class TestServerLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabase::engines(); }

    void switchToServerAndLogIn()
    {
        if (!TestDatabase::engines().contains(Engine::PostgreSQL))
            QSKIP("no PostgreSQL server (QUENLOR_TEST_PG)");

        TestDatabase file(Engine::SQLite);
        addOperator(file, QStringLiteral("本地操作员"));
        TestDatabase server(Engine::PostgreSQL);
        addOperator(server, QStringLiteral("服务器操作员"));
        setQqRights(server, {true, false, true, false, true});

        QTemporaryDir dir;
        const QString iniPath = dir.filePath(QStringLiteral("de.ini"));
        {
            QFile ini(iniPath);
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[part1]\nsoftname=租赁\nabc=a\ncsaccess=%1\n")
                          .arg(file.connectionString())
                          .toUtf8());
        }

        ScriptedPrompts prompts;

        // The running program, on its file database.
        auto first = std::make_unique<TLgFm>(prompts, iniPath);
        first->show();
        QVERIFY(prompts.verify());
        auto *firstNames = first->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        QCOMPARE(items(firstNames), QStringList({"qq", "本地操作员"}));
        QCOMPARE(first->connection().engine(), Engine::SQLite);

        // 数据库设置 from that program: the server option, the four fields, 测试, 保存.
        const ConnectionString target = ConnectionString::parse(server.connectionString());
        const QString host = target.value(QStringLiteral("Data Source"));
        const QString database = target.value(QStringLiteral("Initial Catalog"));
        const QString user = target.value(QStringLiteral("User ID"));
        const QString password = target.value(QStringLiteral("Password"));
        QVERIFY(!host.isEmpty() && !database.isEmpty() && !user.isEmpty());

        auto *settings = new TSetDataFm(first->context(), first.get());
        settings->show();
        QVERIFY(prompts.verify());
        click(settings->findChild<QRadioButton *>(QStringLiteral("RadioButton2")));
        QVERIFY(settings->findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->isChecked());
        type(settings->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->lineEdit(), host);
        type(settings->findChild<QLineEdit *>(QStringLiteral("Edit1")), database);
        type(settings->findChild<QLineEdit *>(QStringLiteral("Edit2")), user);
        type(settings->findChild<QLineEdit *>(QStringLiteral("Edit3")), password);

        const QString cs = QStringLiteral("Provider=PostgreSQL;Password=%1;Persist Security "
                                          "Info=True;User ID=%2;Initial Catalog=%3;Data Source=%4;")
                               .arg(password, user, database, host);
        // The message shows the string with the password masked; de.ini gets it whole.
        prompts.expectMessage(QString(cs).replace(QStringLiteral("Password=") + password,
                                                  QStringLiteral("Password=******")));
        prompts.expectMessage(QStringLiteral("连接成功!"));
        click(settings->findChild<QPushButton *>(QStringLiteral("Button2")));
        QVERIFY(prompts.verify());
        auto *save = settings->findChild<QPushButton *>(QStringLiteral("Button1"));
        QVERIFY(save->isEnabled());
        prompts.expectMessage(QStringLiteral("软件重启后生效!"));
        click(save);
        QVERIFY(prompts.verify());
        QVERIFY(!settings->isVisible());
        // The running program stays on its file database until it is restarted.
        QCOMPARE(first->connection().engine(), Engine::SQLite);

        {
            QFile ini(iniPath);
            QVERIFY(ini.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(ini.readAll());
            QVERIFY2(text.contains(QStringLiteral("\nabc=s\n")), qPrintable(text));
            QVERIFY2(text.contains(u'\n' + QStringLiteral("cs=") + cs + u'\n'), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("csaccess=") + file.connectionString()),
                     qPrintable(text));
        }
        first.reset();

        // The next start reads that de.ini and works on the server database.
        TLgFm login(prompts, iniPath);
        QCOMPARE(login.session().dbKind, QStringLiteral("s"));
        QCOMPARE(login.session().connStr, cs);
        login.show();
        QVERIFY(prompts.verify());
        QVERIFY(login.connection().isOpen());
        QCOMPARE(login.connection().engine(), Engine::PostgreSQL);
        QCOMPARE(login.connection().dialect().kind(), QStringLiteral("s"));
        auto *names = login.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        auto *pwd = login.findChild<QLineEdit *>(QStringLiteral("Edit1"));
        // The server returns its rows in no fixed order (qq's updated row may come last).
        QStringList listed = items(names);
        QCOMPARE(names->currentText(), listed.value(0));
        listed.sort();
        QCOMPARE(listed, QStringList({"qq", "服务器操作员"}));
        QCOMPARE(pwd->text(), QStringLiteral("6813")); // qq still has the default password
        QCOMPARE(login.session().curUser, QString());

        type(names->lineEdit(), QStringLiteral("qq"));
        type(pwd, QStringLiteral("6813"));
        prompts.expectExec(QStringLiteral("TMainFm"));
        click(login.findChild<QPushButton *>(QStringLiteral("Button1")));
        QVERIFY(prompts.verify());
        QVERIFY(login.mainWindow());
        QCOMPARE(prompts.lastExec(), login.mainWindow());
        QVERIFY(!login.isVisible());

        const SessionValues &s = login.session();
        QCOMPARE(s.curUser, QStringLiteral("qq"));
        QCOMPARE(s.rightAdmin, true);
        QCOMPARE(s.rightEdit, false);
        QCOMPARE(s.rightExcel, true);
        QCOMPARE(s.rightDelRent, false);
        QCOMPARE(s.rightInit, true);
    }
};

QTEST_MAIN(TestServerLogin)
#include "tst_serverlogin.moc"
