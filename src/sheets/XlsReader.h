#pragma once

#include "SheetData.h"

#include <QByteArrayView>

// Reads the sheet an .xls workbook opens on (its active tab, else the first worksheet).
// FreeXL reads the plain cells; FreeXL skips formula cells and takes booleans and errors for
// integers, so those records are read here from the workbook stream: a formula gives its stored
// result, or CellKind::Unreadable when the file holds none we can trust.
// Throws SheetFormatError. Not part of the library's interface: use SheetReader.
class XlsReader
{
public:
    static SheetData read(QByteArrayView data);
};
