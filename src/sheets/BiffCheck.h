#pragma once

#include "BiffRecords.h"

#include <QByteArray>
#include <QByteArrayView>

namespace Biff {

// FreeXL believes what a stream says about itself, and a damaged stream can crash it. So the
// structure it relies on is checked first: substreams and their offsets, record sizes, font
// names, the shared strings, and every cell record against the sheet's dimensions, the styles
// and the strings. Throws SheetFormatError. Not part of the library's interface.
void checkStructure(QByteArrayView stream, const Globals &globals);

// Shrinks the declared range (DIMENSION) of every worksheet to the cells with values its records
// hold. FreeXL sets aside room for each cell of the declared range, so a sheet that declares all
// 65536 rows and 256 columns would cost hundreds of megabytes whatever it holds; so would one
// styled blank cell in the far corner. Blank cells (BLANK, MULBLANK) are left outside: FreeXL
// keeps nothing of them. Call after checkStructure.
void fitDimensions(QByteArray &stream, bool biff8);

} // namespace Biff
