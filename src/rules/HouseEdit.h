#pragma once

#include <QString>

class Connection;
class Query;

namespace Rules {

// Stores the house row being edited in rows (the register's result set, in edit state) and
// records the change in 日志 under user, as one unit. The log line goes first: when the store
// is refused, nothing is logged and the row stays in editing as typed.
void saveHouseEdit(Connection &connection, Query &rows, const QString &user,
                   const QString &houseNo);

} // namespace Rules
