// Reading an .xlsx against only unpacking its sheet part (inflate and checksum, the least any
// reader must do), on two workbooks: a charge sheet of 10,000 rows x 16 columns (inline strings),
// and a sheet of one value among millions of cells that hold only a style (a flood of formatted
// blanks, which costs time but no memory to read).
//
//   bench_sheets_read [blank cells in millions]      (default 4)
//
// Medians of three runs each, from the same run.

#include "../ChargeWorkbook.h"
#include "SheetReader.h"
#include "ZipArchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double medianMs(const std::function<void()> &run)
{
    QList<double> times;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times << double(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

lxw_workbook *newWorkbook(const QString &path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    return workbook_new_opt(path.toUtf8().constData(), &options);
}

void writeFlood(const QString &path, int millions)
{
    lxw_workbook *wb = newWorkbook(path);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *yellow = workbook_add_format(wb);
    format_set_bg_color(yellow, LXW_COLOR_YELLOW);
    worksheet_write_string(ws, 0, 0, "房号", nullptr);
    const int columns = 1000;
    for (int r = 1; r <= millions * 1000; ++r) {
        for (int c = 0; c < columns; ++c)
            worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), yellow);
    }
    workbook_close(wb);
}

bool compare(const char *what, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    qint64 unpacked = 0;
    const double unpack = medianMs([&] {
        ZipArchive zip(bytes);
        auto part = zip.open(QStringLiteral("xl/worksheets/sheet1.xml"));
        unpacked = 0;
        while (!part->atEnd())
            unpacked += part->read().size();
    });
    int cells = 0;
    const double ours = medianMs([&] { cells = SheetReader::read(path).cellCount(); });
    std::printf("%s: %.1f MB packed, sheet part %.1f MB, %d cells with values\n", what,
                double(bytes.size()) / 1e6, double(unpacked) / 1e6, cells);
    std::printf("  SheetReader::read:             %8.1f ms (%.0f MB/s of sheet XML)\n", ours,
                double(unpacked) / 1e3 / ours);
    std::printf("  unpacking the sheet part only: %8.1f ms\n", unpack);
    std::printf("  ratio: %.2fx\n", unpack > 0 ? ours / unpack : 0.0);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int millions = qMax(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 4);
    QTemporaryDir dir;
    const QString charges = dir.filePath(QStringLiteral("charges.xlsx"));
    const QString flood = dir.filePath(QStringLiteral("flood.xlsx"));
    if (!writeChargeWorkbook(charges, 10000, true)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(charges));
        return 1;
    }
    writeFlood(flood, millions);
    if (!compare("charge sheet, 10,000 rows", charges) ||
        !compare("formatted blanks flood", flood)) {
        std::fprintf(stderr, "cannot read a workbook written\n");
        return 1;
    }
    return 0;
}
