#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

class Money;

// Shared rules for how spreadsheet values become text, used by the export and the readers.
namespace CellText {

// Sheet size limits of the xlsx format (and of our readers).
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

// A number cell's text: integers without a point ("1"), others with up to 15 significant
// digits and no trailing zeros ("12.5", "0.3" for 0.1 + 0.2, as a sheet shows it).
QString numberText(double value);

// The double a sheet stores for an amount: exactly what its canonical decimal text
// (Money::toString) reads as, so 0.1 is the double nearest 0.1.
double moneyNumber(const Money &money);

// What a number format shows of a day number: its date, its time of day, both or neither.
struct DateParts
{
    bool date = false;
    bool time = false;
    bool any() const { return date || time; }
};

// The built-in formats (ids 14-22, 45-47 and the East Asian date formats 27-36, 50-58).
DateParts builtinFormat(int id);
// A format code: y, d, m, h, s outside quotes, escapes and [colour]/[$-locale] brackets.
DateParts classifyFormat(QStringView code);

// The text of a day number shown in a date or time format: "yyyy-mm-dd" for a whole day,
// "yyyy-mm-dd hh:mm:ss" when it has a time of day or the format shows one, "hh:mm:ss" for a
// bare time. nullopt for numbers no date can be made of (negative, past 9999-12-31).
std::optional<QString> serialText(double serial, bool date1904, DateParts parts);

// Columns a text takes in a sheet's default font: CJK and full-width characters count two.
int displayWidth(QStringView text);

// "C5" for row 5, column 3 (both from 1).
QString cellName(int row, int column);
// Reads "C5" (letters in either case); false when it is no cell of a sheet.
bool parseCellName(QStringView name, int *row, int *column);
bool parseCellName(QByteArrayView name, int *row, int *column); // ASCII, as a sheet part has it

} // namespace CellText
