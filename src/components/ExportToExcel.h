#pragma once

#include <QString>

class Prompts;
class Query;
class QWidget;

// Copies columns first..last of a browser's result set into a new workbook and opens it in the
// desktop's spreadsheet program. The workbook is kept in the operator's export folder under a
// name that says what was exported and when ("房屋信息管理 2026-12-12 134501.xlsx"). When no
// program can open it the operator is told "系统没excel，不能导出Excel！". A failure while
// writing throws (the general error display shows it) and leaves no file behind. The result set
// is left at its end, as the list shows it afterwards. Returns the workbook's path.
QString ExportToExcel(Prompts &prompts, QWidget *parent, Query &rows, int first, int last,
                      const QString &title, const QString &folder = QString());

// Where exports go unless a folder is given: "Quenlor 导出" in the operator's documents folder.
QString exportFolder();
