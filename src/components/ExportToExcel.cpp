/*
 * Writes rows into a new .xlsx workbook and then opens it. Each entry point gets a fresh path from
 * targetPath, which creates the folder when needed, then hands the rows to SheetExport and calls
 * show. show asks the desktop to open the file and, failing that, offers to open its folder. A
 * folder that cannot be created throws SheetError before anything is written.
 */
#include "ExportToExcel.h"

#include "DataGrid.h"
#include "Prompts.h"
#include "Query.h"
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
    // Each forbidden character and each control character below 32 becomes an underscore, so "A/B"
    // gives "A_B".
    for (QChar &c : name) {
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32)
            c = u'_';
    }
    // A name that is blank after trimming falls back to 导出, so the stem is never empty.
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

namespace {

QString targetPath(const QString &title, const QString &folder)
{
    const QDir dir(folder.isEmpty() ? exportFolder() : folder);
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        throw SheetError(
            QStringLiteral("无法建立导出文件夹 %1。").arg(QDir::toNativeSeparators(dir.path())));
    // The stem is the cleaned title, a space, and the current time to the second in yyyy-MM-dd
    // HHmmss form.
    const QString stem = safeName(title) + u' ' +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    QString path = dir.filePath(stem + QStringLiteral(".xlsx"));
    // Two exports in the same second would share a stem; the loop then tries "stem (2).xlsx",
    // "stem (3).xlsx" and so on until a name is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).xlsx").arg(stem).arg(n));
    return path;
}

// The workbook is written whether or not a program can show it; without one the operator
// learns where it is and may open its folder.
void show(Prompts &prompts, QWidget *parent, const QString &path)
{
    if (prompts.openDocument(path))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    const QString question =
        QStringLiteral(
            "系统没有可以打开Excel文件的程序，工作簿已保存在：\n%1\n\n要打开它所在的文件夹吗？")
            .arg(QDir::toNativeSeparators(path));
    // The warning appears only when the operator said yes and the folder would not open either; a
    // no ends quietly.
    if (prompts.question(parent, question, QStringLiteral("导出Excel")) &&
        !prompts.openDocument(folder))
        prompts.message(parent,
                        QStringLiteral("无法打开文件夹 %1。").arg(QDir::toNativeSeparators(folder)),
                        QStringLiteral("导出Excel"), Prompts::Icon::Warning);
}

} // namespace

QString ExportToExcel(Prompts &prompts, QWidget *parent, Query &rows, int first, int last,
                      const QString &title, const QString &folder)
{
    const QString path = targetPath(title, folder);
    SheetExport::writeQuery(rows, first, last, path);
    show(prompts, parent, path);
    return path;
}

QString ExportToExcel(Prompts &prompts, QWidget *parent, const DataGrid &grid, const QString &title,
                      const QString &folder)
{
    Query *rows = grid.query();
    if (!rows)
        throw SheetError(QStringLiteral("列表中没有可以导出的数据。"));
    const QString path = targetPath(title, folder);
    // Rows are the grid's listed rows in display order. Columns cover the whole result set, 0 to
    // columnCount() - 1, and not only those the grid shows.
    SheetExport::writeRows(*rows, grid.listedRows(), 0, rows->columnCount() - 1, path);
    show(prompts, parent, path);
    return path;
}

QString ExportToExcel(Prompts &prompts, QWidget *parent, const QStringList &headings,
                      const QList<QVariantList> &rows, const QString &title, const QString &folder)
{
    const QString path = targetPath(title, folder);
    SheetExport::writeTable(headings, rows, path);
    show(prompts, parent, path);
    return path;
}
