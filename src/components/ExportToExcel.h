#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class DataGrid;
class Prompts;
class Query;
class QWidget;

// Copies columns first..last of a browser's result set into a new workbook and opens it in the
// desktop's spreadsheet program. The workbook is kept in the operator's export folder under a
// name that says what was exported and when ("房屋信息管理 2026-12-12 134501.xlsx"). When no
// program can open it the workbook is still there: the operator is told where it was saved and
// asked whether to open its folder. A failure while writing throws (the general error display
// shows it) and leaves no file behind. The result set is left at its end, as the list shows it
// afterwards. Returns the workbook's path.
QString ExportToExcel(Prompts &prompts, QWidget *parent, Query &rows, int first, int last,
                      const QString &title, const QString &folder = QString());
// The rows a list shows, after its own value filters and in its order, with every column of its
// result set.
QString ExportToExcel(Prompts &prompts, QWidget *parent, const DataGrid &grid, const QString &title,
                      const QString &folder = QString());

// A table the window computed (a summary), under its headings.
QString ExportToExcel(Prompts &prompts, QWidget *parent, const QStringList &headings,
                      const QList<QVariantList> &rows, const QString &title,
                      const QString &folder = QString());

// Where exports go unless a folder is given: "Quenlor 导出" in the operator's documents folder.
QString exportFolder();
