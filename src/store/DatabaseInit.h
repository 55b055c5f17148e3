#pragma once

#include <QString>
#include <QStringList>

class Connection;

// Creates the twelve tables with their indexes and the reference rows a new database holds.
namespace DatabaseInit {

// Throws DbError, changing nothing, when any of the tables already exists.
void initialize(Connection &connection);

// A new database at a connection string. An SQLite file is built beside the target under
// another name and renamed into place only when complete, so a killed or failed run never
// leaves a file that looks like a database. An existing file without any table (what such a
// run of an older version left) is replaced; any other existing file is refused unchanged.
void create(const QString &connectionString);

// The tables of the schema the database lacks (none: it is ready to use).
QStringList missingTables(Connection &connection);

// The indexes of the schema a database made by an earlier version lacks, on the tables it
// has, and adding them: a list that reads by them is then as quick as on a new database.
// Adding throws DbError where this operator may not change the database (a read-only file, a
// server user without the right); the indexes added before stay.
QStringList missingIndexes(Connection &connection);
QStringList addMissingIndexes(Connection &connection);

} // namespace DatabaseInit
