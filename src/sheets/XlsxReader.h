#pragma once

#include "SheetData.h"

#include <QByteArrayView>

// Reads the sheet an xlsx workbook opens on (its active tab, else the first worksheet) from the
// file's bytes. Throws SheetFormatError. Not part of the library's interface: use SheetReader.
class XlsxReader
{
public:
    static SheetData read(QByteArrayView data);
};
