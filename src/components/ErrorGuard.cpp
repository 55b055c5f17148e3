#include "ErrorGuard.h"

#include "DbError.h"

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
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("发生了未知的错误。");
    }
    prompts.message(parent, text, QString(), Prompts::Icon::Error);
}
