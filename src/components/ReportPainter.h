#pragma once

#include "Report.h"

class Prompts;
class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace Report {

// Draws one laid-out page on an active painter. dotsPerInch is the device's; origin is where the
// paper's top-left corner falls in the painter's coordinates.
void paintPage(QPainter &painter, const Page &page, double dotsPerInch, const QPointF &origin);

// Draws every page on a paged device (printer, PDF writer). A device that writes a file gets the
// layout's page format first; a printer keeps what its owner set up. False when the device
// cannot be painted on.
bool print(const Layout &layout, QPagedPaintDevice &device);

// Shows the layout in the preview of the prompt service (zoom, print, save as PDF), on the
// layout's printer when that is installed, else on the current one.
void preview(Prompts &prompts, QWidget *parent, const QString &title, const Layout &layout);

} // namespace Report
