/*
 * Charge-record import window. The user picks a spreadsheet, sees its first row beside the
 * database field names along with its size, and then imports it. Button1 reads the file to show
 * those headings and counts and keeps the path. Button2 reads the file again and collects rows
 * until the first blank total cell. It writes the rows one by one through Rules::importChargeRow,
 * committing in batches of RowsPerCommit, and lists failed rows in the memo. Because the loop
 * calls processEvents, every button is disabled and closing is refused while the import runs. Exit
 * reloads an open charge-record list before closing.
 */
#include "InExcelRdUt.h"
#include "FormWidgets.h"

#include "ChargeImport.h"
#include "Connection.h"
#include "DbError.h"
#include "DevLog.h"
#include "SheetError.h"
#include "SheetReader.h"
#include "ShouFeiRsUt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *l = named<QLabel>(parent, name);
    l->setText(text);
    return l;
}

QListWidget *list(QWidget *parent, const char *name)
{
    return named<QListWidget>(parent, name);
}

} // namespace

TInExcelRdFm::TInExcelRdFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("InExcelRdFm"), QStringLiteral("导入"), parent)
{
    auto *title = label(this, "Label1", QStringLiteral("A表  导入  B表"));
    QFont big = title->font();
    // The title is shown bold, 10 points larger than the default font.
    big.setPointSize(big.pointSize() + 10);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    auto *intro = label(this, "Label2",
                        QStringLiteral("预收费记录导入,您可以将事先准备好的收费记录表格导入进来."));
    m_rows = label(this, "Label3");
    m_columns = label(this, "Label4");
    m_firstRow = list(this, "ListBox1");
    m_fields = list(this, "ListBox2");
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(true);
    auto *instruction = label(
        this, "Label5", QStringLiteral("先把excel表的列按照B表中的列顺序调整好,一一对应后再导入"));
    instruction->setWordWrap(true);

    auto *lists = new QGridLayout;
    lists->addWidget(label(this, "Label6", QStringLiteral("Excel第一行")), 0, 0);
    lists->addWidget(label(this, "Label7", QStringLiteral("数据库字段名")), 0, 1);
    lists->addWidget(label(this, "Label8", QStringLiteral("导入失败的行号")), 0, 2);
    lists->addWidget(m_firstRow, 1, 0);
    lists->addWidget(m_fields, 1, 1);
    lists->addWidget(m_memo, 1, 2);
    lists->setColumnStretch(2, 1);

    auto *counts = new QHBoxLayout;
    counts->addWidget(m_rows);
    counts->addSpacing(30);
    counts->addWidget(m_columns);
    counts->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_buttons = makeButtons<QPushButton, TInExcelRdFm>(
        this, buttons,
        {{"Button1", "选择Excel", &TInExcelRdFm::Button1Click},
         {"Button2", "开始导入", &TInExcelRdFm::Button2Click},
         {"Button3", "清空list", &TInExcelRdFm::Button3Click},
         {"Button4", "退出", &TInExcelRdFm::Button4Click}});
    // Keeps Enter from pressing whichever button has the focus.
    for (QPushButton *b : m_buttons)
        b->setAutoDefault(false);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(title);
    layout->addWidget(intro);
    layout->addLayout(counts);
    layout->addLayout(lists, 1);
    layout->addWidget(m_progress);
    layout->addWidget(instruction);
    layout->addLayout(buttons);
    resize(640, 520);
}

void TInExcelRdFm::FormShow()
{
    // Resets every view each time the program shows the window.
    m_rows->clear();
    m_columns->clear();
    m_firstRow->clear();
    m_memo->clear();
    m_fields->clear();
    m_fields->addItems(Rules::importFieldNames());
    m_progress->setValue(0);
    // m_buttons[1] is 开始导入, by table order. It stays off until a file has been read.
    m_buttons[1]->setEnabled(false);
}

void TInExcelRdFm::Button1Click()
{
    m_progress->setValue(0);
    m_firstRow->clear();
    m_memo->clear();
    const QString path = m_ctx.prompts.openFileName(this, QStringLiteral("选择Excel"), QString(),
                                                    QStringLiteral("Excel (*.xls *.xlsx)"));
    // A cancelled dialog keeps the earlier path and the import button's state.
    if (path.isEmpty())
        return;
    // Cleared before reading, so a failed read leaves nothing that can be imported.
    m_fileName.clear();
    m_buttons[1]->setEnabled(false);
    SheetData sheet;
    try {
        sheet = SheetReader::read(path);
        // Rows and columns count from 1; row 1 holds the headings.
        for (int c = 1; c <= sheet.columnCount(); ++c)
            m_firstRow->addItem(sheet.text(1, c));
    } catch (const SheetError &e) {
        m_firstRow->clear();
        m_ctx.prompts.message(this, e.message(), QString(), Prompts::Icon::Warning);
        return;
    }
    m_fileName = path;
    // The heading row is not counted, and qMax keeps an empty sheet at 0. Example: 11 rows show
    // 10.
    m_rows->setText(QString::number(qMax(sheet.rowCount(), 1) - 1) +
                    QStringLiteral("条数据(行数)"));
    m_columns->setText(QString::number(sheet.columnCount()) + QStringLiteral("个项目(列数)"));
    m_buttons[1]->setEnabled(true);
}

void TInExcelRdFm::Button2Click()
{
    const QString password = m_ctx.prompts.passwordQuery(this, QStringLiteral("请输入正确的密码"),
                                                         QStringLiteral("密码:"), QString(), u'*');
    if (password != u"mevo") {
        m_ctx.prompts.message(this, QStringLiteral("密码错误!"));
        return;
    }

    // Every row up to the stop is read before anything is written: a file that cannot be read
    // imports nothing.
    struct Row
    {
        int number;
        QStringList cells;
    };
    QList<Row> rows;
    int n = 0;
    try {
        // The file is read again from the kept path, so what gets imported is the file as it is at
        // this moment.
        const SheetData sheet = SheetReader::read(m_fileName);
        n = sheet.rowCount();
        // Starts at row 2, below the headings. Only the first ImportColumns cells of each row are
        // taken, each one trimmed.
        for (int r = 2; r <= n; ++r) {
            QStringList cells;
            for (int c = 1; c <= Rules::ImportColumns; ++c)
                cells << sheet.text(r, c).trimmed();
            // Only a blank total stops the import. Rows before it are taken even when other cells
            // are blank.
            if (cells[Rules::ImportTotal].isEmpty())
                break; // this row and every later one are not imported
            rows.append({r, cells});
        }
    } catch (const SheetError &e) {
        m_ctx.prompts.message(this, e.message(), QString(), Prompts::Icon::Warning);
        return;
    }

    // The maximum is the sheet's last row number, and progress is set to row numbers, so the bar
    // shows the position in the sheet. qMax keeps the maximum above zero, since a range of 0 to 0
    // turns the bar into a busy indicator.
    m_progress->setMaximum(qMax(n, 1));
    m_progress->setValue(0);
    int imported = 0;
    int failed = 0;
    setBusy(true);
    const QString user = m_ctx.session.curUser;
    Connection &connection = m_ctx.connection;
    QElapsedTimer sinceStep;
    sinceStep.start();
    try {
        // A transaction opens lazily at the first row of each batch and is dropped after its
        // commit. Rows 1 to RowsPerCommit share one transaction; any remainder is committed after
        // the loop.
        std::optional<Transaction> batch;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const Row &row = rows[i];
            if (!batch)
                batch.emplace(connection);
            Rules::ImportResult result;
            try {
                result = Rules::importChargeRow(connection, row.cells, user);
            } catch (const DbError &e) {
                result.houseNo = row.cells[Rules::ImportHouseNo];
                result.item = row.cells[Rules::ImportItem].isEmpty() ? QStringLiteral("房租")
                                                                     : row.cells[Rules::ImportItem];
                result.reason = e.message();
            }
            if (result.imported) {
                ++imported;
            } else {
                ++failed;
                DevLog::failure("charge import",
                                QStringLiteral("%1: %2").arg(row.number).arg(result.reason));
                // Each memo line holds the sheet row number, the house number and the item.
                m_memo->appendPlainText(QString::number(row.number) + u' ' + result.houseNo + u' ' +
                                        result.item);
            }
            if ((i + 1) % RowsPerCommit == 0) {
                batch->commit();
                batch.reset();
            }
            // The window is refreshed only every RowsPerStep rows, and only once StepMilliseconds
            // have passed since the last refresh, which keeps the cost of processEvents low.
            if ((i + 1) % RowsPerStep == 0 && sinceStep.elapsed() >= StepMilliseconds) {
                m_progress->setValue(row.number);
                QCoreApplication::processEvents();
                sinceStep.restart();
            }
        }
        if (batch)
            batch->commit();
    } catch (...) {
        setBusy(false);
        throw;
    }
    setBusy(false);
    // The bar fills up even when the import stopped early at a blank total.
    m_progress->setValue(m_progress->maximum());
    m_memo->appendPlainText(QStringLiteral("成功导入了") + QString::number(imported) +
                            QStringLiteral("行"));
    m_memo->appendPlainText(QStringLiteral("导入失败了") + QString::number(failed) +
                            QStringLiteral("行"));
    m_ctx.prompts.message(this, QStringLiteral("完成!"));
    // Import stays off after a run until a file is chosen again.
    m_buttons[1]->setEnabled(false);
}

void TInExcelRdFm::Button3Click()
{
    m_firstRow->clear();
    m_memo->clear();
}

void TInExcelRdFm::Button4Click()
{
    // A failed reload is only logged, so exiting never fails because of it.
    if (TShouFeiRsFm *records = m_ctx.windows.find<TShouFeiRsFm>()) {
        try {
            records->reload();
        } catch (const std::exception &e) {
            // The list keeps what it showed; closing goes on.
            DevLog::failure("charge import exit", QString::fromUtf8(e.what()));
        }
    }
    close();
}

void TInExcelRdFm::setBusy(bool busy)
{
    // closeEvent and reject read this flag to refuse closing during an import.
    m_importing = busy;
    for (QPushButton *b : m_buttons)
        b->setEnabled(!busy);
}

void TInExcelRdFm::closeEvent(QCloseEvent *event)
{
    // Not while rows are being written: the loop still works on this window.
    if (m_importing) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    TaskWindow::closeEvent(event);
}

// Escape reaches the dialog through reject rather than closeEvent, so reject needs its own check.
void TInExcelRdFm::reject()
{
    if (!m_importing)
        TaskWindow::reject();
}

void openChargeImport(AppContext &ctx, QWidget *parent)
{
    // No right is tested here. An open instance is reused, otherwise a new one is created, and the
    // window is shown modally.
    openTaskWindow<TInExcelRdFm>(ctx.windows, ctx.prompts, parent,
                                 [&ctx, parent] { return new TInExcelRdFm(ctx, parent); });
}
