#include "SheetData.h"

#include "CellText.h"
#include "SheetError.h"
#include "SheetFormatError.h"

const SheetData::Cell *SheetData::cell(int row, int column) const
{
    if (row < 1 || column < 1 || row > m_lastRow || column > m_lastColumn)
        return nullptr;
    const auto it = m_cells.constFind(key(row, column));
    return it == m_cells.cend() ? nullptr : &it.value();
}

CellKind SheetData::kind(int row, int column) const
{
    const Cell *c = cell(row, column);
    return c ? c->kind : CellKind::Empty;
}

QString SheetData::text(int row, int column) const
{
    const Cell *c = cell(row, column);
    if (!c)
        return QString();
    if (c->kind == CellKind::Unreadable)
        throw SheetError(
            QStringLiteral("无法读取文件“%1”中单元格 %2 的值：它是公式，文件里没有保存公式的结果。"
                           "请在Excel中打开并保存该文件后再试。")
                .arg(m_fileName, CellText::cellName(row, column)));
    return c->text;
}

void SheetData::setCell(int row, int column, CellKind kind, const QString &text)
{
    if (kind == CellKind::Empty || row < 1 || column < 1)
        return;
    if (m_cells.size() >= MaxCells && !m_cells.contains(key(row, column))) {
        throw SheetFormatError{SheetFormatError::TooLarge,
                               QStringLiteral("有值的单元格超过了%1万个").arg(MaxCells / 10000)};
    }
    m_cells.insert(key(row, column), Cell{kind, text});
    if (m_lastRow == 0) {
        m_firstRow = m_lastRow = row;
        m_firstColumn = m_lastColumn = column;
        return;
    }
    m_firstRow = qMin(m_firstRow, row);
    m_lastRow = qMax(m_lastRow, row);
    m_firstColumn = qMin(m_firstColumn, column);
    m_lastColumn = qMax(m_lastColumn, column);
}
