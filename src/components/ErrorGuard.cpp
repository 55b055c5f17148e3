/*
 * Runs window handlers so that any exception ends as a logged failure and an error message box
 * instead of leaving the handler. It also builds a window's own message with the engine's reason
 * added.
 */
#include "ErrorGuard.h"

#include "DbError.h"
#include "DevLog.h"
#include "InputError.h"

#include <QString>
#include <exception>

void runGuarded(Prompts &prompts, QWidget *parent, const std::function<void()> &handler)
{
    QString text;
    try {
        handler();
        return;
    } catch (const DbError &e) {
        text = e.message();
        DevLog::failure("general error display", text, e.statement());
    } catch (const InputError &e) {
        text = e.message();
        DevLog::failure("general error display", text);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
        DevLog::failure("general error display", text);
    } catch (...) {
        text = QStringLiteral("发生了未知的错误。");
        DevLog::failure("general error display", text);
    }
    prompts.message(parent, text, QString(), Prompts::Icon::Error);
}

QString withReason(const QString &own, const DbError &error, const char *where)
{
    DevLog::failure(where, error.message(), error.statement());
    return own + u'\n' + error.message();
}
