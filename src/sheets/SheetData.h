#pragma once

#include <QString>

#include <vector>

// What a cell of a sheet holds, as the readers see it.
enum class CellKind
{
    Empty,   // no value
    Text,    // a string, or the cached text result of a formula
    Number,  // text() is the decimal text: "1", "12.5"
    Boolean, // text() is "TRUE" or "FALSE", as the sheet shows it
    Date,    // a number in a date or time format: "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss" or "hh:mm:ss"
    Error,   // text() is the error code the sheet shows, e.g. "#DIV/0!"
    Unreadable, // a formula whose result the file does not hold; text() throws SheetError
};

// One sheet of a workbook as cell texts, read by SheetReader. Rows and columns count from 1,
// as the sheet numbers them. The used range is the smallest rectangle holding every cell with a
// value (cells with formatting only do not count).
//
// rowCount() and columnCount() are the numbers of the last used row and column, counted from
// row 1 and column 1 even when the data starts lower or further right; firstRow() and
// firstColumn() say where the used range begins. An empty sheet has all four 0.
class SheetData
{
public:
    // More cells with values than any sheet this program imports holds: a workbook beyond it is
    // refused rather than filling the memory.
    static constexpr int MaxCells = 1000000;

    SheetData() = default;

    QString fileName() const { return m_fileName; }
    int rowCount() const { return m_lastRow; }
    int columnCount() const { return m_lastColumn; }
    int firstRow() const { return m_firstRow; }
    int firstColumn() const { return m_firstColumn; }
    // How many cells hold a value: what reading the sheet cost, whatever its declared range.
    int cellCount() const { return int(m_cells.size()); }

    CellKind kind(int row, int column) const;
    // The cell's value converted to text (see CellKind), untrimmed; empty for an empty cell or a
    // cell outside the used range. Throws SheetError, naming the file and the cell, for an
    // Unreadable cell: such a cell is never taken for an empty one.
    QString text(int row, int column) const;

    // Used by the readers while filling the sheet; a cell of kind Empty is not stored, a cell
    // set twice keeps its last value. Throws SheetFormatError (too large) for a cell beyond
    // MaxCells. finish() once every cell is set makes looking cells up quick.
    void setCell(int row, int column, CellKind kind, const QString &text);
    void finish();
    void setFileName(const QString &name) { m_fileName = name; }

private:
    struct Cell
    {
        quint64 key = 0;
        CellKind kind = CellKind::Empty;
        QString text;
    };
    static quint64 key(int row, int column)
    {
        return (quint64(quint32(row)) << 16) | quint32(column);
    }
    const Cell *cell(int row, int column) const;

    QString m_fileName;
    // In the order the file lists them, which is by row and column unless m_ordered is false.
    std::vector<Cell> m_cells;
    bool m_ordered = true;
    int m_firstRow = 0;
    int m_firstColumn = 0;
    int m_lastRow = 0;
    int m_lastColumn = 0;
};
