#pragma once

#include <QString>

#include <stdexcept>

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

private:
    QString m_path;
};
