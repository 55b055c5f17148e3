#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;

// A list as a printed table: the title on the first page, the column headings on every page,
// the rows as given, "总数: N" after the last row and the page number at the foot of each page.
// Column widths are proportional to the given ones and fill the page width; text too wide for
// its cell is elided. Fonts fall back to CJK families so Chinese prints on every platform.
class ListPrinter
{
public:
    struct Column
    {
        QString heading;
        int width = 64;
        bool alignRight = false;
    };

    ListPrinter(const QString &title, const QList<Column> &columns);

    void addRow(const QStringList &cells);
    int rowCount() const { return int(m_rows.size()); }

    // Paints every page; the number of pages painted (0 when the printer cannot paint).
    int paint(QPrinter &printer) const;

private:
    QString m_title;
    QList<Column> m_columns;
    QList<QStringList> m_rows;
};
