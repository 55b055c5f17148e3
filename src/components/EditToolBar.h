#pragma once

#include "ErrorGuard.h"

#include <QIcon>
#include <QList>
#include <QToolBar>
#include <QToolButton>

class QStyle;

// The tool bar of a list-and-edit window (ToolBar1): 添加 修改 保存 取消 删除 退出 as ToolButton1,
// 2, 5, 4, 3 and 7, in that order, each with its text under its icon. While a row is being added
// or edited only 保存 and 取消 are on.
class EditToolBar : public QToolBar
{
public:
    struct Look
    {
        QSize iconSize;
        int buttonWidth; // the least width of a button, so the short captions line up
        bool exitApart;  // a separator before 退出
    };

    // icons: 添加, 修改, 保存, 取消, 删除, 退出.
    EditToolBar(const QList<QIcon> &icons, const Look &look, QWidget *parent);
    // The style's own pictures for the six buttons.
    static QList<QIcon> standardIcons(const QStyle *style);

    // 添加, 修改 and 删除 while browsing; 保存 and 取消 while editing.
    void setEditing(bool editing);

    // Each button runs the window's handler of its name (ToolButton1Click for ToolButton1, ...)
    // inside the general error display.
    template <typename Window> void connectHandlers(Window *window, Prompts &prompts)
    {
        const auto clicked = &QToolButton::clicked;
        connectGuarded(m_add, clicked, window, prompts, [window] { window->ToolButton1Click(); });
        connectGuarded(m_modify, clicked, window, prompts,
                       [window] { window->ToolButton2Click(); });
        connectGuarded(m_save, clicked, window, prompts, [window] { window->ToolButton5Click(); });
        connectGuarded(m_cancel, clicked, window, prompts,
                       [window] { window->ToolButton4Click(); });
        connectGuarded(m_delete, clicked, window, prompts,
                       [window] { window->ToolButton3Click(); });
        connectGuarded(m_exit, clicked, window, prompts, [window] { window->ToolButton7Click(); });
    }

private:
    QToolButton *addTool(const char *name, const QString &text, const QIcon &icon,
                         const Look &look);

    QToolButton *m_add;
    QToolButton *m_modify;
    QToolButton *m_save;
    QToolButton *m_cancel;
    QToolButton *m_delete;
    QToolButton *m_exit;
};
