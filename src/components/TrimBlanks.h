#pragma once

#include <QString>

// Drops blanks and control characters at either end, as the login reads a name or password;
// other white space (U+3000) is part of a name.
QString trimBlanks(const QString &text);
