#pragma once

#include "BiffRecords.h"

#include <QByteArrayView>

namespace Biff {

// FreeXL believes what a stream says about itself, and a damaged stream can crash it. So the
// structure it relies on is checked first: substreams and their offsets, record sizes, font
// names, the shared strings, and every cell record against the sheet's dimensions, the styles
// and the strings. Throws SheetFormatError. Not part of the library's interface.
void checkStructure(QByteArrayView stream, const Globals &globals);

} // namespace Biff
