#pragma once

#include "Prompts.h"

#include <QObject>
#include <functional>
#include <type_traits>

class DbError;
class QWidget;

// The general error display: a failure a handler does not deal with itself shows its message
// through the prompts and ends that handler; the steps already done stay done. Exceptions
// never cross Qt's event loop.
void runGuarded(Prompts &prompts, QWidget *parent, const std::function<void()> &handler);

// For a handler that catches an engine failure and shows its own message: writes the failure to
// the developers' log and returns the window's message with the engine's reason on a second line.
QString withReason(const QString &own, const DbError &error, const char *where);

// connect() whose slot runs inside runGuarded. As with connect(), the handler may take fewer
// arguments than the signal carries (none at all, say).
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, QWidget *context,
                                       Prompts &prompts, Handler handler)
{
    return QObject::connect(sender, signal, context, [context, &prompts, handler](auto &&...args) {
        runGuarded(prompts, context, [&] {
            if constexpr (std::is_invocable_v<const Handler &, decltype(args)...>)
                handler(args...);
            else
                handler();
        });
    });
}
