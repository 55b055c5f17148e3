/*
 * Helpers for the browser windows' shared shape. One stacks the search panel over the list, one
 * gives the panel's buttons one size and keeps them from taking Enter, and one uses an event
 * filter to make the search button the default once anything is typed into the box.
 */
#include "SearchPanel.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Parented to the box, so the filter is freed together with it. The button is held through a
// QPointer, so a deleted button is simply skipped.
class TypedMakesDefault : public QObject
{
public:
    TypedMakesDefault(QLineEdit *box, QPushButton *search) : QObject(box), m_search(search)
    {
        box->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && m_search)
            m_search->setDefault(true);
        // Returns the base result, so the key still reaches the box.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QPushButton> m_search;
};

} // namespace

namespace SearchPanel {

void stackAbove(QWidget *window, QWidget *panel, QWidget *list)
{
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    // The list gets stretch 1, so it takes all extra height while the panel keeps its size hint.
    layout->addWidget(list, 1);
}

void searchOnEnter(QLineEdit *box, QPushButton *search)
{
    new TypedMakesDefault(box, search);
}

void sizeButtons(const QList<QPushButton *> &buttons)
{
    for (QPushButton *b : buttons) {
        // With autoDefault off, a focused button does not become the one Enter presses.
        b->setAutoDefault(false);
        b->setMinimumSize(88, 28);
    }
}

} // namespace SearchPanel
