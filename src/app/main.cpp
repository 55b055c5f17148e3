#include "LgUt.h"
#include "QtPrompts.h"
#include "ShellResources.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <cstdio>

namespace {

// Without a display Qt aborts; say so in one line instead. Only X11/Wayland systems need it.
bool displayAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
           || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// Every text of the program is Chinese. A desktop whose default face has no Chinese glyphs
// would show boxes, so such a face is put first when the default one lacks them.
void preferChineseFont()
{
    const QFont current = QApplication::font();
    if (QFontDatabase::writingSystems(current.family()).contains(QFontDatabase::SimplifiedChinese))
        return;
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const char *wanted : {"WenQuanYi Zen Hei", "Noto Sans CJK SC", "Source Han Sans SC",
                               "Microsoft YaHei", "SimSun", "AR PL UMing CN"}) {
        const QString family = QString::fromLatin1(wanted);
        if (families.contains(family)) {
            QFont font = current;
            font.setFamilies({family, current.family()});
            QApplication::setFont(font);
            return;
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        std::fputs("quenlor: 没有可用的图形显示 (DISPLAY 未设置),无法启动。\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    // The title of message boxes; not a display name, which the desktop would append to every
    // window caption.
    QApplication::setApplicationName(QStringLiteral("Quenlor"));
    initShellResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/shell/app.png")));
    preferChineseFont();

    QtPrompts prompts;
    TLgFm login(prompts);
    QObject::connect(&login, &TLgFm::programEnded, &app, &QApplication::quit, Qt::QueuedConnection);
    login.show();
    return app.exec();
}
