/*
 * Writes query results or computed tables into a one-sheet .xlsx through libxlsxwriter. The public
 * calls check the sizes first. Then writeWorkbook creates a temporary file beside the target,
 * opens a Workbook on it and hands a SheetWriter to a filling callback. SheetWriter turns each
 * QVariant into a typed cell, keeps the widest content per column and sets the widths at the end.
 * Every library error becomes a SheetError through check() and fail(), and only a fully closed
 * workbook is renamed over the target. Only write() moves the Query cursor, and it leaves the
 * cursor at the end.
 */
#include "SheetExport.h"

#include "CellText.h"
#include "Money.h"
#include "Query.h"
#include "SheetError.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

namespace {

// Column widths are in characters; fitColumns clamps each measured width plus one into this range.
constexpr int MinWidth = 6;
constexpr int MaxWidth = 60;
constexpr qsizetype MaxTextLength = 32767; // what one cell can hold

// Gives a Chinese wording for the library errors the operator can act on. Any other code is shown
// with its number and the library's own text.
QString reason(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("内存不足");
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("无法创建文件");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("无法使用临时文件，请检查磁盘空间");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("压缩文件时出错，请检查磁盘空间");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("超出了工作表的行数或列数上限");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("单元格中的文字太长");
    default:
        return QStringLiteral("错误 %1：%2")
            .arg(int(error))
            .arg(QString::fromUtf8(lxw_strerror(error)));
    }
}

// The workbook, freed without being written unless close() writes it.
class Workbook
{
public:
    // A null m_book means the library could not create the workbook; writeWorkbook checks get()
    // before using it.
    explicit Workbook(const QByteArray &fileName)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // rows go to disk as they are written
        m_book = workbook_new_opt(fileName.constData(), &options);
    }
    // Frees the workbook without writing it, so a workbook abandoned by an exception never turns
    // into a finished .xlsx.
    ~Workbook()
    {
        if (m_book)
            lxw_workbook_free(m_book);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_workbook *get() const { return m_book; }
    lxw_error close()
    {
        // m_book is cleared before closing so the destructor cannot free the workbook a second
        // time.
        lxw_workbook *book = m_book;
        m_book = nullptr;
        return workbook_close(book); // frees the workbook whatever it returns
    }

private:
    lxw_workbook *m_book = nullptr;
};

// Turns texts into the NUL-terminated UTF-8 the library takes, reusing one buffer.
class Utf8
{
public:
    // Returns a pointer into m_buffer that stays valid only until the next call. Texts longer than
    // a cell are cut to MaxTextLength UTF-16 units, or one fewer when the cut would leave a lone
    // high surrogate: a 40000-unit text keeps 32767 units, or 32766.
    const char *operator()(QStringView text)
    {
        if (text.size() > MaxTextLength) {
            qsizetype n = MaxTextLength;
            if (text[n - 1].isHighSurrogate())
                --n; // never split a pair
            text = text.first(n);
        }
        // requiredSpace gives the most bytes the encoder can produce for that many units; the
        // extra byte holds the terminating NUL. The buffer only ever grows.
        const qsizetype need = m_encoder.requiredSpace(text.size()) + 1;
        if (qsizetype(m_buffer.size()) < need)
            m_buffer.resize(size_t(need));
        char *end = m_encoder.appendToBuffer(m_buffer.data(), text);
        *end = '\0';
        return m_buffer.data();
    }

private:
    // Stateless, so each call encodes independently of the text before it.
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    std::vector<char> m_buffer = std::vector<char>(256);
};

// The sheet reads "_x0041_" in a text as the escape of "A"; a text that holds such a sequence
// itself gets its underscore escaped, so it comes back as it was.
bool needsEscape(QStringView text)
{
    // Checks every "_x", including overlapping ones. A match needs four hex digits and then an
    // underscore, as in "_x0041_"; "_x41_" or "_xZZZZ_" do not match.
    for (qsizetype i = text.indexOf(u"_x"); i >= 0; i = text.indexOf(u"_x", i + 1)) {
        if (i + 6 < text.size() && text[i + 6] == u'_') {
            bool hex = true;
            for (QChar c : text.mid(i + 2, 4))
                hex = hex && QStringView(u"0123456789abcdefABCDEF").contains(c);
            if (hex)
                return true;
        }
    }
    return false;
}

// Puts "_x005F" before every underscore that is followed by 'x', not only those starting a full
// escape. So "_x0041_" becomes "_x005F_x0041_", which the sheet reads back as "_x0041_".
QString escaped(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 1 < text.size() && text[i + 1] == u'x')
            out += u"_x005F";
        out += text[i];
    }
    return out;
}

// Counts the decimal digits of value, at least 1: 0 gives 1, 12345 gives 5.
int digits(quint64 value)
{
    int n = 1;
    while (value >= 10) {
        value /= 10;
        ++n;
    }
    return n;
}

// Width of Money::toString() without building it.
int moneyWidth(qint64 units)
{
    // The magnitude is taken in unsigned arithmetic so that the most negative qint64 does not
    // overflow.
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    quint64 fraction = magnitude % quint64(Money::Scale);
    int width = digits(magnitude / quint64(Money::Scale)) + (units < 0 ? 1 : 0);
    // The fraction's trailing zeros are not shown, so each one removed takes a digit off the four
    // the code starts from. A remainder of 2500 loses two zeros and adds three columns: the point
    // and two digits. A whole amount adds nothing.
    if (fraction != 0) {
        int decimals = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --decimals;
        }
        width += 1 + decimals;
    }
    return width;
}

// Milliseconds go into the fractional seconds, since lxw_datetime has no separate field for them.
lxw_datetime dateTimeOf(const QDate &date, const QTime &time)
{
    lxw_datetime dt{};
    dt.year = date.year();
    dt.month = date.month();
    dt.day = date.day();
    dt.hour = time.hour();
    dt.min = time.minute();
    dt.sec = time.second() + time.msec() / 1000.0;
    return dt;
}

// Invalid dates and years outside 1900 to 9999 return false, so cell() writes them as display
// text.
bool sheetCanShow(const QDate &date)
{
    return date.isValid() && date.year() >= 1900 && date.year() <= 9999;
}

// Writes one worksheet of the given workbook. header() must be called for columns 0, 1, 2 and so
// on, in that order, before any cell() of those columns: it appends the width slot that widen()
// and writeText() index. m_widths[c] is the widest content seen so far in column c.
class SheetWriter
{
public:
    SheetWriter(lxw_workbook *book, const QString &fileName) : m_fileName(fileName)
    {
        // Any null here is reported as a memory failure; the Workbook owner frees the workbook
        // when the exception leaves.
        m_sheet = workbook_add_worksheet(book, nullptr);
        m_integer = workbook_add_format(book);
        m_decimal = workbook_add_format(book);
        m_date = workbook_add_format(book);
        m_dateTime = workbook_add_format(book);
        if (!m_sheet || !m_integer || !m_decimal || !m_date || !m_dateTime)
            fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
        // "0.####" alone would show 12 as "12."; whole amounts get "0" instead.
        format_set_num_format(m_integer, "0");
        format_set_num_format(m_decimal, "0.####");
        format_set_num_format(m_date, "yyyy-mm-dd");
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
    }

    // The heading's width is the column's first width record; the heading goes in sheet row 0, so
    // data rows start at 1.
    void header(lxw_col_t column, const QString &name)
    {
        m_widths.push_back(CellText::displayWidth(name));
        writeText(0, column, name);
    }

    // The branch is chosen by the variant's stored type, not by conversion: a QString holding
    // digits stays text. Each branch records the width the value is shown with: integers take
    // their digits plus a minus sign, booleans 4 or 5 for TRUE and FALSE, dates 10 and date-times
    // 19, which are the lengths of their formats.
    void cell(lxw_row_t row, lxw_col_t column, const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            return; // null: the cell stays empty
        case QMetaType::QString:
            writeText(row, column, *static_cast<const QString *>(value.constData()));
            return;
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::ULongLong: {
            // Every integer type goes through qlonglong and is stored as a double with the "0"
            // format.
            const qlonglong v = value.toLongLong();
            check(worksheet_write_number(m_sheet, row, column, double(v), m_integer));
            const quint64 magnitude = v < 0 ? quint64(0) - quint64(v) : quint64(v);
            widen(column, digits(magnitude) + (v < 0 ? 1 : 0));
            return;
        }
        case QMetaType::Bool: {
            const bool v = value.toBool();
            check(worksheet_write_boolean(m_sheet, row, column, v ? 1 : 0, nullptr));
            widen(column, v ? 4 : 5);
            return;
        }
        case QMetaType::QDate: {
            const QDate d = value.toDate();
            if (!sheetCanShow(d))
                break;
            lxw_datetime dt = dateTimeOf(d, QTime(0, 0));
            check(worksheet_write_datetime(m_sheet, row, column, &dt, m_date));
            widen(column, 10);
            return;
        }
        case QMetaType::QDateTime: {
            const QDateTime t = value.toDateTime();
            if (!sheetCanShow(t.date()))
                break;
            lxw_datetime dt = dateTimeOf(t.date(), t.time());
            check(worksheet_write_datetime(m_sheet, row, column, &dt, m_dateTime));
            widen(column, 19);
            return;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            // Floating values keep the sheet's default format; their width is the length of the
            // text CellText::numberText gives for them.
            const double v = value.toDouble();
            check(worksheet_write_number(m_sheet, row, column, v, nullptr));
            widen(column, int(CellText::numberText(v).size()));
            return;
        }
        default:
            // Money is matched against the type id registered for it, read once into m_moneyType.
            // Whole amounts take the integer format and others take "0.####".
            if (value.typeId() == m_moneyType) {
                const Money m = *static_cast<const Money *>(value.constData());
                const bool whole = m.units() % Money::Scale == 0;
                check(worksheet_write_number(m_sheet, row, column, CellText::moneyNumber(m),
                                             whole ? m_integer : m_decimal));
                widen(column, moneyWidth(m.units()));
                return;
            }
            break;
        }
        // Anything else, and dates a sheet cannot hold, as the text the program shows.
        writeText(row, column, Query::displayText(value));
    }

    // Each width gets one column of margin and is then clamped: 3 becomes 6, 10 becomes 11, 70
    // becomes 60.
    void fitColumns()
    {
        for (size_t c = 0; c < m_widths.size(); ++c) {
            const double width = qBound(MinWidth, m_widths[c] + 1, MaxWidth);
            check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr));
        }
    }

    // Any library failure becomes a SheetError that names the export file and the reason.
    void check(lxw_error error) const
    {
        if (error != LXW_NO_ERROR)
            fail(error);
    }

    [[noreturn]] void fail(lxw_error error) const
    {
        throw SheetError(
            QStringLiteral("导出到Excel文件“%1”时出错：%2。").arg(m_fileName, reason(error)));
    }

private:
    // Widths only grow; the column must already have its slot from header().
    void widen(lxw_col_t column, int width)
    {
        if (width > m_widths[column])
            m_widths[column] = width;
    }

    void writeText(lxw_row_t row, lxw_col_t column, const QString &text)
    {
        // No character is wider than two: skip the count when the text cannot widen the column.
        if (text.size() * 2 > m_widths.at(column))
            widen(column, CellText::displayWidth(text));
        // A new string is built only when escaping is needed. The UTF-8 pointer refers to m_utf8's
        // buffer, so it stays valid through the write even when the escaped copy is a temporary.
        // The width is measured on the unescaped text.
        const char *utf8 = needsEscape(text) ? m_utf8(escaped(text)) : m_utf8(text);
        check(worksheet_write_string(m_sheet, row, column, utf8, nullptr));
    }

    QString m_fileName;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_integer = nullptr;
    lxw_format *m_decimal = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
    // The registered id of Money, which cell() compares with each variant's type id.
    const int m_moneyType = qMetaTypeId<Money>();
    std::vector<int> m_widths;
    Utf8 m_utf8;
};

// Builds the path from UTF-16 with native separators, so rename() gets the name without going
// through an 8-bit encoding.
std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
}

} // namespace

// Exports every row, walking the query from its first row to its end.
void SheetExport::writeQuery(Query &rows, int first, int last, const QString &path)
{
    write(rows, nullptr, first, last, path);
}

// Exports only the listed rows, in the given order; an index listed twice is written twice.
void SheetExport::writeRows(Query &rows, const QList<int> &order, int first, int last,
                            const QString &path)
{
    write(rows, &order, first, last, path);
}

namespace {

// rowCount counts data rows, and one more is added for the heading row, so the reported limit is
// MaxRows - 1 data rows. The qint64 parameter keeps the sum from overflowing.
void checkSize(const QString &fileName, qint64 rowCount, int columnCount)
{
    if (columnCount > CellText::MaxColumns || rowCount + 1 > CellText::MaxRows)
        throw SheetError(
            QStringLiteral("导出到Excel文件“%1”时出错：共有%2行、%3列，超过了Excel工作表的上限"
                           "（%4行、%5列）。")
                .arg(fileName)
                .arg(rowCount)
                .arg(columnCount)
                .arg(CellText::MaxRows - 1)
                .arg(CellText::MaxColumns));
}

// The workbook is written beside `path` under a temporary name and put in its place only when
// complete.
void writeWorkbook(const QString &path, const std::function<void(SheetWriter &)> &fill)
{
    const QString fileName = QFileInfo(path).fileName();
    const QFileInfo target(path);
    // The template keeps the file in the target's folder, so the final rename stays within one
    // file system; the XXXXXX part makes the name unique.
    QTemporaryFile temporary(target.absolutePath() + QLatin1Char('/') + target.fileName() +
                             QStringLiteral(".XXXXXX.tmp"));
    if (!temporary.open())
        throw SheetError(QStringLiteral("无法保存Excel文件“%1”：不能在文件夹“%2”中创建文件。")
                             .arg(fileName, QDir::toNativeSeparators(target.absolutePath())));
    // Closing releases the handle but keeps the object. The object still owns the name and removes
    // that file when it goes out of scope, including after a failure.
    temporary.close(); // the library writes it by name

    Workbook book(QFile::encodeName(temporary.fileName()));
    // A null result from workbook_new_opt is reported as a lack of memory.
    if (!book.get())
        throw SheetError(QStringLiteral("导出到Excel文件“%1”时出错：%2。")
                             .arg(fileName, reason(LXW_ERROR_MEMORY_MALLOC_FAILED)));
    SheetWriter writer(book.get(), fileName);
    // All rows are written first, so the widths are only known afterwards: fitColumns must run
    // after fill and before close.
    fill(writer);
    writer.fitColumns();
    // close() writes the file. An error there throws before the rename and leaves the target
    // untouched.
    writer.check(book.close());

    std::error_code error;
    // std::filesystem::rename replaces an existing target. The error_code overload turns a failure
    // into the message below instead of a filesystem_error.
    std::filesystem::rename(fsPath(temporary.fileName()), fsPath(target.absoluteFilePath()), error);
    if (error)
        throw SheetError(
            QStringLiteral("无法保存Excel文件“%1”：不能替换该文件，它可能正被其他程序打开。")
                .arg(fileName));
}

} // namespace

void SheetExport::writeTable(const QStringList &headings, const QList<QVariantList> &rows,
                             const QString &path)
{
    // Checked before any file is created.
    checkSize(QFileInfo(path).fileName(), rows.size(), int(headings.size()));
    writeWorkbook(path, [&](SheetWriter &writer) {
        for (int c = 0; c < headings.size(); ++c)
            writer.header(lxw_col_t(c), headings[c]);
        lxw_row_t sheetRow = 1;
        for (const QVariantList &row : rows) {
            // Values past the last heading are dropped, and missing values leave their cells
            // empty.
            for (int c = 0; c < row.size() && c < headings.size(); ++c)
                writer.cell(sheetRow, lxw_col_t(c), row[c]);
            ++sheetRow;
        }
    });
}

void SheetExport::write(Query &rows, const QList<int> *order, int first, int last,
                        const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    // first = 3 with last = 2 gives 0 columns and passes; last = 1 gives -1 and is refused.
    const int columnCount = last - first + 1;
    if (first < 0 || last >= rows.columnCount() || columnCount < 0)
        throw SheetError(QStringLiteral("导出到Excel文件“%1”时出错：列的范围 %2 到 %3 无效。")
                             .arg(fileName)
                             .arg(first)
                             .arg(last));
    // Every listed index is checked against the result set before the file is created; the message
    // counts the row from 1.
    const int rowCount = order ? int(order->size()) : rows.rowCount();
    if (order) {
        for (int row : *order) {
            if (row < 0 || row >= rows.rowCount())
                throw SheetError(QStringLiteral("导出到Excel文件“%1”时出错：第 %2 行不存在。")
                                     .arg(fileName)
                                     .arg(row + 1));
        }
    }
    checkSize(fileName, rowCount, columnCount);

    // Moving to the first row posts a pending edit; let that fail before any file is made.
    rows.first();

    writeWorkbook(path, [&](SheetWriter &writer) {
        for (int c = 0; c < columnCount; ++c)
            writer.header(lxw_col_t(c), rows.columnName(first + c));
        lxw_row_t sheetRow = 1;
        // sheetRow advances once per written row, whichever result row the values came from.
        const auto writeRow = [&](int row) {
            for (int c = 0; c < columnCount; ++c)
                writer.cell(sheetRow, lxw_col_t(c), rows.value(row, first + c));
            ++sheetRow;
        };
        if (order) {
            for (int row : *order)
                writeRow(row);
            // Writing by index leaves the cursor wherever it was, so last() then next() moves it
            // to the end, where the plain walk also leaves it.
            rows.last();
            rows.next();
        } else {
            // Walks from the row set by first() above; recNo() gives the current row's index for
            // value().
            while (!rows.eof()) {
                writeRow(rows.recNo());
                rows.next();
            }
        }
    });
}
