#pragma once

#include <QLoggingCategory>
#include <QString>

// The developers' log: failures with the statement that caused them, for whoever looks into a
// report. Operators never see it. Messages go through this category; installFileSink() also
// keeps them in a size-capped, rotated file.
Q_DECLARE_LOGGING_CATEGORY(lcDev)

namespace DevLog {

// Writes one failure: where it happened, the message shown or caught, and the statement if any.
void failure(const char *where, const QString &message, const QString &statement = QString());

// From now on every message of the category also goes to <folder>/quenlor.log. When the file
// passes maxBytes it becomes quenlor.log.1 (older ones shift up to keep files in all).
void installFileSink(const QString &folder, qint64 maxBytes = 1024 * 1024, int keep = 3);
// The file the sink writes, empty when none is installed.
QString filePath();

} // namespace DevLog
