#pragma once

#include <QLatin1String>

class QDateEdit;
class QWidget;

// A widget created the way the windows create theirs: named, so tests and layouts find it.
template <class W> W *named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A date box as every window shows one: yyyy-MM-dd with the calendar popup, wide enough for the
// whole date beside the arrow.
QDateEdit *datePicker(QWidget *parent, const char *name);
