// Lays out the fee collection receipt and paints it into a PDF file, many times, and prints the
// median beside a raw baseline from the same run: a QPainter drawing the same texts and boxes,
// in the same fonts, straight into a QPdfWriter.
//
//   bench_receipt [runs] [pdf to keep]

#include "ReceiptTemplates.h"
#include "ReportPainter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Builds fixed field values, the same for every run, so each layout paints identical texts.
ReceiptFields fields()
{
    ReceiptFields f;
    f.houseNo = QStringLiteral("A-1203");
    f.tenant = QStringLiteral("欧阳晓明");
    f.item = QStringLiteral("房租");
    f.from = QDate(2024, 2, 1);
    f.to = QDate(2024, 2, 29);
    f.rent = QStringLiteral("1500");
    f.lastPower = QStringLiteral("1234");
    f.power = QStringLiteral("1354");
    f.powerFee = QStringLiteral("62.4");
    f.lastWater = QStringLiteral("30");
    f.water = QStringLiteral("36");
    f.waterFee = QStringLiteral("24");
    f.heating = QStringLiteral("100");
    f.sanitation = QStringLiteral("10");
    f.other = QStringLiteral("0");
    f.parking = QStringLiteral("60");
    f.total = QStringLiteral("1756.4");
    return f;
}

// Returns the upper middle value for an even count and 0 for an empty list: {5, 1, 3, 2} sorts to
// 1 2 3 5, and index 2 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Calls f once per run with the run index and returns each call's wall time in milliseconds, in
// call order.
std::vector<double> timeRuns(int runs, const std::function<void(int)> &f)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f(i);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

// The same page drawn without the renderer: texts and boxes at their places, fonts as given.
void rawReceipt(const Report::Layout &layout, const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageLayout(layout.page);
    QPainter p(&writer);
    // Multiplying by s turns layout units into the writer's device units: s is the writer's dots
    // per inch over the layout's units per inch. The frame pen is s wide, which is one layout
    // unit.
    const double s = writer.resolution() / Report::UnitsPerInch;
    QPen frame(Qt::black);
    frame.setWidthF(s);
    // Only the first page of the layout is drawn. The pen is set back to plain black before each
    // text, because a boxed item before it leaves the frame pen on the painter.
    for (const Report::Item &i : layout.pages[0].items) {
        const QRectF r(i.rect.x() * s, i.rect.y() * s, i.rect.width() * s, i.rect.height() * s);
        p.setFont(Report::font(i.font));
        p.setPen(Qt::black);
        // Insets the text inside its rectangle by two layout units at the left and right and by
        // one at the top and bottom.
        p.drawText(r.adjusted(2 * s, s, -2 * s, -s),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, i.text);
        if (i.frame & Report::FrameBox) {
            p.setPen(frame);
            p.drawRect(r);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Uses a full QApplication because fonts and text painting need Qt's GUI side.
    QApplication app(argc, argv);
    // A count that is not a number reads as 0, and qMax raises it to 1.
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    const QString keep = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;
    const ReceiptFields f = fields();
    const QDateTime now = QDateTime::currentDateTime();

    // Fonts and the PDF engine warm up once, outside the figures.
    const Report::Layout warm = Receipts::jiaoFeiReceiptLayout(f, QStringLiteral("qq"), now);
    // warm is also the layout the raw side paints on every run, so the raw figure leaves layout
    // work out while ours includes it. The layout-only line shows that share.
    rawReceipt(warm, dir.filePath(QStringLiteral("warm.pdf")));

    // Each side rotates through four file names, so run 5 writes ours-1.pdf over the file from run
    // 1, and disk use stays bounded.
    auto pdfPath = [&](const char *what, int i) {
        return dir.filePath(QStringLiteral("%1-%2.pdf").arg(QLatin1String(what)).arg(i % 4));
    };
    const std::vector<double> layoutOnly =
        timeRuns(runs, [&](int) { Receipts::jiaoFeiReceiptLayout(f, QStringLiteral("qq"), now); });
    const std::vector<double> ours = timeRuns(runs, [&](int i) {
        const Report::Layout l = Receipts::jiaoFeiReceiptLayout(f, QStringLiteral("qq"), now);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath("ours", i));
        Report::print(l, printer);
    });
    const std::vector<double> raw =
        timeRuns(runs, [&](int i) { rawReceipt(warm, pdfPath("raw", i)); });

    std::printf("receipt, %d runs (median)\n", runs);
    std::printf("%-40s %8.2f ms\n", "layout only", median(layoutOnly));
    std::printf("%-40s %8.2f ms   %-28s %8.2f ms   x%.2f\n", "layout + paint to PDF (QPrinter)",
                median(ours), "raw QPainter on QPdfWriter", median(raw),
                median(raw) > 0 ? median(ours) / median(raw) : 0.0);

    // The kept PDF is written after all timings, so it is not measured.
    if (!keep.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(keep);
        Report::print(Receipts::jiaoFeiReceiptLayout(f, QStringLiteral("qq"), now), printer);
        std::printf("kept %s\n", qPrintable(keep));
    }
    return 0;
}
