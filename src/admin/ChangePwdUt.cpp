/*
 * Builds the password-change window for the operator of the current session and carries out the
 * change. The constructor lays out a caption/field grid. FormShow resets the grid each time the
 * window opens, taking the name from session.curUser. Button1Click checks the three entries,
 * confirms the old password against admin with a select, then updates the row found by the name.
 */
#include "ChangePwdUt.h"
#include "FormWidgets.h"

#include "DbError.h"
#include "Query.h"
#include "TrimBlanks.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Makes one of the three password fields: a QLineEdit created through named<QLineEdit>, which
// hides what is typed and is at least 180 pixels wide.
QLineEdit *maskedEdit(QWidget *parent, const char *name)
{
    auto *edit = named<QLineEdit>(parent, name);
    edit->setEchoMode(QLineEdit::Password);
    // The program's mask is '*', not the platform's bullet.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    edit->setMinimumWidth(180);
    return edit;
}

} // namespace

TChangePwdFm::TChangePwdFm(AppContext &ctx, QWidget *parent)
    : SaveCancelWindow(ctx, QStringLiteral("ChangePwdFm"), QStringLiteral("修改密码"), parent)
{
    // The operator's name is a bold label in column 1 of row 0, and FormShow sets its text. It is
    // named Label5 because the loop below names the four caption labels Label1 to Label4.
    m_user = new QLabel(this);
    m_user->setObjectName(QStringLiteral("Label5"));
    QFont bold = m_user->font();
    bold.setBold(true);
    m_user->setFont(bold);
    m_oldPwd = maskedEdit(this, "Edit1");
    m_newPwd = maskedEdit(this, "Edit2");
    m_newPwdAgain = maskedEdit(this, "Edit3");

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
    setBody(grid, 18);
}

void TChangePwdFm::FormShow()
{
    m_user->setText(m_ctx.session.curUser);
    // Each opening starts with empty fields, so a password typed at an earlier opening never stays
    // in the window.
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
    // All three entries must be non-empty, and the two new entries must match, before any query
    // runs.
    if (oldPwd.isEmpty() || newPwd.isEmpty() || again.isEmpty()) {
        m_ctx.prompts.message(this, QStringLiteral("请输入密码!"));
        return;
    }
    if (newPwd != again) {
        m_ctx.prompts.message(this, QStringLiteral("修改失败!两次新密码不一样!"));
        return;
    }

    // The login found the operator by the name without blanks around it; so does this.
    const Dialect &d = m_ctx.dialect();
    const QString user = d.str(trimBlanks(m_ctx.session.curUser));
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
        // The update matches on the name alone; the select above has already found exactly one row
        // with this name and the old password.
        m_ctx.connection.execute(
            QStringLiteral("update admin set 密码=%1 where 用户名=%2").arg(d.str(newPwd), user));
    } catch (const DbError &e) {
        m_ctx.prompts.message(this, withReason(QStringLiteral("修改失败!"), e, "ChangePwd"));
    }
    close();
}
