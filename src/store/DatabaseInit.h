#pragma once

class Connection;

// Creates the twelve tables with their indexes and the reference rows a new database holds.
namespace DatabaseInit {

// Throws DbError, changing nothing, when any of the tables already exists.
void initialize(Connection &connection);

} // namespace DatabaseInit
