/*
 * Collects a sheet's cells as they are read and answers lookups by row and column. setCell appends
 * cells in arrival order and tracks the used range. finish() sorts the cells by key and keeps the
 * last value of any repeated cell, after which cell() uses a binary search. Before finish(),
 * lookups scan backwards, so the newest value still wins.
 */
#include "SheetData.h"

#include "CellText.h"
#include "SheetError.h"
#include "SheetFormatError.h"

#include <algorithm>

const SheetData::Cell *SheetData::cell(int row, int column) const
{
    // Positions past the largest row or column set cannot hold a cell.
    if (row < 1 || column < 1 || row > m_lastRow || column > m_lastColumn)
        return nullptr;
    const quint64 k = key(row, column);
    if (!m_ordered) {
        // Not finished yet: the last value set counts.
        for (auto it = m_cells.crbegin(); it != m_cells.crend(); ++it) {
            if (it->key == k)
                return &*it;
        }
        return nullptr;
    }
    const auto it = std::lower_bound(m_cells.cbegin(), m_cells.cend(), k,
                                     [](const Cell &c, quint64 k) { return c.key < k; });
    return it != m_cells.cend() && it->key == k ? &*it : nullptr;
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
    // A formula cell with no stored result throws instead of returning empty text.
    if (c->kind == CellKind::Unreadable)
        throw SheetError(
            QStringLiteral("无法读取文件“%1”中单元格 %2 的值：它是公式，文件里没有保存公式的结果。"
                           "请在Excel中打开并保存该文件后再试。")
                .arg(m_fileName, CellText::cellName(row, column)));
    return c->text;
}

void SheetData::setCell(int row, int column, CellKind kind, const QString &text)
{
    // Empty kinds and positions below 1 are dropped without being counted.
    if (kind == CellKind::Empty || row < 1 || column < 1)
        return;
    const quint64 k = key(row, column);
    // Counted as set; a file that sets one cell a million times is refused as well.
    if (m_cells.size() >= size_t(MaxCells)) {
        throw SheetFormatError{SheetFormatError::TooLarge,
                               QStringLiteral("有值的单元格超过了%1万个").arg(MaxCells / 10000)};
    }
    // Any key not strictly above the last one clears m_ordered, so finish() knows it has to sort.
    if (!m_cells.empty() && m_cells.back().key >= k)
        m_ordered = false;
    m_cells.push_back(Cell{k, kind, text});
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

void SheetData::finish()
{
    if (m_ordered)
        return;
    // By position; of a cell set twice the later value stays.
    std::stable_sort(m_cells.begin(), m_cells.end(),
                     [](const Cell &a, const Cell &b) { return a.key < b.key; });
    std::vector<Cell> unique;
    unique.reserve(m_cells.size());
    // stable_sort keeps the setting order among equal keys, so moving each later duplicate over
    // the kept one leaves the last value set.
    for (Cell &c : m_cells) {
        if (!unique.empty() && unique.back().key == c.key)
            unique.back() = std::move(c);
        else
            unique.push_back(std::move(c));
    }
    m_cells = std::move(unique);
    m_ordered = true;
}
