/*
 * Opens a workbook file, tells .xlsx from .xls by its leading bytes and hands the bytes to
 * XlsxReader or XlsReader. Their SheetFormatError, and running out of memory, become a SheetError
 * whose Chinese message names the file. The sheet is finished and given the file's name before it
 * is returned.
 */
#include "SheetReader.h"

#include "SheetError.h"
#include "SheetFormatError.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

QString messageFor(const SheetFormatError &e, const QString &file)
{
    // When a detail is present, it is wrapped in full-width parentheses and placed where each
    // message has its %2.
    const QString detail = e.detail.isEmpty() ? QString() : QStringLiteral("（%1）").arg(e.detail);
    switch (e.reason) {
    case SheetFormatError::NotWorkbook:
        return QStringLiteral("文件“%1”不是Excel工作簿（.xlsx或.xls），无法读取%2。")
            .arg(file, detail);
    case SheetFormatError::Password:
        return QStringLiteral("文件“%1”有密码保护，无法读取。请在Excel中取消密码后再试。")
            .arg(file);
    case SheetFormatError::TooLarge:
        return QStringLiteral("文件“%1”的内容太大，无法读取%2。请删去其中不需要的行、列和格式，"
                              "或把数据分到几个文件里再试。")
            .arg(file, detail);
    case SheetFormatError::Unsupported:
        return QStringLiteral("文件“%1”的格式不受支持%2，请在Excel中另存为.xlsx后再试。")
            .arg(file, detail);
    case SheetFormatError::NoTemporaryFile:
        return QStringLiteral("读取文件“%1”时无法使用临时文件，请检查磁盘空间。").arg(file);
    case SheetFormatError::Corrupt:
        break;
    }
    // Corrupt, and any reason not listed above, end up here.
    return QStringLiteral("文件“%1”已损坏或不完整，无法读取%2。").arg(file, detail);
}

} // namespace

SheetData SheetReader::read(const QString &path)
{
    // The later messages name only the file; the checks made before reading give the full path.
    const QString file = QFileInfo(path).fileName();
    QFileInfo info(path);
    if (!info.exists())
        throw SheetError(QStringLiteral("找不到文件“%1”。").arg(path));
    if (info.isDir())
        throw SheetError(QStringLiteral("“%1”是文件夹，不是Excel工作簿。").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("无法打开文件“%1”，请检查是否有读取权限。").arg(path));

    // Mapped where the platform allows it, so a large file is not copied into memory first.
    QByteArray copy;
    QByteArrayView data;
    // An empty file skips both mapping and reading and leaves data null, so it falls through to
    // NotWorkbook below. The mapping lives as long as f, which outlives the parsing.
    if (f.size() > 0) {
        if (uchar *mapped = f.map(0, f.size()))
            data = QByteArrayView(reinterpret_cast<const char *>(mapped), f.size());
    }
    if (data.isNull() && f.size() > 0) {
        copy = f.readAll();
        data = copy;
    }

    static const char Zip[] = "PK\x03\x04";
    static const char EmptyZip[] = "PK\x05\x06";
    static const char Ole2[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    try {
        SheetData sheet;
        if (data.startsWith(QByteArrayView(Zip, 4)) || data.startsWith(QByteArrayView(EmptyZip, 4)))
            sheet = XlsxReader::read(data);
        else if (data.startsWith(QByteArrayView(Ole2, 8)))
            sheet = XlsReader::read(data);
        else
            throw SheetFormatError{SheetFormatError::NotWorkbook, QString()};
        sheet.finish();
        sheet.setFileName(file);
        return sheet;
    } catch (const SheetFormatError &e) {
        throw SheetError(messageFor(e, file));
    } catch (const std::bad_alloc &) {
        throw SheetError(messageFor(SheetFormatError{SheetFormatError::TooLarge, QString()}, file));
    }
}
