/*
 * Adds the lead days to today through Dates::addDays.
 */
#include "RentDue.h"

#include "Dates.h"

namespace Rules {

QDate rentDueBy(const QDate &today, int remindDays)
{
    return Dates::addDays(today, remindDays);
}

} // namespace Rules
