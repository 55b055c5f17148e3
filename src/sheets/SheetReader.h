#pragma once

#include "SheetData.h"

#include <QString>

// Reads a workbook into cell texts. The format is told by the file's content, not its name:
// a zip archive is read as .xlsx (by our own zip and XML reading), an OLE2 compound file as
// .xls (through FreeXL). The sheet read is the one the workbook opens on (its active tab), which
// is the first sheet unless the workbook was saved showing another.
//
// Anything that cannot be read (missing file, not a workbook, truncated or damaged file, bad
// XML, a password, contents that would unpack beyond a few hundred megabytes) throws SheetError
// with a Chinese message naming the file.
class SheetReader
{
public:
    static SheetData read(const QString &path);
};
