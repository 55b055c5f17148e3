#pragma once

#include "Prompts.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

// The task windows the program holds. Windows reach each other only through these instances
// (house entry reloads the open register, edit windows work on the browser's current row).
class WindowRegistry
{
public:
    void add(QWidget *window)
    {
        m_windows.removeAll(nullptr);
        if (!m_windows.contains(window))
            m_windows.append(window);
    }

    template <class W> W *find() const
    {
        for (const QPointer<QWidget> &w : m_windows) {
            if (W *found = qobject_cast<W *>(w.data()))
                return found;
        }
        return nullptr;
    }

private:
    QList<QPointer<QWidget>> m_windows;
};

// The one rule every command that opens a task window follows: test the right (showing the
// message when it is missing), create the window when the program holds none, show it modally.
// A task window frees itself on close (Qt::WA_DeleteOnClose), so the next command starts afresh;
// a window that must live for the run simply does not set that attribute.
template <class W>
QPointer<W> openTaskWindow(WindowRegistry &windows, Prompts &prompts, QWidget *owner,
                           const std::function<W *()> &create, bool allowed = true,
                           const QString &deniedMessage = QString())
{
    if (!allowed) {
        prompts.message(owner, deniedMessage);
        return nullptr;
    }
    W *window = windows.find<W>();
    if (!window) {
        window = create();
        windows.add(window);
    }
    QPointer<W> guard(window);
    prompts.exec(window);
    return guard; // null once a window that frees itself has closed
}
