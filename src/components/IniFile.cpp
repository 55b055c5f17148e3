#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>

#include <optional>
#include <utility>

namespace {

const QByteArray utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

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

struct Content
{
    bool hasBom = false;
    QList<RawLine> lines;
};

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
        content.hasBom = true;
        data.remove(0, utf8Bom.size());
    }
    qsizetype pos = 0;
    while (pos < data.size()) {
        const qsizetype newline = data.indexOf('\n', pos);
        const qsizetype next = newline < 0 ? data.size() : newline + 1;
        qsizetype end = newline < 0 ? data.size() : newline;
        if (end > pos && data.at(end - 1) == '\r')
            --end;
        content.lines.append({data.mid(pos, end - pos), data.mid(end, next - end)});
        pos = next;
    }
    return content;
}

ParsedLine parseLine(const QByteArray &body)
{
    ParsedLine parsed;
    const QString text = QString::fromUtf8(body);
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
        const ParsedLine line = parseLine(raw.body);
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
    const QString wantedSection = trimBlanks(section).toString();
    const QString wantedKey = trimBlanks(key).toString();

    // Anything that would not read back as the same section, key and value is refused.
    if (hasLineBreak(value))
        throw writeError(m_path, QStringLiteral("值不能包含换行符"));
    if (wantedSection.isEmpty() || hasLineBreak(wantedSection) || wantedSection.contains(u']'))
        throw writeError(m_path, QStringLiteral("节名“%1”无效").arg(section));
    if (wantedKey.isEmpty() || hasLineBreak(wantedKey) || wantedKey.contains(u'=') ||
        wantedKey.front() == u'[' || wantedKey.front() == u';' || wantedKey.front() == u'#')
        throw writeError(m_path, QStringLiteral("键名“%1”无效").arg(key));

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
            eol = line.eol == "\r\n" ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
            break;
        }
    }

    const QByteArray valueBytes = value.toUtf8();
    bool replaced = false;
    bool inSection = false;
    bool inFirstSection = false;
    qsizetype firstSectionEnd = -1; // last non-blank line of the first matching section
    for (qsizetype i = 0; i < content.lines.size(); ++i) {
        RawLine &raw = content.lines[i];
        const ParsedLine line = parseLine(raw.body);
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
            replaced = true;
            break;
        }
        if (inFirstSection && !isBlankLine(raw.body))
            firstSectionEnd = i;
    }

    const QByteArray newKeyLine = wantedKey.toUtf8() + '=' + valueBytes;
    if (!replaced && firstSectionEnd >= 0) {
        RawLine &last = content.lines[firstSectionEnd];
        if (last.eol.isEmpty())
            last.eol = eol;
        content.lines.insert(firstSectionEnd + 1, {newKeyLine, eol});
    } else if (!replaced) {
        if (!content.lines.isEmpty()) {
            RawLine &last = content.lines.last();
            if (last.eol.isEmpty())
                last.eol = eol;
            if (!isBlankLine(last.body))
                content.lines.append({QByteArray(), eol});
        }
        content.lines.append({'[' + wantedSection.toUtf8() + ']', eol});
        content.lines.append({newKeyLine, eol});
    }

    QByteArray out;
    if (content.hasBom)
        out += utf8Bom;
    for (const RawLine &line : std::as_const(content.lines)) {
        out += line.body;
        out += line.eol;
    }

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
