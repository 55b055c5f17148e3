/*
 * Builds the frame shared by small settings windows: the subclass builds its body layout, calls
 * setBody once, and implements Button1Click, while Button2Click closes. The window is fixed to its
 * layout's size.
 */
#include "SaveCancelWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

SaveCancelWindow::SaveCancelWindow(AppContext &ctx, const QString &objectName, const QString &title,
                                   QWidget *parent)
    : TaskWindow(ctx, objectName, title, parent)
{
}

void SaveCancelWindow::setBody(QLayout *body, int spacing)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const QList<QPushButton *> made = makeButtons<QPushButton, SaveCancelWindow>(
        this, buttons,
        {{"Button1", "保存", &SaveCancelWindow::Button1Click},
         {"Button2", "取消", &SaveCancelWindow::Button2Click}});
    buttons->addStretch();
    // The buttons are made in table order, so the first is 保存; as the default button, it is the
    // one Enter presses.
    made.first()->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(spacing);
    layout->addLayout(body);
    layout->addLayout(buttons);
    // Fixes the window to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void SaveCancelWindow::Button2Click()
{
    // This class passes the default options, so closing also deletes the window.
    close();
}
