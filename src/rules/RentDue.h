#pragma once

#include <QDate>

// The reminder's rent due list: every tenancy whose next payment (zDate) falls on or before the
// lead time's last day, so overdue ones stay listed until paid.
namespace Rules {

// The last zDate the due list holds: today plus the lead days (提前天数).
QDate rentDueBy(const QDate &today, int remindDays);

} // namespace Rules
