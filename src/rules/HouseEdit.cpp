/*
 * Saves an edited house row and writes its log line in one transaction; the log goes first so a
 * refused post rolls it back.
 */
#include "HouseEdit.h"

#include "Connection.h"
#include "EventLog.h"
#include "Query.h"

namespace Rules {

void saveHouseEdit(Connection &connection, Query &rows, const QString &user, const QString &houseNo)
{
    Transaction tx(connection);
    Query log(connection);
    EventLog::write(log, connection.dialect(), EventLog::Event::HouseEdited, user,
                    EventLog::houseRemark(houseNo));
    // If post() throws, commit() is skipped and the guard discards the log line.
    rows.post();
    tx.commit();
}

} // namespace Rules
