#pragma once

#include "Dialect.h"
#include "Schema.h"

#include <QString>

// Turns a statement composed in a window's dialect into the engine's own SQL. It tokenizes:
// string literals in either delimiter with doubled-delimiter escapes, #date# literals,
// [bracketed] and "quoted" identifiers, comments, and moves "top N" to a LIMIT clause.
// Nothing is replaced by patterns over raw text, so a literal keeps exactly its value.
struct TranslatedStatement
{
    QString sql;
    bool isSelect = false;
    // Set when the statement is a plain select over one table of the schema: its rows can
    // be written back. The engine's row identity is then selected first (rowIdColumns of them).
    QString baseTable;
    int rowIdColumns = 0;
};

namespace SqlTranslator {

// Throws DbError for an unterminated literal, identifier or comment, or a malformed date literal.
TranslatedStatement translate(const QString &statement, const Dialect &dialect, Engine engine,
                              bool withRowId = false);

// The first character no engine stores as written (a NUL, which drivers take for the end of the
// text, or half of a UTF-16 surrogate pair, which is replaced on the way), or -1.
qsizetype invalidCharacter(QStringView text);
// How the operator is told about it: "U+D800" and where it stands.
QString invalidCharacterText(QStringView text, qsizetype at);

// The select list the engine needs to identify a stored row.
QString rowIdSelect(Engine engine);
int rowIdCount(Engine engine);

} // namespace SqlTranslator
