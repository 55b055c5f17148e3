/*
 * Hooks one lambda to both the connection's wait and busy observers: true pushes the wait cursor
 * and false restores it, so each true needs its own false.
 */
#include "BusyCursor.h"

#include "Connection.h"

#include <QCursor>
#include <QGuiApplication>

namespace BusyCursor {

void showWhileWaiting(Connection &connection)
{
    const auto show = [](bool waiting) {
        if (waiting)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    };
    connection.setWaitObserver(show);
    connection.setBusyObserver(show);
}

} // namespace BusyCursor
