#include "ChangePwdUt.h"

#include "AppContext.h"
#include "DbError.h"
#include "ErrorGuard.h"
#include "Query.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QLineEdit *maskedEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    // The program's mask is '*', not the platform's bullet.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    edit->setMinimumWidth(180);
    return edit;
}

} // namespace

TChangePwdFm::TChangePwdFm(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("ChangePwdFm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("修改密码"));

    m_user = new QLabel(this);
    m_user->setObjectName(QStringLiteral("Label5"));
    QFont bold = m_user->font();
    bold.setBold(true);
    m_user->setFont(bold);
    m_oldPwd = maskedEdit(this, "Edit1");
    m_newPwd = maskedEdit(this, "Edit2");
    m_newPwdAgain = maskedEdit(this, "Edit3");
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("Button1"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("Button2"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    const QString captions[] = {QStringLiteral("管理员:"), QStringLiteral("旧密码:"),
                                QStringLiteral("新密码:"), QStringLiteral("新密码:")};
    QWidget *fields[] = {m_user, m_oldPwd, m_newPwd, m_newPwdAgain};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(captions[i], this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, i, 0);
        grid->addWidget(fields[i], i, 1);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(18);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_save->setDefault(true);
    connectGuarded(m_save, &QPushButton::clicked, this, ctx.prompts,
                   [this](bool) { Button1Click(); });
    connectGuarded(m_cancel, &QPushButton::clicked, this, ctx.prompts,
                   [this](bool) { Button2Click(); });
}

void TChangePwdFm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded(m_ctx.prompts, this, [this] { FormShow(); });
}

void TChangePwdFm::FormShow()
{
    m_user->setText(m_ctx.session.curUser);
    m_oldPwd->clear();
    m_newPwd->clear();
    m_newPwdAgain->clear();
    m_oldPwd->setFocus();
}

void TChangePwdFm::Button1Click()
{
    // Passwords go into the statements exactly as typed: blanks are part of a password.
    const QString oldPwd = m_oldPwd->text();
    const QString newPwd = m_newPwd->text();
    const QString again = m_newPwdAgain->text();
    if (oldPwd.isEmpty() || newPwd.isEmpty() || again.isEmpty()) {
        m_ctx.prompts.message(this, QStringLiteral("请输入密码!"));
        return;
    }
    if (newPwd != again) {
        m_ctx.prompts.message(this, QStringLiteral("修改失败!两次新密码不一样!"));
        return;
    }

    const Dialect &d = m_ctx.dialect();
    const QString user = d.str(m_ctx.session.curUser);
    Query check(m_ctx.connection);
    check.setSql(
        QStringLiteral("select * from admin where 用户名=%1 and 密码=%2").arg(user, d.str(oldPwd)));
    check.open();
    // Two rows with the same name and password are as wrong as none: which one would change?
    if (check.rowCount() != 1) {
        m_ctx.prompts.message(this, QStringLiteral("修改失败!旧密码输入的不正确"));
        return;
    }

    try {
        m_ctx.connection.execute(
            QStringLiteral("update admin set 密码=%1 where 用户名=%2").arg(d.str(newPwd), user));
    } catch (const DbError &) {
        // The operator only learns that it failed; the engine's text means nothing to them.
        m_ctx.prompts.message(this, QStringLiteral("修改失败!"));
    }
    close();
}

void TChangePwdFm::Button2Click()
{
    close();
}
