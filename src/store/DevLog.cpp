/*
 * Sends the lcDev category's messages to a size-capped, rotated file while every message still
 * reaches the handler that was installed before, if any. installFileSink fills one shared Sink
 * under its mutex and installs the handler only on its first call; later calls change just the
 * path and limits. The handler passes each message on, then appends only lcDev messages, each as
 * one timestamped UTF-8 line, rotating the file first when it has grown past maxBytes.
 */
#include "DevLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcDev, "quenlor.dev")

namespace {

// Process-wide state shared by installFileSink, filePath and handler; path, maxBytes and keep are
// read and written under mutex, and an empty path means no file has been installed yet.
struct Sink
{
    QMutex mutex;
    QString path;
    qint64 maxBytes = 0;
    int keep = 0;
    QtMessageHandler previous = nullptr;
};

Sink &sink()
{
    static Sink s;
    return s;
}

// Runs with the mutex held. With keep 3: quenlor.log.2 replaces .3, then .1 replaces .2, then the
// live file becomes .1, so no more than keep old files remain beside it.
void rotate(const Sink &s)
{
    for (int i = s.keep - 1; i >= 1; --i) {
        const QString older = s.path + u'.' + QString::number(i + 1);
        const QString newer = s.path + u'.' + QString::number(i);
        QFile::remove(older);
        QFile::rename(newer, older);
    }
    const QString first = s.path + QStringLiteral(".1");
    QFile::remove(first);
    QFile::rename(s.path, first);
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Sink &s = sink();
    if (s.previous)
        s.previous(type, context, message);
    if (!context.category || qstrcmp(context.category, lcDev().categoryName()) != 0)
        return;
    QMutexLocker lock(&s.mutex);
    if (s.path.isEmpty())
        return;
    // The size is checked before writing, so the file can end up one line longer than maxBytes.
    if (QFileInfo(s.path).size() > s.maxBytes)
        rotate(s);
    QFile file(s.path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return; // a log that cannot be written must not stop the program
    const QString line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u' ' +
        message + u'\n';
    file.write(line.toUtf8());
}

} // namespace

namespace DevLog {

void failure(const char *where, const QString &message, const QString &statement)
{
    if (statement.isEmpty())
        qCWarning(lcDev).noquote() << where << '|' << message;
    else
        qCWarning(lcDev).noquote() << where << '|' << message << "| SQL:" << statement;
}

void installFileSink(const QString &folder, qint64 maxBytes, int keep)
{
    Sink &s = sink();
    QDir().mkpath(folder);
    {
        QMutexLocker lock(&s.mutex);
        const bool first = s.path.isEmpty();
        s.path = QDir(folder).filePath(QStringLiteral("quenlor.log"));
        s.maxBytes = maxBytes;
        s.keep = qMax(1, keep);
        if (!first)
            return;
    }
    // Only the first install gets here, so the handler is never chained to itself.
    s.previous = qInstallMessageHandler(handler);
}

QString filePath()
{
    Sink &s = sink();
    QMutexLocker lock(&s.mutex);
    return s.path;
}

} // namespace DevLog
