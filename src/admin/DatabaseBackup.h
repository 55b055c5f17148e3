#pragma once

#include "AppContext.h"

#include <QDateTime>
#include <QString>

class QWidget;

// 备份数据库 and 恢复数据库 of the main window, and the automatic copy of the day. On the server
// both entries only say how the server's own tools do it.
namespace DatabaseBackup {

// Asks where to save a copy (suggested: the backups folder beside the database, named with the
// date and time), writes it and says where it went.
void backUpDatabase(AppContext &ctx, QWidget *parent);

// Asks for a copy, checks it, asks for the data initialisation password and a confirmation,
// keeps the current database in the backups folder and puts the copy's data in its place.
// True when it did: the program must then start again, as the operator is told.
bool restoreDatabase(AppContext &ctx, QWidget *parent);

// The automatic copy of the day on the file database. Never throws: a failure goes to the
// developers' log. Returns a line for the status bar, empty when there is nothing to say.
QString dailyBackup(Connection &connection, const QDateTime &now = QDateTime::currentDateTime());

} // namespace DatabaseBackup
