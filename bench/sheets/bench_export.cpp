// Export of a long charge list against a bare libxlsxwriter loop writing the same cells.
//
//   bench_sheets_export [rows]        (default 100000 rows x 26 columns)
//
// Both write with constant memory and the same number formats; the bare loop gets its values
// already as UTF-8, doubles and date structs, so the ratio is the whole cost of walking the
// query, converting its values and fitting the columns.

#include "Connection.h"
#include "Money.h"
#include "Query.h"
#include "SheetExport.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One cell as the bare loop writes it. kind picks the member that holds the value: text for Text;
// number for Integer, Decimal and Boolean (0 or 1); date for Date. Empty writes nothing.
struct Cell
{
    enum Kind
    {
        Empty,
        Text,
        Integer,
        Decimal,
        Date,
        Boolean
    } kind = Empty;
    std::string text;
    double number = 0;
    lxw_datetime date{};
};

// One recursive statement generates i = 1 to rows and inserts one row per i, with every value
// derived from i. Row 7 gets room A7, readings 7 and 127, dates 2024-01-08, 2024-02-08 and
// 2024-01-12, a NULL 停车费 because 7 is odd, and status 已交 because 7 % 3 is not 0.
void fill(Connection &c, int rows)
{
    c.runNative(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO "
            "\"收费表\"(\"房号\",\"承租人\",\"负责人\",\"证件号\",\"房屋类型\",\"项目\",\"qDate\","
            "\"zDate\","
            "\"交费日期\",\"上次电数\",\"本次电数\",\"上次水数\",\"本次水数\",\"电费\",\"水费\","
            "\"房租\",\"其他费\","
            "\"供暖费\",\"卫生费\",\"停车费\",\"合计\",\"状态\",\"登记人\",\"备注\") "
            "SELECT 'A' || (i % 500), '张三' || i, '李四', '110101198001' || (100000 + i), "
            "'一室一厅', '房租', "
            "date('2024-01-01', '+' || (i % 365) || ' days'), date('2024-02-01', '+' || (i % 365) "
            "|| ' days'), "
            "date('2024-01-05', '+' || (i % 365) || ' days'), i % 10000, i % 10000 + 120, i % "
            "3000, i % 3000 + 8, "
            "(i % 1000) * 0.55, 12.5, 1500, 0, (i % 7) * 10.1, 20, CASE WHEN i % 2 = 0 THEN 150 "
            "END, "
            "1532.5 + (i % 1000) * 0.55, CASE WHEN i % 3 = 0 THEN '未交' ELSE '已交' END, 'qq', "
            "'excel导入的 第' || i || '行' FROM n")
            .arg(rows));
}

// The same cells as the export writes, as plain C values.
std::vector<std::vector<Cell>> plainCells(Query &q)
{
    // Row 0 holds the column names, so the reserve counts it alongside rowCount data rows.
    std::vector<std::vector<Cell>> out;
    out.reserve(size_t(q.rowCount()) + 1);
    std::vector<Cell> header;
    for (int c = 0; c < q.columnCount(); ++c)
        header.push_back(Cell{Cell::Text, q.columnName(c).toStdString(), 0, {}});
    out.push_back(std::move(header));
    for (int r = 0; r < q.rowCount(); ++r) {
        std::vector<Cell> row(size_t(q.columnCount()));
        for (int c = 0; c < q.columnCount(); ++c) {
            const QVariant v = q.value(r, c);
            Cell &cell = row[size_t(c)];
            // An invalid value, as a NULL column gives, leaves the cell Empty.
            if (!v.isValid())
                continue;
            if (v.typeId() == QMetaType::QString) {
                cell.kind = Cell::Text;
                cell.text = v.toString().toStdString();
            } else if (v.typeId() == QMetaType::LongLong) {
                cell.kind = Cell::Integer;
                cell.number = double(v.toLongLong());
            } else if (v.typeId() == qMetaTypeId<Money>()) {
                const Money m = v.value<Money>();
                // A whole amount, whose units divide by Money::Scale, gets the integer format; any
                // other amount gets the decimal one. The number is parsed from Money's text, so it
                // carries the digits Money prints.
                cell.kind = m.units() % Money::Scale == 0 ? Cell::Integer : Cell::Decimal;
                cell.number = m.toString().toDouble();
            } else if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                cell.kind = Cell::Date;
                cell.date = lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0};
            } else if (v.typeId() == QMetaType::Bool) {
                cell.kind = Cell::Boolean;
                cell.number = v.toBool() ? 1 : 0;
            } else {
                // Any other type ends the run with exit code 2, so the bare side never writes
                // fewer cells than the export.
                std::fprintf(stderr, "unexpected value type %s\n", v.typeName());
                std::exit(2);
            }
        }
        out.push_back(std::move(row));
    }
    return out;
}

// Writes rows strictly in order from 0, which libxlsxwriter's constant-memory mode needs: a row is
// flushed once a later row is begun, so cells written out of order would not be kept.
void bareLoop(const std::vector<std::vector<Cell>> &cells, const std::string &path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *integer = workbook_add_format(book);
    lxw_format *decimal = workbook_add_format(book);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(integer, "0");
    // Shows up to four decimals without trailing zeros, so 12.5 prints as 12.5 and 0.55 as 0.55.
    format_set_num_format(decimal, "0.####");
    format_set_num_format(date, "yyyy-mm-dd");
    for (size_t r = 0; r < cells.size(); ++r) {
        for (size_t c = 0; c < cells[r].size(); ++c) {
            const Cell &cell = cells[r][c];
            const auto row = lxw_row_t(r);
            const auto col = lxw_col_t(c);
            switch (cell.kind) {
            case Cell::Empty:
                break;
            case Cell::Text:
                worksheet_write_string(sheet, row, col, cell.text.c_str(), nullptr);
                break;
            case Cell::Integer:
                worksheet_write_number(sheet, row, col, cell.number, integer);
                break;
            case Cell::Decimal:
                worksheet_write_number(sheet, row, col, cell.number, decimal);
                break;
            case Cell::Date: {
                lxw_datetime dt = cell.date;
                worksheet_write_datetime(sheet, row, col, &dt, date);
                break;
            }
            case Cell::Boolean:
                // Passes the boolean stored in number as an int of 0 or 1.
                worksheet_write_boolean(sheet, row, col, int(cell.number), nullptr);
                break;
            }
        }
    }
    // Every column gets a fixed width of 12. cells.front() is the header row, which always exists,
    // so its size is the column count.
    for (size_t c = 0; c < cells.front().size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 12, nullptr);
    if (workbook_close(book) != LXW_NO_ERROR) {
        std::fprintf(stderr, "bare loop failed\n");
        std::exit(2);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least one row, since atoi gives 0 for a non-number and std::max raises it.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    constexpr int Rounds = 3;

    TestDatabase db(Engine::SQLite);
    auto connection = db.connect();
    fill(*connection, rows);
    Query q(*connection);
    q.setSql(QStringLiteral("select *, 合计 as 金额 from 收费表")); // 25 columns and one more
    q.open();
    // The conversion to plain cells happens once, before the timed rounds, so the bare side's time
    // covers only the writing.
    const auto cells = plainCells(q);

    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
    const std::string bare =
        QFile::encodeName(dir.filePath(QStringLiteral("bare.xlsx"))).toStdString();

    std::vector<qint64> oursMs, bareMs;
    // The two sides alternate within each round, and each writes over its own file every time.
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer t;
        t.start();
        // Passes columns 0 through the last column index.
        SheetExport::writeQuery(q, 0, q.columnCount() - 1, ours);
        oursMs.push_back(t.elapsed());
        t.restart();
        bareLoop(cells, bare);
        bareMs.push_back(t.elapsed());
    }
    // After sorting, front() is each side's fastest round, so the printed figures are best of
    // three.
    std::sort(oursMs.begin(), oursMs.end());
    std::sort(bareMs.begin(), bareMs.end());
    // The bare time is raised to at least 1 ms so a run that rounds down to 0 ms never divides by
    // zero; for example, 1200 ms against 1000 ms gives 1.200.
    const double ratio = double(oursMs.front()) / double(std::max<qint64>(1, bareMs.front()));
    std::printf("rows %d x columns %d, best of %d\n", q.rowCount(), q.columnCount(), Rounds);
    std::printf("SheetExport::writeQuery  %lld ms (%lld bytes)\n",
                static_cast<long long>(oursMs.front()),
                static_cast<long long>(QFileInfo(ours).size()));
    std::printf("bare libxlsxwriter loop  %lld ms (%lld bytes)\n",
                static_cast<long long>(bareMs.front()),
                static_cast<long long>(QFileInfo(QString::fromStdString(bare)).size()));
    std::printf("ratio %.3f (goal <= 1.2)\n", ratio);
    return 0;
}
