/*
 * Makes a named date box with the calendar popup, yyyy-MM-dd format and a minimum width.
 */
#include "FormWidgets.h"

#include <QDateEdit>

QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *d = named<QDateEdit>(parent, name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setMinimumWidth(118);
    return d;
}
