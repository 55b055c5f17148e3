#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Connection;

namespace Rules {

// A business table data initialisation may empty, with the caption the operator ticks.
struct ClearableTable
{
    QString caption;
    QString table;
};

// In delete order: the history before the tenancies it was copied from. Operators, 系统表 and
// the reference lists are never among them.
QList<ClearableTable> clearableTables();

// Empties the given tables (names from clearableTables(), run in that list's order) as one
// unit: a refused delete leaves every table as it was. Any other name is refused.
void clearTables(Connection &connection, const QStringList &tables);

// The password data initialisation asks for, and so does everything else that throws the
// office's data away (a restore). Built in, not configurable; compared exactly (case and blanks
// count), so a cancelled prompt's empty text fails.
bool initPasswordAccepted(const QString &typed);

} // namespace Rules
