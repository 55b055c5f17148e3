#pragma once

#include "AppContext.h"
#include "ErrorGuard.h"
#include "GridColumn.h"

#include <QAbstractButton>
#include <QDialog>
#include <QList>
#include <functional>
#include <initializer_list>

class DataGrid;
class QBoxLayout;
class Query;

// What every task window shares: the context it works in, the guarded show hook, buttons made
// from a table and connected through the general error display, and a grid set up from a
// table of columns. A window states only what is its own.
class TaskWindow : public QDialog
{
    Q_OBJECT
public:
    struct Options
    {
        bool deleteOnClose = true; // a command starts from a fresh window
        bool maximizable = false;  // browser windows: minimise and maximise boxes
    };

    TaskWindow(AppContext &ctx, const QString &objectName, const QString &title, QWidget *parent,
               Options options);
    TaskWindow(AppContext &ctx, const QString &objectName, const QString &title, QWidget *parent)
        : TaskWindow(ctx, objectName, title, parent, Options())
    {
    }

    AppContext &context() const { return m_ctx; }

    // Runs each time the program shows the window (not when the window system restores it).
    virtual void FormShow() {}

    // One button or radio button of a window's table: objectName, caption, handler.
    template <class W> struct Action
    {
        const char *name;
        const char *caption;
        void (W::*handler)();
    };

protected:
    void showEvent(QShowEvent *event) override;

    // Runs a handler inside the general error display.
    void guarded(const std::function<void()> &handler);

    // Makes one Button (QPushButton, QRadioButton, ...) per action, in order, inside parent and
    // added to layout when given; each click runs its handler guarded.
    template <class Button, class W>
    QList<Button *> makeButtons(QWidget *parent, QBoxLayout *layout,
                                std::initializer_list<Action<W>> actions)
    {
        QList<Button *> made;
        W *window = static_cast<W *>(this);
        for (const Action<W> &a : actions) {
            auto *button = new Button(QString::fromUtf8(a.caption), parent);
            button->setObjectName(QLatin1String(a.name));
            const auto handler = a.handler;
            connectGuarded(button, &QAbstractButton::clicked, this, m_ctx.prompts,
                           [window, handler] { (window->*handler)(); });
            addToLayout(layout, button);
            made.append(button);
        }
        return made;
    }

    // The window's grid (objectName DBGrid1 unless named) over query, with its columns.
    // The grid's own delete is off: windows delete through their own rules.
    DataGrid *makeGrid(Query *query, const QList<GridColumn> &columns,
                       const QString &name = QStringLiteral("DBGrid1"));

    AppContext &m_ctx;

private:
    static void addToLayout(QBoxLayout *layout, QWidget *widget);
};
