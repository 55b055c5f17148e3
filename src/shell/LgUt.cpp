#include "LgUt.h"

#include "BusyCursor.h"
#include "DatabaseInit.h"
#include "DbError.h"
#include "DevLog.h"
#include "ErrorGuard.h"
#include "KindUt.h"
#include "MainUt.h"
#include "Query.h"
#include "SetDataUt.h"
#include "ShellResources.h"
#include "TrimBlanks.h"
#include "WindowRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

namespace {

// A right column must hold a value: an empty one fails, as reading it as a boolean cannot work.
bool booleanValue(const Query &query, const QString &column)
{
    const QVariant v = query.value(column);
    if (!v.isValid() || v.isNull())
        throw DbError(QStringLiteral("\"%1\" 列没有值,不能转换为逻辑值。").arg(column),
                      query.sql());
    return v.toBool();
}

int integerValue(const Query &query, const QString &column)
{
    const QVariant v = query.value(column);
    if (!v.isValid() || v.isNull())
        throw DbError(QStringLiteral("\"%1\" 列没有值,不能转换为整数。").arg(column), query.sql());
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw DbError(QStringLiteral("\"%1\" 列的值 \"%2\" 不是有效的整数。")
                          .arg(column, Query::displayText(v)),
                      query.sql());
    return int(n);
}

} // namespace

TLgFm::TLgFm(Prompts &prompts, const QString &iniPath, QWidget *parent)
    : QDialog(parent), m_prompts(prompts),
      m_ini(iniPath), m_ctx{m_connection, m_session, m_prompts, m_ini, m_windows}
{
    initShellResources();
    setObjectName(QStringLiteral("LgFm"));
    setWindowTitle(QStringLiteral("/"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // The banner: the program's name in large bold type on a coloured band.
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("Panel1"));
    band->setAutoFillBackground(true);
    QPalette bandPalette = band->palette();
    bandPalette.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x8c));
    bandPalette.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(bandPalette);
    auto *logo = new QLabel(band);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(QIcon(QStringLiteral(":/shell/app.png")).pixmap(48, 48));
    m_banner = new QLabel(QStringLiteral("Quenlor"), band);
    m_banner->setObjectName(QStringLiteral("Label1"));
    QFont bannerFont = m_banner->font();
    bannerFont.setPointSize(24);
    bannerFont.setBold(true);
    m_banner->setFont(bannerFont);
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(24, 14, 24, 14);
    bandLayout->setSpacing(14);
    bandLayout->addWidget(logo);
    bandLayout->addWidget(m_banner, 1);

    auto *nameLabel = new QLabel(QStringLiteral("用户名"), this);
    nameLabel->setObjectName(QStringLiteral("Label2"));
    m_name = new QComboBox(this);
    m_name->setObjectName(QStringLiteral("ComboBox1"));
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    // Completion must not change the case of what the operator types: CurUser keeps it as typed.
    if (QCompleter *completer = m_name->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
    m_name->lineEdit()->installEventFilter(this);
    // Leaving the box after typing a listed name would make the combo box select that entry as
    // if it had been picked from the list, which clears the password; typing must not do that.
    disconnect(m_name->lineEdit(), &QLineEdit::editingFinished, m_name, nullptr);
    nameLabel->setBuddy(m_name);

    auto *passwordLabel = new QLabel(QStringLiteral("密码"), this);
    passwordLabel->setObjectName(QStringLiteral("Label3"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Edit1"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    passwordLabel->setBuddy(m_password);

    m_login = new QPushButton(QStringLiteral("登录"), this);
    m_login->setObjectName(QStringLiteral("Button1"));
    m_login->setDefault(true);
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setObjectName(QStringLiteral("Button2"));
    m_exit->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->setContentsMargins(36, 22, 36, 8);
    fields->setHorizontalSpacing(14);
    fields->setVerticalSpacing(12);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(m_password, 1, 1);
    fields->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(36, 8, 36, 20);
    buttons->addStretch(1);
    buttons->addWidget(m_login);
    buttons->addSpacing(16);
    buttons->addWidget(m_exit);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setFixedSize(380, sizeHint().height());

    connectGuarded(m_login, &QPushButton::clicked, this, m_prompts,
                   [this](auto &&...) { Button1Click(); });
    connectGuarded(m_exit, &QPushButton::clicked, this, m_prompts,
                   [this](auto &&...) { Button2Click(); });
    connectGuarded(m_name, &QComboBox::activated, this, m_prompts,
                   [this](auto &&...) { ComboBox1Click(); });

    FormCreate();
    // Start-up creates the house kinds window hidden; the first 房屋类型 command shows it.
    m_windows.add(new TKindFm(m_ctx, this));
}

TLgFm::~TLgFm()
{
    delete m_main.data();
}

void TLgFm::FormCreate()
{
    m_session = SessionValues::fromIni(m_ini);
    m_connection.setDialect(Dialect(m_session.dbKind));
    BusyCursor::showWhileWaiting(m_connection);
}

void TLgFm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The preparations run once, when the window first appears; it is never shown again.
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    FormShow();
}

void TLgFm::FormShow()
{
    // A failing step ends the preparations: the window then has no operator list, and the
    // operator leaves with 退出.
    runGuarded(m_prompts, this, [this] {
        openConnection();
        readRemindDays();
        prepareLogin();
    });
}

void TLgFm::addMissingIndexes()
{
    // Where this operator may not add them (a read-only file, a server user without the
    // right) the program works as before, only slower.
    try {
        DatabaseInit::addMissingIndexes(m_connection);
    } catch (const DbError &e) {
        DevLog::failure("AddIndexes", e.message(), e.statement());
    }
}

void TLgFm::openConnection()
{
    m_connection.close();
    try {
        m_connection.open(m_session.connStr);
        addMissingIndexes();
    } catch (const DbError &e) {
        m_prompts.message(this,
                          withReason(QStringLiteral("数据库连接失败,请选择数据库."), e, "Login"));
        // Settings saved there apply from the next start; this run goes on unconnected.
        showDatabaseSelection();
    }
}

void TLgFm::showDatabaseSelection()
{
    // Created once and kept for the run; the main window's 设置数据库 shows the same instance.
    openTaskWindow<TSetDataFm>(m_windows, m_prompts, this,
                               [this] { return new TSetDataFm(m_ctx, this); });
}

void TLgFm::readRemindDays()
{
    Query query(m_connection);
    query.setSql(QStringLiteral("select * from 系统表"));
    query.open();
    if (query.isEmpty())
        throw DbError(QStringLiteral("系统表中没有记录,读不到提醒的提前天数。"), query.sql());
    m_session.remindDays = integerValue(query, QStringLiteral("提前天数"));
}

void TLgFm::prepareLogin()
{
    const Dialect &d = m_connection.dialect();
    Query query(m_connection);
    query.setSql(QStringLiteral("select * from admin"));
    query.open();
    QStringList names;
    for (query.first(); !query.eof(); query.next())
        names << query.text(u"用户名");
    m_name->clear();
    m_name->addItems(names);
    m_name->setEditText(names.value(0));

    m_password->clear();
    m_password->setFocus();

    // The built-in operator's password is offered while it is still the default one.
    query.setSql(QStringLiteral("select * from admin where 用户名=") + d.str(defaultUser()) +
                 QStringLiteral(" and 密码=") + d.str(defaultPassword()));
    query.open();
    if (query.rowCount() == 1)
        m_password->setText(defaultPassword());

    m_login->setDefault(true);
}

void TLgFm::Button1Click()
{
    const Dialect &d = m_connection.dialect();
    Query query(m_connection);
    query.setSql(QStringLiteral("select * from admin where 用户名=") +
                 d.str(trimBlanks(m_name->currentText())) + QStringLiteral(" and 密码=") +
                 d.str(trimBlanks(m_password->text())));
    query.open();
    if (query.isEmpty()) {
        m_prompts.message(this, QStringLiteral("用户名或者密码错误,请重新输入!"));
        m_password->selectAll();
        m_password->setFocus();
        return;
    }

    m_session.curUser = m_name->currentText();
    m_session.rightAdmin = booleanValue(query, QStringLiteral("管理员设置"));
    m_session.rightEdit = booleanValue(query, QStringLiteral("修改"));
    m_session.rightExcel = booleanValue(query, QStringLiteral("导入excel"));
    m_session.rightDelRent = booleanValue(query, QStringLiteral("删除出租记录"));
    m_session.rightInit = booleanValue(query, QStringLiteral("数据初始化"));

    if (!m_main) {
        m_main = new TMainFm(m_ctx);
        connect(m_main, &QDialog::finished, this, &TLgFm::mainWindowFinished);
    }
    hide();
    m_prompts.exec(m_main);
}

void TLgFm::mainWindowFinished()
{
    if (m_main)
        m_main->deleteLater();
    m_main = nullptr;
    emit programEnded();
}

void TLgFm::Button2Click()
{
    emit programEnded();
}

void TLgFm::ComboBox1Click()
{
    m_password->clear();
}

void TLgFm::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted())
        emit programEnded();
}

void TLgFm::keyPressEvent(QKeyEvent *event)
{
    // Esc would reject the dialog and leave the program without its first window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TLgFm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the name box logs in. Left to the combo box it would also count as picking that
    // operator from the list, which clears the password first.
    if (watched == m_name->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_login->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TMainFm *TLgFm::mainWindow() const
{
    return m_main.data();
}
