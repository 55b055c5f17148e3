#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Query;

// Copies a result set into a new .xlsx workbook of one sheet.
class SheetExport
{
public:
    // Row 1 holds the names of columns first..last (indices from 0); below it, from the query's
    // first row to its end, one sheet row per row with the values' types kept: integers and money
    // as numbers (12 shows as 12, 12.5 as 12.5; money converted exactly from its decimal text),
    // dates as dates shown yyyy-mm-dd, date-times as yyyy-mm-dd hh:mm:ss, booleans as booleans,
    // text as text (cut at the 32767 characters a cell holds), nulls as empty cells. Dates a sheet
    // cannot hold (before 1900) are written as their text. Columns are as wide as their contents
    // (CJK characters count two), between 6 and 60 characters.
    //
    // The query is walked with first()/next() and is left at its end: its last row is current and
    // eof() is true, as a list exported on screen shows it afterwards.
    //
    // Rows are streamed to disk, so memory stays flat however long the list. The workbook is
    // written beside `path` under a temporary name and renamed over `path` only when complete;
    // on any failure `path` is left as it was and SheetError carries a Chinese message. A pending
    // insert or edit of the query is posted first, as any move does, and may throw DbError.
    static void writeQuery(Query &rows, int first, int last, const QString &path);
    // The same for the given rows (indexes into the result set) in the given order, as a list
    // shows them after its own filters and sorting. The query is left at its end as well.
    static void writeRows(Query &rows, const QList<int> &order, int first, int last,
                          const QString &path);
    // A table computed rather than read (a summary): the headings in row 1, then the rows, each
    // value written as a query's value of its type is.
    static void writeTable(const QStringList &headings, const QList<QVariantList> &rows,
                           const QString &path);

private:
    static void write(Query &rows, const QList<int> *order, int first, int last,
                      const QString &path);
};
