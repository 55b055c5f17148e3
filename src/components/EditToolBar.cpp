/*
 * Builds the six-button tool bar of a list-and-edit window and switches its buttons between
 * browsing and editing. The constructor adds the buttons through addTool in the bar's fixed order
 * and takes their icons by position; standardIcons returns icons in that same order. setEditing
 * turns five buttons on or off and leaves 退出 as it is.
 */
#include "EditToolBar.h"

#include <QStyle>

EditToolBar::EditToolBar(const QList<QIcon> &icons, const Look &look, QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    setMovable(false);
    setFloatable(false);
    setIconSize(look.iconSize);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // icons.value(i) gives an empty icon past the end of the list, so a short or empty list still
    // builds every button.
    m_add = addTool("ToolButton1", QStringLiteral("添加"), icons.value(0), look);
    m_modify = addTool("ToolButton2", QStringLiteral("修改"), icons.value(1), look);
    m_save = addTool("ToolButton5", QStringLiteral("保存"), icons.value(2), look);
    m_cancel = addTool("ToolButton4", QStringLiteral("取消"), icons.value(3), look);
    m_delete = addTool("ToolButton3", QStringLiteral("删除"), icons.value(4), look);
    // The separator is the only difference exitApart makes; 退出 stays the last button either way.
    if (look.exitApart)
        addSeparator();
    m_exit = addTool("ToolButton7", QStringLiteral("退出"), icons.value(5), look);
}

QList<QIcon> EditToolBar::standardIcons(const QStyle *style)
{
    QList<QIcon> icons;
    for (QStyle::StandardPixmap p :
         {QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogDetailedView,
          QStyle::SP_DialogSaveButton, QStyle::SP_DialogCancelButton, QStyle::SP_TrashIcon,
          QStyle::SP_DialogCloseButton})
        icons << style->standardIcon(p);
    return icons;
}

QToolButton *EditToolBar::addTool(const char *name, const QString &text, const QIcon &icon,
                                  const Look &look)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(icon);
    button->setIconSize(look.iconSize);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(look.buttonWidth);
    addWidget(button);
    return button;
}

void EditToolBar::setEditing(bool editing)
{
    m_add->setEnabled(!editing);
    m_modify->setEnabled(!editing);
    m_delete->setEnabled(!editing);
    m_save->setEnabled(editing);
    m_cancel->setEnabled(editing);
}
