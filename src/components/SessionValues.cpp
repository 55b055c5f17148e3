/*
 * Fills the session values from the "part1" section of the ini file. The server connection string
 * replaces the file one only for a server kind.
 */
#include "SessionValues.h"

#include "IniFile.h"

SessionValues SessionValues::fromIni(const IniFile &ini)
{
    const QString section = QStringLiteral("part1");
    SessionValues values;
    values.softName = ini.readString(section, QStringLiteral("softname"));
    values.tel = ini.readString(section, QStringLiteral("tel"));
    values.company = ini.readString(section, QStringLiteral("company"));
    values.memo = ini.readString(section, QStringLiteral("Memo"));
    values.web = ini.readString(section, QStringLiteral("web"));
    values.remindYN = ini.readBool(section, QStringLiteral("RemindYN"));
    values.shouFeiHouPrt = ini.readBool(section, QStringLiteral("ShouFeiHouPrt"));
    values.dbKind = ini.readString(section, QStringLiteral("abc"));
    // connStr starts as the file database string and is overwritten only in the case below.
    values.connStr = ini.readString(section, QStringLiteral("csaccess"));
    // Only a lower-case "s" selects the server; "S" keeps the file database string.
    if (values.dbKind == QLatin1String("s"))
        values.connStr = ini.readString(section, QStringLiteral("cs"));
    return values;
}
