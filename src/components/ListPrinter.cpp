/*
 * Prints a list as a paged table. Rows are collected with addRow, and paint lays them out on the
 * printer in one pass. paint first works out the page rectangle, the font heights and the column
 * edges. It then splits the rows into pages, where the first page holds fewer because the title
 * takes space. Finally it draws each page: the title on the first, a shaded heading row and grid
 * on every page, the count after the last row and a page number at each foot.
 */
#include "ListPrinter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace {

QFont printFont(qreal points, bool bold = false)
{
    QFont f;
    // The application's face first; CJK faces next, so Chinese never falls to a font without it.
    f.setFamilies({QGuiApplication::font().family(), QStringLiteral("WenQuanYi Zen Hei"),
                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("AR PL UMing CN"),
                   QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")});
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

ListPrinter::ListPrinter(const QString &title, const QList<Column> &columns)
    : m_title(title), m_columns(columns)
{
}

void ListPrinter::addRow(const QStringList &cells)
{
    m_rows.append(cells);
}

int ListPrinter::paint(QPrinter &printer) const
{
    QPainter p;
    if (!p.begin(&printer))
        return 0;

    const qreal mm = printer.resolution() / 25.4;
    // Some air inside the printable area even when the printer's margins are nil.
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    // Tops each margin up to 10 mm. A printer margin of 4 mm adds 6 mm inside the page; a margin
    // of 12 mm adds nothing.
    auto inset = [mm](qreal have) { return qMax<qreal>(0, 10 - have) * mm; };
    const QRectF page = QRectF(0, 0, printer.width(), printer.height())
                            .adjusted(inset(margins.left()), inset(margins.top()),
                                      -inset(margins.right()), -inset(margins.bottom()));

    const QFont body = printFont(9);
    const QFont heading = printFont(9, true);
    const QFont titleFont = printFont(15, true);
    const QFontMetricsF fm(body, &printer);
    const QFontMetricsF fh(heading, &printer);
    const QFontMetricsF ft(titleFont, &printer);
    // Each height is a multiple of a font height, rounded up to whole dots. For example, a 40-dot
    // body font gives rows of 60 dots.
    const qreal rowH = std::ceil(fm.height() * 1.5);
    const qreal headH = std::ceil(fh.height() * 1.7);
    const qreal titleH = std::ceil(ft.height() * 2.2);
    const qreal footH = std::ceil(fm.height() * 2);
    const qreal pad = 1.2 * mm;

    // Column edges, proportional to the grid's widths.
    qreal total = 0;
    for (const Column &c : m_columns)
        total += qMax(1, c.width);
    QList<qreal> edges{page.left()};
    for (const Column &c : m_columns)
        edges.append(edges.last() + (total > 0 ? page.width() * qMax(1, c.width) / total : 0));

    // Rows per page, and whether the count line needs a page of its own.
    const int firstCapacity = qMax(1, int((page.height() - titleH - headH - footH - rowH) / rowH));
    const int nextCapacity = qMax(1, int((page.height() - headH - footH - rowH) / rowH));
    QList<QPair<int, int>> pages; // first row, rows
    int next = 0;
    // A do-while, so an empty list still yields one page with the title, the headings and a count
    // of 0. Example: 25 rows with capacities 20 and 30 give pages (0,20) and (20,5).
    do {
        const int capacity = pages.isEmpty() ? firstCapacity : nextCapacity;
        const int n = qMin(capacity, int(m_rows.size()) - next);
        pages.append({next, n});
        next += n;
    } while (next < m_rows.size());
    const int pageCount = int(pages.size());

    const QPen line(QColor(0x60, 0x60, 0x60), qMax<qreal>(1, 0.2 * mm));
    const QPen strong(Qt::black, qMax<qreal>(1, 0.35 * mm));
    auto drawCells = [&](qreal y, qreal h, const QStringList &cells, const QFontMetricsF &metrics,
                         bool isHeading) {
        for (int c = 0; c < m_columns.size(); ++c) {
            const QRectF cell(edges[c], y, edges[c + 1] - edges[c], h);
            const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
            // A missing cell prints empty, and text wider than the cell minus its padding is cut
            // with an ellipsis.
            const QString text =
                metrics.elidedText(cells.value(c), Qt::ElideRight, qMax<qreal>(0, inner.width()));
            const Qt::Alignment align =
                (m_columns[c].alignRight && !isHeading ? Qt::AlignRight : Qt::AlignLeft) |
                Qt::AlignVCenter;
            p.drawText(inner, int(align), text);
        }
    };
    auto drawGrid = [&](qreal top, qreal headBottom, qreal bottom) {
        p.setPen(line);
        // Vertical lines run at every edge, both outer borders included, from the top of the
        // headings to the last row.
        for (qreal x : edges)
            p.drawLine(QPointF(x, top), QPointF(x, bottom));
        p.setPen(strong);
        p.drawLine(QPointF(page.left(), top), QPointF(page.right(), top));
        p.drawLine(QPointF(page.left(), headBottom), QPointF(page.right(), headBottom));
        p.drawLine(QPointF(page.left(), bottom), QPointF(page.right(), bottom));
    };

    QStringList headings;
    for (const Column &c : m_columns)
        headings.append(c.heading);

    for (int i = 0; i < pageCount; ++i) {
        // The first page needs no newPage because begin already opened it.
        if (i > 0)
            printer.newPage();
        qreal y = page.top();
        if (i == 0) {
            p.setFont(titleFont);
            p.setPen(Qt::black);
            p.drawText(QRectF(page.left(), y, page.width(), titleH), Qt::AlignCenter, m_title);
            y += titleH;
        }
        const qreal top = y;
        if (!m_columns.isEmpty()) {
            // With no columns the headings and grid are skipped, but the heading height is still
            // reserved, so rows start at the same place.
            p.fillRect(QRectF(page.left(), y, page.width(), headH), QColor(0xe8, 0xe8, 0xe8));
            p.setFont(heading);
            p.setPen(Qt::black);
            drawCells(y, headH, headings, fh, true);
        }
        y += headH;
        const qreal headBottom = y;
        p.setFont(body);
        const auto [first, count] = pages[i];
        for (int r = first; r < first + count; ++r) {
            p.setPen(Qt::black);
            drawCells(y, rowH, m_rows[r], fm, false);
            y += rowH;
            // Thin separators go only between rows; the bottom line comes from drawGrid.
            if (r + 1 < first + count) {
                p.setPen(line);
                p.drawLine(QPointF(page.left(), y), QPointF(page.right(), y));
            }
        }
        if (!m_columns.isEmpty())
            drawGrid(top, headBottom, y);
        if (i == pageCount - 1) {
            p.setFont(heading);
            p.setPen(Qt::black);
            // The count sits just below the last row, in the space the capacity held back.
            p.drawText(QRectF(page.left() + pad, y, page.width(), rowH * 1.3),
                       Qt::AlignLeft | Qt::AlignBottom,
                       QStringLiteral("总数: %1").arg(m_rows.size()));
        }
        p.setFont(body);
        p.setPen(Qt::black);
        p.drawText(QRectF(page.left(), page.bottom() - footH, page.width(), footH),
                   Qt::AlignCenter | Qt::AlignBottom,
                   QStringLiteral("第 %1 页 / 共 %2 页").arg(i + 1).arg(pageCount));
    }
    p.end();
    return pageCount;
}
