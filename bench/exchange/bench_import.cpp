// The charge import on SQLite (10,000 rows unless a count is given): a workbook read and
// imported through the import window, beside the same rows inserted as raw prepared statements
// in one transaction, in the same run on the same database.
//
//   QT_QPA_PLATFORM=offscreen bench_import [rows]

#include "InExcelRdUt.h"
#include "TestContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QSet>
#include <QSqlQuery>
#include <cstdio>
#include <xlsxwriter.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    TestContext t(Engine::SQLite, QStringLiteral("a"));
    const QString path = t.dir.filePath(QStringLiteral("charges.xlsx"));

    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "房号", nullptr);
    for (int r = 1; r <= rows; ++r) {
        worksheet_write_string(ws, lxw_row_t(r), 0, QByteArray::number(100 + r % 900).constData(),
                               nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, "张三", nullptr);
        for (int c = 2; c <= 9; ++c)
            worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), c == 9 ? 520.5 : c * 1.25,
                                   nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 10, "房租", nullptr);
        for (int c = 11; c <= 14; ++c)
            worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), 100 + r, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 15, "王", nullptr);
    }
    workbook_close(wb);

    auto *w = new TInExcelRdFm(t.ctx);
    t.ctx.windows.add(w);
    w->show();
    QSet<int> positions;
    QObject::connect(w->progressBar(), &QProgressBar::valueChanged,
                     [&positions](int v) { positions.insert(v); });
    t.prompts.expectOpenFile(path);
    w->findChild<QAbstractButton *>(QStringLiteral("Button1"))->click();
    t.prompts.expectPassword(QStringLiteral("mevo"));
    t.prompts.expectMessage(QStringLiteral("完成!"));
    QElapsedTimer timer;
    timer.start();
    w->findChild<QAbstractButton *>(QStringLiteral("Button2"))->click();
    const double ours = double(timer.nsecsElapsed()) / 1e6;
    const int imported = t.rowCount(QStringLiteral("select * from 收费表"));
    delete w;

    // The same rows as prepared inserts with bound values, one transaction.
    t.connection->runNative(QStringLiteral("DELETE FROM \"收费表\""));
    QSqlDatabase db = t.connection->database();
    timer.restart();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO \"收费表\"(\"房号\",\"承租人\",\"上次电数\",\"本次电数\",\"电费\",\"水费\","
        "\"房租\",\"其他费\",\"合计\",\"状态\",\"备注\",\"项目\",\"负责人\",\"上次水数\","
        "\"本次水数\",\"供暖费\",\"卫生费\",\"停车费\") "
        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int r = 1; r <= rows; ++r) {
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
    const double raw = double(timer.nsecsElapsed()) / 1e6;

    std::printf("rows in workbook: %d, imported: %d, progress positions seen: %lld\n", rows,
                imported, qlonglong(positions.size()));
    std::printf("import (read .xlsx + rows through the import window): %.1f ms\n", ours);
    std::printf("raw prepared inserts in one transaction:              %.1f ms\n", raw);
    std::printf("ratio: %.2fx\n", raw > 0 ? ours / raw : 0.0);
    return imported == rows ? 0 : 1;
}
