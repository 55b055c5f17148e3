#pragma once

#include <QString>

class Connection;

namespace Rules {

// A new house as the entry window gathered it; every text goes into the statement as a literal.
struct NewHouse
{
    QString houseNo;
    QString kind;
    QString power;
    QString water;
    QString floor;
    QString facing;
    QString facilities;
    QString area;
    QString remark;
    QString rent; // the canonical text of a Money amount, written unquoted
};

enum class HouseAdded
{
    Added,
    DuplicateNo
};

// Adds the house "待租" unless its number is taken: the duplicate test and the insert are one
// unit, so no other copy of the program slips the same number in between.
HouseAdded addHouse(Connection &connection, const NewHouse &house);

} // namespace Rules
