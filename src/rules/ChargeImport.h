#pragma once

#include <QString>
#include <QStringList>

class Connection;

// One data row of a charge sheet into 收费表 as an unpaid charge. The sheet's columns map by
// position onto sixteen fields; what a row lacks is filled in, numbers are written in plain
// decimal text, and no cell text can change the statement beyond its own value.
namespace Rules {

// The sixteen target names in the sheet's column order.
const QStringList &importFieldNames();

enum ImportColumn
{
    ImportHouseNo = 0,
    ImportTenant = 1,
    ImportTotal = 9,
    ImportItem = 10,
    ImportColumns = 16
};

struct ImportResult
{
    bool imported = false;
    QString houseNo; // as written (for the failure line)
    QString item;    // as written: 房租 when the sheet left it empty
    QString reason;  // why a row was not imported, for the developers' log
};

// A number as the import writes it: a text reading as a number (also with an exponent or
// binary noise, 0.30000000000000004, 1E-05) becomes its decimal text rounded half to even to
// four decimals; any other text is returned as it is.
QString importNumberText(const QString &text);

// Imports one row (cell texts, trimmed, in sheet order; missing cells count as empty) as an
// unpaid charge remarked `user`excel导入的. An empty tenant is taken from the house's tenancy.
// A row whose bare numbers are not numbers is never sent; one the engine refuses is rolled
// back to where it started (a savepoint when the caller holds a transaction). Either gives
// imported = false. The caller stops at a row whose 合计 is empty before calling.
ImportResult importChargeRow(Connection &connection, const QStringList &cells, const QString &user);

} // namespace Rules
