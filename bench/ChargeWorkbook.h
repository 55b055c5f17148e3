#pragma once

// The charge sheet the import benchmarks read: a heading row and `rows` rows of the sixteen
// import columns (texts, amounts, readings), as an office user's workbook has them. Strings
// are shared, or inline with constant memory (as large exports write them).

#include <QByteArray>
#include <QString>

#include <xlsxwriter.h>

inline bool writeChargeWorkbook(const QString &path, int rows, bool constantMemory = false)
{
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(path.toUtf8().constData(), &options);
    if (!wb)
        return false;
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
    return workbook_close(wb) == LXW_NO_ERROR;
}
