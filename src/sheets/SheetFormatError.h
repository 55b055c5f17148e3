#pragma once

#include <QString>

// Thrown by the file parsers, which do not know the file's name; SheetReader turns it into a
// SheetError that names the file. Not part of the library's interface.
struct SheetFormatError
{
    enum Reason
    {
        Corrupt,
        NotWorkbook,
        Password,
        TooLarge,
        Unsupported,
        NoTemporaryFile
    };
    Reason reason;
    QString detail; // short Chinese note on what was wrong, may be empty
};
