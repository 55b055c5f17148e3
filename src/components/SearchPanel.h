#pragma once

#include <QList>

class QLineEdit;
class QPushButton;
class QWidget;

// The shape the browser windows share: a search panel across the top, the list below it.
namespace SearchPanel {

// The panel above the list, edge to edge; the list takes the rest of the window.
void stackAbove(QWidget *window, QWidget *panel, QWidget *list);

// Once a key is typed into the box, Enter runs the search: the button becomes the default.
void searchOnEnter(QLineEdit *box, QPushButton *search);

// The panel's row of buttons: one size, and none takes Enter unless asked to (searchOnEnter).
void sizeButtons(const QList<QPushButton *> &buttons);

} // namespace SearchPanel
