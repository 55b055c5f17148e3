#include "DevLog.h"
#include "LgUt.h"
#include "QtPrompts.h"
#include "ShellResources.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>
#include <cstdio>

namespace {

// Without a display Qt aborts; say so in one line instead. Only X11/Wayland systems need it.
bool displayAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// Every text of the program is Chinese. The desktop's default face may lack Chinese glyphs;
// naming a Chinese face after it makes the fallback certain instead of left to the platform.
void preferChineseFont()
{
    QFont font = QApplication::font();
    const QString primary = QFontInfo(font).family(); // the face behind an alias like "Sans Serif"
    if (QFontDatabase::writingSystems(primary).contains(QFontDatabase::SimplifiedChinese))
        return;
    const QStringList installed = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const char *wanted : {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Zen Hei",
                               "Microsoft YaHei", "SimSun", "AR PL UMing CN"}) {
        const QString family = QString::fromLatin1(wanted);
        if (installed.contains(family)) {
            font.setFamilies({primary, family});
            QApplication::setFont(font);
            return;
        }
    }
}

// Standard buttons and dialogs in Chinese (是/否, 确定), when Qt's translations are installed.
void loadQtTranslations(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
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
    loadQtTranslations(app);
    // Failures with their statements, for whoever looks into a problem report.
    DevLog::installFileSink(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));

    QtPrompts prompts;
    TLgFm login(prompts);
    QObject::connect(&login, &TLgFm::programEnded, &app, &QApplication::quit, Qt::QueuedConnection);
    login.show();
    return app.exec();
}
