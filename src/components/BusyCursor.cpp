#include "BusyCursor.h"

#include "Connection.h"

#include <QCursor>
#include <QGuiApplication>

namespace BusyCursor {

void showWhileWaiting(Connection &connection)
{
    connection.setWaitObserver([](bool waiting) {
        if (waiting)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

} // namespace BusyCursor
