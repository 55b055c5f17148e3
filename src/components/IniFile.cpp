#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>
#include <utility>

namespace {

const QByteArray utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray utf16LeBom = QByteArrayLiteral("\xFF\xFE");
const QByteArray utf16BeBom = QByteArrayLiteral("\xFE\xFF");

// How long a write waits for another copy's write to end before it gives up.
const int lockWaitMs = 10000;

// Only used for a file that has no line end yet; otherwise the file's own style is kept.
#ifdef Q_OS_WIN
const QByteArray nativeEol = QByteArrayLiteral("\r\n");
#else
const QByteArray nativeEol = QByteArrayLiteral("\n");
#endif

// One physical line. Lines are kept as raw bytes so that everything a write does not touch
// goes back to disk exactly as it was read.
struct RawLine
{
    QByteArray body;
    QByteArray eol; // "\n", "\r\n" or empty for a last line without a line end
};

enum class Encoding
{
    Utf8,
    Gb18030,
    Utf16Le,
    Utf16Be
};

// Lines of a UTF-8 or GB18030 file are its own bytes; those of a UTF-16 file are held as UTF-8
// and turned back into UTF-16 on write.
struct Content
{
    Encoding encoding = Encoding::Utf8;
    QByteArray bom;
    QList<RawLine> lines;
};

// GB18030 comes from ICU where Qt has it; elsewhere the system's code page, which on a Chinese
// Windows is GBK, the encoding such files are saved in.
QStringDecoder gbDecoder()
{
    QStringDecoder decoder("GB18030");
    return decoder.isValid() ? std::move(decoder) : QStringDecoder(QStringConverter::System);
}

QStringEncoder gbEncoder()
{
    QStringEncoder encoder("GB18030");
    return encoder.isValid() ? std::move(encoder) : QStringEncoder(QStringConverter::System);
}

bool isValidUtf8(const QByteArray &data)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(data);
    Q_UNUSED(text);
    return !decoder.hasError();
}

QString decodeBody(Encoding encoding, const QByteArray &body)
{
    if (encoding == Encoding::Gb18030) {
        QStringDecoder decoder = gbDecoder();
        return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

QByteArray encodeBody(Encoding encoding, const QString &text)
{
    if (encoding == Encoding::Gb18030) {
        QStringEncoder encoder = gbEncoder();
        return encoder.encode(text);
    }
    return text.toUtf8();
}

enum class LineKind
{
    Other,
    Section,
    Key
};

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    QString name;
    QString value;
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool isBlankLine(const QByteArray &body)
{
    for (char c : body) {
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Content splitContent(QByteArray data)
{
    Content content;
    if (data.startsWith(utf8Bom)) {
        content.bom = utf8Bom;
        data.remove(0, utf8Bom.size());
    } else if (data.startsWith(utf16LeBom) || data.startsWith(utf16BeBom)) {
        const bool little = data.startsWith(utf16LeBom);
        content.encoding = little ? Encoding::Utf16Le : Encoding::Utf16Be;
        content.bom = little ? utf16LeBom : utf16BeBom;
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = decoder.decode(QByteArrayView(data).sliced(2));
        data = text.toUtf8();
    } else if (!isValidUtf8(data)) {
        content.encoding = Encoding::Gb18030;
    }
    // Neither LF nor CR occurs inside a multi-byte character of UTF-8 or GB18030.
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype end = pos;
        while (end < data.size() && data.at(end) != '\n' && data.at(end) != '\r')
            ++end;
        qsizetype next = end;
        if (next < data.size() && data.at(next) == '\r')
            ++next;
        if (next < data.size() && data.at(next) == '\n')
            ++next;
        content.lines.append({data.mid(pos, end - pos), data.mid(end, next - end)});
        pos = next;
    }
    return content;
}

QByteArray joinContent(const Content &content)
{
    QByteArray out;
    for (const RawLine &line : content.lines) {
        out += line.body;
        out += line.eol;
    }
    if (content.encoding == Encoding::Utf16Le || content.encoding == Encoding::Utf16Be) {
        QStringEncoder encoder(content.encoding == Encoding::Utf16Le ? QStringConverter::Utf16LE
                                                                     : QStringConverter::Utf16BE);
        out = encoder.encode(QString::fromUtf8(out));
    }
    return content.bom + out;
}

ParsedLine parseLine(Encoding encoding, const QByteArray &body)
{
    ParsedLine parsed;
    const QString text = decodeBody(encoding, body);
    const QStringView line = trimBlanks(text);
    if (line.isEmpty() || line.front() == u';' || line.front() == u'#')
        return parsed;

    if (line.front() == u'[') {
        const qsizetype close = line.indexOf(u']');
        if (close < 0)
            return parsed;
        parsed.kind = LineKind::Section;
        parsed.name = trimBlanks(line.sliced(1, close - 1)).toString();
        return parsed;
    }

    // The value is everything after the first '=': connection strings carry more of them.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return parsed;
    const QStringView key = trimBlanks(line.first(eq));
    if (key.isEmpty())
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = key.toString();
    parsed.value = trimBlanks(line.sliced(eq + 1)).toString();
    return parsed;
}

std::optional<QString> lookup(const QString &path, const QString &section, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const Content content = splitContent(file.readAll());

    const QString wantedSection = trimBlanks(section).toString();
    const QString wantedKey = trimBlanks(key).toString();
    bool inSection = false;
    for (const RawLine &raw : content.lines) {
        const ParsedLine line = parseLine(content.encoding, raw.body);
        if (line.kind == LineKind::Section)
            inSection = sameName(line.name, wantedSection);
        else if (line.kind == LineKind::Key && inSection && sameName(line.name, wantedKey))
            return line.value;
    }
    return std::nullopt;
}

bool isNonZeroInteger(QStringView text)
{
    text = trimBlanks(text);
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        text = text.sliced(1);
    if (text.isEmpty())
        return false;
    // Digit by digit rather than toLongLong, so a long run of digits still counts as non-zero.
    bool nonZero = false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        if (c != u'0')
            nonZero = true;
    }
    return nonZero;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

void setValue(Content &content, const QByteArray &eol, const QString &wantedSection,
              const QString &wantedKey, const QString &value)
{
    const QByteArray valueBytes = encodeBody(content.encoding, value);
    bool inSection = false;
    bool inFirstSection = false;
    qsizetype firstSectionEnd = -1; // last non-blank line of the first matching section
    for (qsizetype i = 0; i < content.lines.size(); ++i) {
        RawLine &raw = content.lines[i];
        const ParsedLine line = parseLine(content.encoding, raw.body);
        if (line.kind == LineKind::Section) {
            inSection = sameName(line.name, wantedSection);
            inFirstSection = inSection && firstSectionEnd < 0;
            if (inFirstSection)
                firstSectionEnd = i;
            continue;
        }
        if (inSection && line.kind == LineKind::Key && sameName(line.name, wantedKey)) {
            // Keep the key and the blanks around '=' as the user wrote them.
            qsizetype valueStart = raw.body.indexOf('=') + 1;
            while (valueStart < raw.body.size() &&
                   (raw.body.at(valueStart) == ' ' || raw.body.at(valueStart) == '\t'))
                ++valueStart;
            raw.body = raw.body.left(valueStart) + valueBytes;
            return;
        }
        if (inFirstSection && !isBlankLine(raw.body))
            firstSectionEnd = i;
    }

    const QByteArray newKeyLine = encodeBody(content.encoding, wantedKey) + '=' + valueBytes;
    if (firstSectionEnd >= 0) {
        RawLine &last = content.lines[firstSectionEnd];
        if (last.eol.isEmpty())
            last.eol = eol;
        content.lines.insert(firstSectionEnd + 1, {newKeyLine, eol});
        return;
    }
    if (!content.lines.isEmpty()) {
        RawLine &last = content.lines.last();
        if (last.eol.isEmpty())
            last.eol = eol;
        if (!isBlankLine(last.body))
            content.lines.append({QByteArray(), eol});
    }
    content.lines.append({'[' + encodeBody(content.encoding, wantedSection) + ']', eol});
    content.lines.append({newKeyLine, eol});
}

IniError writeError(const QString &path, const QString &reason)
{
    return IniError(
        QStringLiteral("无法写入配置文件 %1: %2").arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

IniError::IniError(const QString &message) : std::runtime_error(message.toStdString()) {}

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::besideExecutable()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/de.ini");
}

QString IniFile::path() const
{
    return m_path;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    return lookup(m_path, section, key).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    const std::optional<QString> value = lookup(m_path, section, key);
    return value ? isNonZeroInteger(*value) : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    writeStrings(section, {{key, value}});
}

void IniFile::writeStrings(const QString &section, const QList<std::pair<QString, QString>> &values)
{
    const QString wantedSection = trimBlanks(section).toString();
    // Anything that would not read back as the same section, key and value is refused.
    if (wantedSection.isEmpty() || hasLineBreak(wantedSection) || wantedSection.contains(u']'))
        throw writeError(m_path, QStringLiteral("节名“%1”无效").arg(section));
    for (const auto &[key, value] : values) {
        const QString wantedKey = trimBlanks(key).toString();
        if (hasLineBreak(value))
            throw writeError(m_path, QStringLiteral("值不能包含换行符"));
        if (wantedKey.isEmpty() || hasLineBreak(wantedKey) || wantedKey.contains(u'=') ||
            wantedKey.front() == u'[' || wantedKey.front() == u';' || wantedKey.front() == u'#')
            throw writeError(m_path, QStringLiteral("键名“%1”无效").arg(key));
    }

    // Another copy of the program may be between its read and its write: wait for it, so
    // that neither write is built on a file the other is about to replace.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockWaitMs)) {
        if (lock.error() == QLockFile::LockFailedError) {
            throw IniError(QStringLiteral("配置文件 %1 正被另一个程序写入, 请稍后再试。")
                               .arg(QDir::toNativeSeparators(m_path)));
        }
        throw writeError(m_path, QStringLiteral("无法建立锁文件"));
    }

    QByteArray original;
    QFile in(m_path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly)) {
            throw IniError(QStringLiteral("无法读取配置文件 %1: %2")
                               .arg(QDir::toNativeSeparators(m_path), in.errorString()));
        }
        original = in.readAll();
        in.close();
    }

    Content content = splitContent(original);
    QByteArray eol = nativeEol;
    for (const RawLine &line : std::as_const(content.lines)) {
        if (!line.eol.isEmpty()) {
            eol = line.eol;
            break;
        }
    }
    for (const auto &[key, value] : values)
        setValue(content, eol, wantedSection, trimBlanks(key).toString(), value);

    const QByteArray out = joinContent(content);

    // QSaveFile writes a temporary beside the file and renames it over the old one on commit,
    // so a failure or crash leaves the previous file as it was.
    QSaveFile save(m_path);
    if (!save.open(QIODevice::WriteOnly))
        throw writeError(m_path, save.errorString());
    if (save.write(out) != out.size()) {
        const QString reason = save.errorString();
        save.cancelWriting();
        throw writeError(m_path, reason);
    }
    if (!save.commit())
        throw writeError(m_path, save.errorString());
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
