#pragma once

// An exported workbook read back as the tests check it: the headings of its first row, then
// the rows below them.

#include "SheetReader.h"

#include <QStringList>

class ExportedSheet
{
public:
    explicit ExportedSheet(const QString &path) : m_sheet(SheetReader::read(path))
    {
        for (int c = 1; c <= m_sheet.columnCount(); ++c)
            m_header << m_sheet.text(1, c);
    }

    const SheetData &sheet() const { return m_sheet; }
    const QStringList &header() const { return m_header; }
    // How many rows stand under the headings.
    int rowCount() const { return qMax(0, m_sheet.rowCount() - 1); }
    // The text under a heading in a row counted from 1 below the headings; empty for a heading
    // the sheet lacks.
    QString text(int row, const QString &heading) const
    {
        const int c = int(m_header.indexOf(heading));
        return c < 0 ? QString() : m_sheet.text(row + 1, c + 1);
    }
    // Every text under a heading, top to bottom.
    QStringList column(const QString &heading) const
    {
        QStringList out;
        for (int r = 1; r <= rowCount(); ++r)
            out << text(r, heading);
        return out;
    }

private:
    SheetData m_sheet;
    QStringList m_header;
};
