/*
 * Sets up a task window and routes its show hook and handlers through the general error display.
 * The constructor applies the name, the title and the chosen options. showEvent calls FormShow
 * inside runGuarded with the context's prompts. makeGrid prepares a DataGrid for the window.
 */
#include "TaskWindow.h"

#include "DataGrid.h"

#include <QBoxLayout>
#include <QShowEvent>

TaskWindow::TaskWindow(AppContext &ctx, const QString &objectName, const QString &title,
                       QWidget *parent, Options options)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(objectName);
    setWindowTitle(title);
    if (options.deleteOnClose)
        setAttribute(Qt::WA_DeleteOnClose);
    if (options.maximizable)
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
}

void TaskWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored,
    // so FormShow runs only when the program itself shows the window.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TaskWindow::guarded(const std::function<void()> &handler)
{
    runGuarded(m_ctx.prompts, this, handler);
}

DataGrid *TaskWindow::makeGrid(Query *query, const QList<GridColumn> &columns, const QString &name)
{
    auto *grid = new DataGrid(this);
    grid->setObjectName(name);
    grid->setPrompts(&m_ctx.prompts);
    grid->setColumns(columns);
    grid->setDeleteEnabled(false);
    grid->setQuery(query);
    return grid;
}

void TaskWindow::addToLayout(QBoxLayout *layout, QWidget *widget)
{
    // A null layout lets a button be created only as a child of its parent, without being laid
    // out.
    if (layout)
        layout->addWidget(widget);
}
