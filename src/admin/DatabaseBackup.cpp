/*
 * Carries out the backup and restore commands and the daily automatic copy, all through Rules
 * functions, with prompts for the operator's choices. On a PostgreSQL database, which onServer
 * detects, backup and restore only show the server commands and change nothing. Restore runs in a
 * fixed order: choose the file, check it, ask for the password, ask for confirmation, then call
 * Rules::restore. Rules::restore returns where the replaced database was kept.
 */
#include "DatabaseBackup.h"

#include "Backup.h"
#include "ConnectionString.h"
#include "DataClear.h"
#include "DbError.h"
#include "DevLog.h"
#include "ErrorGuard.h"
#include "InputError.h"

#include <QDir>

namespace DatabaseBackup {

namespace {

const QString filter = QStringLiteral("数据库备份 (*.db);;所有文件 (*)");

// When the connection is open, its engine decides. Before any connection exists, the provider key
// of session.connStr is compared without regard to case, so "postgresql" counts as well.
bool onServer(const AppContext &ctx)
{
    if (ctx.connection.isOpen())
        return ctx.connection.engine() == Engine::PostgreSQL;
    return ConnectionString::parse(ctx.session.connStr)
               .provider()
               .compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
}

// The message names the server location and the dump command, both derived from session.connStr.
QString serverWords(const AppContext &ctx)
{
    return QStringLiteral("数据库在服务器上 (%1),它的备份由服务器负责,本程序不做备份和恢复。\n"
                          "请数据库管理员在服务器上备份,例如 (命令会询问密码):\n%2")
        .arg(Connection::locationOf(ctx.session.connStr),
             Rules::serverDumpCommand(ctx.session.connStr));
}

} // namespace

void backUpDatabase(AppContext &ctx, QWidget *parent)
{
    if (onServer(ctx)) {
        ctx.prompts.message(parent, serverWords(ctx), QStringLiteral("备份数据库"));
        return;
    }
    const QString folder = Rules::defaultBackupFolder(ctx.connection);
    QDir().mkpath(folder); // so the dialog opens in it; a failure is told when writing
    const QString path = ctx.prompts.saveFileName(
        parent, QStringLiteral("备份数据库"),
        Rules::backupPath(folder, Rules::manualBackupPrefix(), QDateTime::currentDateTime()),
        filter);
    // An empty name means the save dialog was cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    Rules::backUp(ctx.connection, path);
    ctx.prompts.message(parent, QStringLiteral("数据库已经备份到:\n%1").arg(Rules::shownPath(path)),
                        QStringLiteral("备份数据库"));
}

bool restoreDatabase(AppContext &ctx, QWidget *parent)
{
    if (onServer(ctx)) {
        ctx.prompts.message(parent,
                            serverWords(ctx) + QStringLiteral("\n从这样的备份恢复:\n") +
                                Rules::serverRestoreCommand(ctx.session.connStr),
                            QStringLiteral("恢复数据库"));
        return false;
    }
    const QString folder = Rules::defaultBackupFolder(ctx.connection);
    const QString path = ctx.prompts.openFileName(
        parent, QStringLiteral("恢复数据库: 选择备份文件"), folder, filter);
    if (path.isEmpty())
        return false;
    // A file that is no copy of this program's database is refused before anything is asked.
    Rules::checkBackup(ctx.connection, path);

    // Uses the same password check as the data clean-up window, Rules::initPasswordAccepted; an
    // empty string from a cancelled prompt goes through the same check.
    const QString typed = ctx.prompts.passwordQuery(
        parent, QStringLiteral("输入密码"), QStringLiteral("输入正确的密码后才能恢复数据库:"),
        QString(), u'*');
    if (!Rules::initPasswordAccepted(typed)) {
        ctx.prompts.message(parent, QStringLiteral("密码错误!"));
        return false;
    }
    if (!ctx.prompts.question(parent,
                              QStringLiteral("确定要用备份 %1 替换当前数据库中的全部数据吗?\n"
                                             "替换前的数据库会先保存到文件夹 %2 中。")
                                  .arg(Rules::shownPath(path), Rules::shownPath(folder)),
                              QStringLiteral("恢复数据库")))
        return false;

    QString kept;
    try {
        // kept is the file the replaced database was saved to; the success message shows it.
        kept = Rules::restore(ctx.connection, path, folder, QDateTime::currentDateTime());
    } catch (const DbError &e) {
        ctx.prompts.message(
            parent, withReason(QStringLiteral("数据库没有恢复,当前的数据没有改动。"), e, "Restore"),
            QStringLiteral("恢复数据库"), Prompts::Icon::Error);
        return false;
    }
    ctx.prompts.message(parent,
                        QStringLiteral("数据库已经恢复为备份 %1 中的数据。\n"
                                       "恢复前的数据库保存在 %2。\n"
                                       "程序现在退出,请重新启动程序。")
                            .arg(Rules::shownPath(path), Rules::shownPath(kept)),
                        QStringLiteral("恢复数据库"));
    // True tells the caller the data changed; the message above has already told the operator the
    // program exits.
    return true;
}

QString dailyBackup(Connection &connection, const QDateTime &now)
{
    // Only an open SQLite connection gets a daily copy; in every other case the status line stays
    // empty.
    if (!connection.isOpen() || connection.engine() != Engine::SQLite)
        return QString();
    QString why;
    try {
        const QString path =
            Rules::dailyBackup(connection, Rules::defaultBackupFolder(connection), now);
        // An empty path from Rules::dailyBackup gives nothing to report on the status line.
        if (path.isEmpty())
            return QString();
        return QStringLiteral("今天的自动备份已保存到 %1").arg(Rules::shownPath(path));
    } catch (const DbError &e) {
        DevLog::failure("DailyBackup", e.message(), e.statement());
        why = e.message();
    } catch (const InputError &e) {
        DevLog::failure("DailyBackup", e.message());
        why = e.message();
    }
    // Newlines in the error text become spaces so the status-bar line stays on one line, e.g.
    // "a\nb" becomes "a b".
    return QStringLiteral("今天的自动备份没有完成: ") + why.replace(u'\n', QStringLiteral(" "));
}

} // namespace DatabaseBackup
