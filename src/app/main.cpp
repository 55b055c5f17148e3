#include "Connection.h"
#include "DbError.h"
#include "IniFile.h"
#include "SessionValues.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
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

} // namespace

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        std::fputs("quenlor: 没有可用的图形显示 (DISPLAY 未设置),无法启动。\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenlor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quenlor"));

    const IniFile ini(IniFile::besideExecutable());
    const SessionValues session = SessionValues::fromIni(ini);
    Connection connection{Dialect(session.dbKind)};
    QString status;
    try {
        connection.open(session.connStr);
        status = QStringLiteral("数据库已连接。");
    } catch (const DbError &e) {
        status = QStringLiteral("数据库连接失败: ") + e.message();
    }

    // The start-up and login windows arrive with the shell; until then an empty main window.
    QMainWindow window;
    window.setWindowTitle(session.softName);
    window.setCentralWidget(new QLabel(status));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
