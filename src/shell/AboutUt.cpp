/*
 * Builds the fixed-size About dialog: an icon on the left, with the name, version and description
 * stacked beside it, over a centred OK button that accepts the dialog.
 */
#include "AboutUt.h"

#include "ShellResources.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

TAboutFm::TAboutFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("AboutFm"), QStringLiteral("关于"), parent)
{
    // Called before the icon is loaded from its resource path.
    initShellResources();
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(QIcon(QStringLiteral(":/shell/app.png")).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *name = new QLabel(QStringLiteral("Quenlor"), this);
    name->setObjectName(QStringLiteral("ProductName"));
    QFont nameFont = name->font();
    nameFont.setPointSize(nameFont.pointSize() + 4);
    nameFont.setBold(true);
    name->setFont(nameFont);
    auto *version = new QLabel(QStringLiteral("版本 ") + TAboutFm::version(), this);
    version->setObjectName(QStringLiteral("Version"));
    auto *comments = new QLabel(QStringLiteral("房屋出租、收费与提醒管理"), this);
    comments->setObjectName(QStringLiteral("Comments"));

    auto *texts = new QGridLayout;
    texts->setVerticalSpacing(8);
    texts->addWidget(name, 0, 0);
    texts->addWidget(version, 1, 0);
    texts->addWidget(comments, 2, 0);
    // The stretch row below the labels keeps them pinned to the top, level with the icon's top
    // edge.
    texts->setRowStretch(3, 1);

    auto *top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(icon);
    top->addLayout(texts, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // OK is the only button, so it is made the default and Enter triggers it.
    makeButtons<QPushButton, TAboutFm>(this, buttons,
                                       {{"OKButton", "OK", &TAboutFm::OKButtonClick}})
        .first()
        ->setDefault(true);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 14);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Width is fixed at 320; the height comes from the layout, so it must be set after every
    // widget has been added.
    setFixedSize(320, sizeHint().height());
}

void TAboutFm::OKButtonClick()
{
    accept();
}
