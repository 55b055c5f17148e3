// The charge import on SQLite (10,000 rows unless a count is given): a workbook read and
// imported through the import window, beside the same rows inserted as raw prepared statements
// in one transaction, in the same run on the same database, in turns for a number of rounds
// (5 unless given); the medians are compared.
//
//   QT_QPA_PLATFORM=offscreen bench_import [rows] [rounds]

#include "../ChargeWorkbook.h"
#include "InExcelRdUt.h"
#include "TestContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

// Returns the middle value, or the mean of the two middle values for an even count: {4, 2, 9, 7}
// gives (4 + 7) / 2 = 5.5. It is reached only when raw is not empty, and ours always holds at
// least as many values.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    // rounds is at least 1; rows is taken as given.
    const int rounds = qMax(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5);
    TestContext t(Engine::SQLite, QStringLiteral("a"));
    const QString path = t.dir.filePath(QStringLiteral("charges.xlsx"));

    // The workbook is written once, with shared strings because constantMemory is off, and every
    // round reads that same file.
    if (!writeChargeWorkbook(path, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    // Both sides several times, in turns, so a busy machine weighs on both alike; the medians
    // are the figures.
    QList<double> ours, raw;
    int imported = 0;
    qsizetype positionsSeen = 0;
    for (int round = 0; round < rounds; ++round) {
        // Emptying 收费表 before each side means the count afterwards equals rows only if every row
        // arrived.
        t.connection->runNative(QStringLiteral("DELETE FROM \"收费表\""));
        auto *w = new TInExcelRdFm(t.ctx);
        t.ctx.windows.add(w);
        w->show();
        QSet<int> positions;
        // Collects the distinct progress bar values seen during the import; only their count is
        // printed.
        QObject::connect(w->progressBar(), &QProgressBar::valueChanged,
                         [&positions](int v) { positions.insert(v); });
        // Answers are queued before the click that asks for them. The file prompt gets the
        // workbook path at Button1; the password prompt and the completion message are expected
        // from the Button2 click.
        t.prompts.expectOpenFile(path);
        w->findChild<QAbstractButton *>(QStringLiteral("Button1"))->click();
        t.prompts.expectPassword(QStringLiteral("mevo"));
        t.prompts.expectMessage(QStringLiteral("完成!"));
        QElapsedTimer timer;
        // Only the Button2 click is timed; choosing the file through Button1 happens before the
        // timer starts.
        timer.start();
        w->findChild<QAbstractButton *>(QStringLiteral("Button2"))->click();
        ours << double(timer.nsecsElapsed()) / 1e6;
        imported = t.rowCount(QStringLiteral("select * from 收费表"));
        positionsSeen = positions.size();
        delete w;
        // A short import stops the rounds. The check after the loop then reports it and returns 1.
        if (imported != rows)
            break;

        // The same rows as prepared inserts with bound values, one transaction.
        t.connection->runNative(QStringLiteral("DELETE FROM \"收费表\""));
        QSqlDatabase db = t.connection->database();
        // The raw timing covers the transaction, the prepare, every insert and the commit.
        timer.restart();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "INSERT INTO "
            "\"收费表\"(\"房号\",\"承租人\",\"上次电数\",\"本次电数\",\"电费\",\"水费\","
            "\"房租\",\"其他费\",\"合计\",\"状态\",\"备注\",\"项目\",\"负责人\",\"上次水数\","
            "\"本次水数\",\"供暖费\",\"卫生费\",\"停车费\") "
            "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int r = 1; r <= rows; ++r) {
            // The values follow the workbook's pattern: row r gets house number 100 + r % 900 (row
            // 950 gives 150) and readings of 100 + r. The texts and amounts are constants.
            const QVariant reading = 100 + r;
            const QVariantList values{QString::number(100 + r % 900),
                                      QStringLiteral("张三"),
                                      reading,
                                      reading,
                                      2.5,
                                      3.75,
                                      5.0,
                                      6.25,
                                      520.5,
                                      QStringLiteral("未交"),
                                      QStringLiteral("qqexcel导入的"),
                                      QStringLiteral("房租"),
                                      QStringLiteral("王"),
                                      reading,
                                      reading,
                                      8.75,
                                      10.0,
                                      11.25};
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values[i]);
            if (!q.exec()) {
                std::fprintf(stderr, "raw insert failed\n");
                return 1;
            }
        }
        db.commit();
        raw << double(timer.nsecsElapsed()) / 1e6;
        // Prints each round's pair as soon as it is taken; the final figures are the medians.
        std::printf("round %d: import %.1f ms, raw %.1f ms, ratio %.2fx\n", round + 1, ours.last(),
                    raw.last(), ours.last() / raw.last());
    }
    if (imported != rows || raw.isEmpty()) {
        std::fprintf(stderr, "imported %d of %d rows\n", imported, rows);
        return 1;
    }
    const double ourMedian = median(ours);
    const double rawMedian = median(raw);

    std::printf("rows in workbook: %d, imported: %d, progress positions seen: %lld, rounds: %lld\n",
                rows, imported, qlonglong(positionsSeen), qlonglong(raw.size()));
    std::printf("import (read .xlsx + rows through the import window), median: %.1f ms\n",
                ourMedian);
    std::printf("raw prepared inserts in one transaction, median:              %.1f ms\n",
                rawMedian);
    std::printf("ratio of the medians: %.2fx\n", rawMedian > 0 ? ourMedian / rawMedian : 0.0);
    return 0;
}
