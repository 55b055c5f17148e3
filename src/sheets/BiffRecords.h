#pragma once

#include "SheetFormatError.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The record layer of an .xls workbook stream (BIFF5 and BIFF8): bounds-checked records, their
// strings, and what the workbook's global records say. Not part of the library's interface.
namespace Biff {

constexpr quint16 RecordFormula = 0x0006;
constexpr quint16 RecordEof = 0x000a;
constexpr quint16 RecordDateMode = 0x0022;
constexpr quint16 RecordFilePass = 0x002f;
constexpr quint16 RecordFont = 0x0031;
constexpr quint16 RecordContinue = 0x003c;
constexpr quint16 RecordWindow1 = 0x003d;
constexpr quint16 RecordBoundSheet = 0x0085;
constexpr quint16 RecordMulRk = 0x00bd;
constexpr quint16 RecordMulBlank = 0x00be;
constexpr quint16 RecordRString = 0x00d6;
constexpr quint16 RecordXf = 0x00e0;
constexpr quint16 RecordSst = 0x00fc;
constexpr quint16 RecordLabelSst = 0x00fd;
constexpr quint16 RecordRecalcId = 0x01c1;
constexpr quint16 RecordDimension = 0x0200;
constexpr quint16 RecordBlank = 0x0201;
constexpr quint16 RecordNumber = 0x0203;
constexpr quint16 RecordLabel = 0x0204;
constexpr quint16 RecordBoolErr = 0x0205;
constexpr quint16 RecordString = 0x0207;
constexpr quint16 RecordArray = 0x0221;
constexpr quint16 RecordTable = 0x0236;
constexpr quint16 RecordRk = 0x027e;
constexpr quint16 RecordFormat = 0x041e;
constexpr quint16 RecordSharedFormula = 0x04bc;
constexpr quint16 RecordBof = 0x0809;

constexpr quint16 SubstreamGlobals = 0x0005;
constexpr quint16 SubstreamWorksheet = 0x0010;

[[noreturn]] inline void corrupt(const QString &detail)
{
    throw SheetFormatError{SheetFormatError::Corrupt, detail};
}

struct Record
{
    quint16 type = 0;
    QByteArrayView data;

    quint8 u8(qint64 at) const
    {
        if (at < 0 || at + 1 > data.size())
            corrupt(QStringLiteral("记录太短"));
        return quint8(data[at]);
    }
    quint16 u16(qint64 at) const { return quint16(u8(at) | u8(at + 1) << 8); }
    quint32 u32(qint64 at) const { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; }
};

// The records of a stream, one after another.
class RecordStream
{
public:
    explicit RecordStream(QByteArrayView stream, qint64 position = 0);
    bool atEnd() const { return m_position >= m_stream.size(); }
    qint64 position() const { return m_position; }
    Record next();
    std::optional<Record> peek() const;

private:
    QByteArrayView m_stream;
    qint64 m_position;
};

// Characters of a BIFF8 string from `at`: one byte each, or UTF-16 when `wide`.
QString biff8Chars(QByteArrayView data, qint64 at, qint64 count, bool wide);
// Eight-bit characters of an Excel 95 string (its code page is not applied: names and formats
// are compared, not shown).
QString latin1(QByteArrayView data, qint64 at, qint64 count);
// "#DIV/0!" and the other error values, by their code.
QString errorText(quint8 code);

struct Sheet
{
    QString name;
    quint32 position = 0;
    quint8 type = 0; // 0 worksheet
};

struct Globals
{
    bool biff8 = true;
    bool date1904 = false;
    bool recalculated = false; // saved by a program that recalculates before it saves
    int activeTab = 0;
    QHash<int, QString> formats;
    QList<int> xfFormats;
    QList<Sheet> sheets;
};

// The workbook's global records, up to their EOF.
Globals readGlobals(QByteArrayView stream);

} // namespace Biff
