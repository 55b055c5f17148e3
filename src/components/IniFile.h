#pragma once

#include <QList>
#include <QString>

#include <stdexcept>
#include <utility>

// Thrown when the configuration file cannot be written; what() is UTF-8 and names the file.
class IniError : public std::runtime_error
{
public:
    explicit IniError(const QString &message);
};

// A profile file in the Windows style. QSettings cannot be used here: it cuts values at ';',
// splits them at ',' and eats '\', and connection strings contain all three.
//
// Nothing is cached: every read parses the file as it is on disk now, and every write
// rewrites it at once (atomically), leaving all lines it does not change byte for byte.
// Files saved on Windows are read as they are: UTF-16 with its BOM (LE or BE), and GB18030 when
// a file without BOM is not valid UTF-8; a write keeps the file's encoding. Lines end in LF,
// CR LF or CR alone. A write holds a lock file beside the file for its read-modify-write, so
// two copies of the program writing at once never lose each other's keys.
class IniFile
{
public:
    explicit IniFile(QString path);

    // de.ini beside the executable, whatever the working directory is.
    static QString besideExecutable();

    QString path() const;

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QStringLiteral("0")) const;
    // True for an integer other than 0; any other present value is false.
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeBool(const QString &section, const QString &key, bool value);
    // Every key of the section in one atomic write: either all are on disk or none is.
    void writeStrings(const QString &section, const QList<std::pair<QString, QString>> &values);

private:
    QString m_path;
};
