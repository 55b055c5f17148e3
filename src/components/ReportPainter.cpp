/*
 * Draws a finished Layout on paged devices and hands it to the prompt service's preview. print
 * prepares the device, setting the page format only for file output. It then opens a painter,
 * works out where the paper's corner falls, and calls paintPage for each page, starting a new page
 * between them. paintPage scales layout units to device dots and draws each item's text and then
 * its frame sides. It reuses Report's font, textRect and textFlags, so the text lands where the
 * layout measured it.
 */
#include "ReportPainter.h"

#include "Prompts.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace Report {

namespace {

// True for a printer set to PDF output and for a PDF writer; false for native printer output.
bool writesFile(QPagedPaintDevice &device)
{
    if (auto *printer = dynamic_cast<QPrinter *>(&device))
        return printer->outputFormat() == QPrinter::PdfFormat;
    return dynamic_cast<QPdfWriter *>(&device) != nullptr;
}

} // namespace

void paintPage(QPainter &painter, const Page &page, double dotsPerInch, const QPointF &origin)
{
    // Example: at 600 dpi, s = 600 / 91.6256 ≈ 6.548 dots per unit, so an A4 width of 757 units
    // spans about 4957 dots.
    const double s = dotsPerInch / UnitsPerInch;
    auto toDevice = [&](const QRectF &r) {
        return QRectF(origin.x() + r.x() * s, origin.y() + r.y() * s, r.width() * s,
                      r.height() * s);
    };
    // save and restore keep the pen and font changes made here out of the caller's painter state.
    painter.save();
    QPen frame(Qt::black);
    frame.setWidthF(s); // one layout unit
    frame.setCapStyle(Qt::SquareCap);
    for (const Item &item : page.items) {
        const QRectF r = toDevice(item.rect);
        // Resets the pen for each item, because the previous item's frame pen would otherwise be
        // used for this item's text.
        painter.setPen(Qt::black);
        painter.setFont(font(item.font));
        painter.drawText(toDevice(textRect(item.rect)), textFlags(item.flags), item.text);
        // FrameBox holds all four side bits, so an item with no side skips the pen change. Bits
        // above those four draw nothing.
        if (item.frame & FrameBox) {
            painter.setPen(frame);
            if (item.frame & FrameTop)
                painter.drawLine(r.topLeft(), r.topRight());
            if (item.frame & FrameRight)
                painter.drawLine(r.topRight(), r.bottomRight());
            if (item.frame & FrameBottom)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
            if (item.frame & FrameLeft)
                painter.drawLine(r.topLeft(), r.bottomLeft());
        }
    }
    painter.restore();
}

bool print(const Layout &layout, QPagedPaintDevice &device)
{
    if (writesFile(device)) {
        device.setPageLayout(layout.page);
        if (auto *printer = dynamic_cast<QPrinter *>(&device))
            printer->setFullPage(true);
    }
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dpi = device.logicalDpiX();
    // The painter starts at the printable area's corner; the views are placed from the paper's.
    const QPageLayout pageLayout = device.pageLayout();
    // Negates the paint rectangle's corner in device pixels. Example: if the printable area starts
    // at (50, 60) pixels, the origin is (-50, -60), and a view at unit 0 lands on the paper's
    // edge.
    const QPointF origin = -pageLayout.paintRectPixels(qRound(dpi)).topLeft();
    for (int i = 0; i < layout.pages.size(); ++i) {
        // The first page already exists once painting begins, so a new page is started only before
        // the second and later pages.
        if (i > 0)
            device.newPage();
        paintPage(painter, layout.pages[i], dpi, origin);
    }
    return painter.end();
}

void preview(Prompts &prompts, QWidget *parent, const QString &title, const Layout &layout)
{
    // The lambda captures the layout by value, so the preview can still print after the caller's
    // layout is gone. print's result is not used there.
    prompts.previewReport(parent, title, {layout.printerName, layout.page},
                          [layout](QPrinter &printer) { print(layout, printer); });
}

} // namespace Report
