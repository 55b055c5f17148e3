#include "SetDataUt.h"

#include "AppContext.h"
#include "ConnectionString.h"
#include "DbError.h"
#include "ErrorGuard.h"
#include "Query.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString iniSection = QStringLiteral("part1");

// What the test connection holds before any test. Never opened as it is, but written as cs
// when the operator saves without testing.
const QString initialTestString = QStringLiteral(
    "Provider=PostgreSQL;Persist Security Info=False;User ID=sa;Initial Catalog=book;"
    "Data Source=localhost");

const int testTimeoutSeconds = 10;

} // namespace

TSetDataFm::TSetDataFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("SetDataFm"), QStringLiteral("数据库设置"), parent,
                 {.deleteOnClose = false}),
      m_testConnStr(initialTestString)
{
    // Minimise, no maximise: the two heights are the only sizes the window has.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    m_chooseBox = new QGroupBox(QStringLiteral("请选择"), this);
    m_chooseBox->setObjectName(QStringLiteral("GroupBox1"));
    m_fileDb =
        new QRadioButton(QStringLiteral("Access  (选择本地access数据库可以直接保存)"), m_chooseBox);
    m_fileDb->setObjectName(QStringLiteral("RadioButton1"));
    m_serverDb =
        new QRadioButton(QStringLiteral("SqlServer (只有测试连接成功才能保存)"), m_chooseBox);
    m_serverDb->setObjectName(QStringLiteral("RadioButton2"));
    auto *chooseLayout = new QVBoxLayout(m_chooseBox);
    chooseLayout->setSpacing(10);
    chooseLayout->addWidget(m_fileDb);
    chooseLayout->addWidget(m_serverDb);

    auto *topButtons = new QVBoxLayout;
    topButtons->addSpacing(8);
    const QList<QPushButton *> top =
        makeButtons<QPushButton, TSetDataFm>(this, topButtons,
                                             {{"Button1", "保存", &TSetDataFm::Button1Click},
                                              {"Button3", "退出", &TSetDataFm::Button3Click}});
    m_save = top[0];
    m_exit = top[1];
    m_save->setEnabled(false);
    topButtons->addStretch();

    // The choice and the buttons are all the file database needs, and all that shows at the
    // smaller height; they keep their place when the server settings open below them.
    auto *topPane = new QWidget(this);
    auto *topLayout = new QHBoxLayout(topPane);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(12);
    topLayout->addWidget(m_chooseBox, 1);
    topLayout->addLayout(topButtons);

    m_serverBox = new QGroupBox(QStringLiteral("SqlServer"), this);
    m_serverBox->setObjectName(QStringLiteral("GroupBox2"));
    m_serverBox->setEnabled(false);
    m_serverName = new QComboBox(m_serverBox);
    m_serverName->setObjectName(QStringLiteral("ComboBox1"));
    m_serverName->setEditable(true);
    m_database = new QLineEdit(m_serverBox);
    m_database->setObjectName(QStringLiteral("Edit1"));
    m_userName = new QLineEdit(m_serverBox);
    m_userName->setObjectName(QStringLiteral("Edit2"));
    m_password = new QLineEdit(m_serverBox);
    m_password->setObjectName(QStringLiteral("Edit3"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(18);
    const QString captions[] = {QStringLiteral("服务器名/ip地址:"), QStringLiteral("数据库名:"),
                                QStringLiteral("用户名:"), QStringLiteral("密码:")};
    QWidget *fields[] = {m_serverName, m_database, m_userName, m_password};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(captions[i], m_serverBox);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, i, 0);
        grid->addWidget(fields[i], i, 1);
    }
    grid->setColumnStretch(1, 1);
    auto *serverButtons = new QHBoxLayout;
    serverButtons->addStretch();
    const QList<QPushButton *> server =
        makeButtons<QPushButton, TSetDataFm>(m_serverBox, serverButtons,
                                             {{"Button2", "测试", &TSetDataFm::Button2Click},
                                              {"Button4", "重启电脑", &TSetDataFm::Button4Click}});
    m_test = server[0];
    m_processes = server[1];
    auto *serverLayout = new QVBoxLayout(m_serverBox);
    serverLayout->setContentsMargins(16, 14, 16, 14);
    serverLayout->addStretch(1);
    serverLayout->addLayout(grid);
    serverLayout->addStretch(2);
    serverLayout->addLayout(serverButtons);

    // cs as de.ini holds it: loaded on every opening and of no further use.
    m_savedCs = new QLineEdit(this);
    m_savedCs->setObjectName(QStringLiteral("Edit4"));
    m_savedCs->setVisible(false);

    const int marginTop = 10;
    const int marginBottom = 12;
    topPane->setFixedHeight(FileHeight - marginTop - marginBottom);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, marginTop, 12, marginBottom);
    layout->setSpacing(10);
    layout->addWidget(topPane);
    layout->addWidget(m_serverBox, 1);
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    // The width fits the longer choice text; the height is one of the two window heights.
    const int width = qMax(460, layout->sizeHint().width());
    setFixedSize(width, ServerHeight);

    // Enter in a field must not save, test or leave behind the operator's back.
    for (QPushButton *b : {m_save, m_exit, m_test, m_processes})
        b->setAutoDefault(false);

    connect(m_fileDb, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            guarded([this] { RadioButton1Click(); });
    });
    connect(m_serverDb, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            guarded([this] { RadioButton2Click(); });
    });
}

void TSetDataFm::setHeight(int height)
{
    setFixedSize(width(), height);
}

void TSetDataFm::FormShow()
{
    // Ticking a button that is already ticked changes nothing (no handler runs), so 保存 keeps
    // what an earlier opening left it at, e.g. enabled after a successful test.
    const QString kind = m_ctx.session.dbKind;
    if (kind == QLatin1String("a")) {
        m_fileDb->setChecked(true);
    } else if (kind == QLatin1String("s")) {
        m_serverDb->setChecked(true);
        m_serverBox->setEnabled(true);
    }

    const IniFile &ini = m_ctx.ini;
    m_serverName->setEditText(ini.readString(iniSection, QStringLiteral("ServerName")));
    m_database->setText(ini.readString(iniSection, QStringLiteral("DataBaseName")));
    m_userName->setText(ini.readString(iniSection, QStringLiteral("UserName")));
    m_password->setText(ini.readString(iniSection, QStringLiteral("PassWord")));
    m_savedCs->setText(ini.readString(iniSection, QStringLiteral("cs")));
}

void TSetDataFm::RadioButton1Click()
{
    m_serverBox->setEnabled(false);
    m_serverBox->setVisible(false);
    m_save->setEnabled(true);
    setHeight(FileHeight);
}

void TSetDataFm::RadioButton2Click()
{
    m_serverBox->setEnabled(true);
    m_serverBox->setVisible(true);
    // A server string is saved only once a test in this window has reached the server.
    m_save->setEnabled(false);
    setHeight(ServerHeight);
}

void TSetDataFm::Button2Click()
{
    // The fields go in as typed (blanks around them are not read as part of them); each is
    // quoted where it must be, so a ';' or '=' in a password neither cuts it nor adds a key.
    const auto field = [](const QString &text) { return ConnectionString::quoted(text); };
    const QString cs = QStringLiteral("Provider=PostgreSQL;Password=") + field(m_password->text()) +
                       QStringLiteral(";Persist Security Info=True;User ID=") +
                       field(m_userName->text()) + QStringLiteral(";Initial Catalog=") +
                       field(m_database->text()) + QStringLiteral(";Data Source=") +
                       field(m_serverName->currentText()) + u';';
    // A further test starts from a closed connection, so a failure never leaves the earlier
    // server connected under the new string.
    m_testConnection.close();
    m_testConnStr = cs;
    m_ctx.prompts.message(this, ConnectionString::masked(m_testConnStr));

    Connection::OpenOptions options;
    options.timeoutSeconds = testTimeoutSeconds;
    try {
        m_testConnection.open(m_testConnStr, options);
    } catch (const DbError &e) {
        m_ctx.prompts.message(this, withReason(QStringLiteral("连接失败"), e, "SetData"));
        return;
    }
    m_ctx.prompts.message(this, QStringLiteral("连接成功!"));
    m_save->setEnabled(true);
}

void TSetDataFm::Button1Click()
{
    QList<std::pair<QString, QString>> keys;
    if (m_fileDb->isChecked())
        keys.append({QStringLiteral("abc"), QStringLiteral("a")});
    else if (m_serverDb->isChecked())
        keys.append({QStringLiteral("abc"), QStringLiteral("s")});
    keys.append({QStringLiteral("ServerName"), m_serverName->currentText().trimmed()});
    keys.append({QStringLiteral("DataBaseName"), m_database->text().trimmed()});
    keys.append({QStringLiteral("UserName"), m_userName->text().trimmed()});
    keys.append({QStringLiteral("PassWord"), m_password->text().trimmed()});
    // The tested string, not one composed from the fields as they are now.
    keys.append({QStringLiteral("cs"), m_testConnStr.trimmed()});
    // One write: a failure leaves de.ini as it was, never half the choice.
    m_ctx.ini.writeStrings(iniSection, keys);
    m_ctx.prompts.message(this, QStringLiteral("软件重启后生效!"));
    close();
}

void TSetDataFm::Button3Click()
{
    m_ctx.prompts.message(this, QStringLiteral("软件重启后生效!"));
    close();
}

void TSetDataFm::Button4Click()
{
    // The server sessions attached to the database house, asked on the shared connection.
    const Dialect &d = m_ctx.dialect();
    const QString sql =
        QStringLiteral("SELECT count(*) AS counts  FROM pg_stat_activity  WHERE (datname = %1)")
            .arg(d.str(u"house"));
    m_ctx.prompts.message(this, sql);

    Connection &c = m_ctx.connection;
    if (c.isOpen() && c.engine() == Engine::SQLite) {
        throw DbError(QStringLiteral(
            "当前使用的是本地数据库文件, 没有服务器进程可以统计。此功能只用于服务器数据库。"));
    }
    Query q(c);
    q.setSql(sql);
    q.open();
    m_ctx.prompts.message(this, q.text(u"counts"));
}
