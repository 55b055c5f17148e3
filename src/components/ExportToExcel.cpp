#include "ExportToExcel.h"

#include "Prompts.h"
#include "SheetError.h"
#include "SheetExport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Characters no file system takes in a name.
QString safeName(QString name)
{
    for (QChar &c : name) {
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32)
            c = u'_';
    }
    return name.trimmed().isEmpty() ? QStringLiteral("导出") : name.trimmed();
}

} // namespace

QString exportFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Quenlor 导出"));
}

QString ExportToExcel(Prompts &prompts, QWidget *parent, Query &rows, int first, int last,
                      const QString &title, const QString &folder)
{
    const QDir dir(folder.isEmpty() ? exportFolder() : folder);
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        throw SheetError(QStringLiteral("无法建立导出文件夹 %1。").arg(QDir::toNativeSeparators(dir.path())));
    const QString stem = safeName(title) + u' '
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    QString path = dir.filePath(stem + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).xlsx").arg(stem).arg(n));
    SheetExport::writeQuery(rows, first, last, path);
    if (!prompts.openDocument(path))
        prompts.message(parent, QStringLiteral("系统没excel，不能导出Excel！"), QStringLiteral("错误"),
                        Prompts::Icon::Error);
    return path;
}
