/*
 * Parses XML that arrives in pieces from a callback and returns one token per call to next. fill
 * appends pieces to m_buf and drops the bytes before m_pos. On the first piece, prepareInput
 * strips a UTF-8 BOM, or converts UTF-16 and any other declared encoding through m_encoder, so
 * later code and decode read the buffer as UTF-8. Names, text and attribute values are views into
 * m_buf or scratch buffers and hold only until the next call to next. Along the way it checks what
 * it meets: end tags must match, there is one root, no text outside it, no DOCTYPE, and only known
 * references; any failure throws through fail.
 */
#include "XmlScanner.h"

#include "SheetFormatError.h"

namespace {

bool isSpace(char c)
{
    // The four whitespace characters XML allows.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

// Bytes a name cannot hold; a first byte also not a digit, '-' or '.'.
bool badName(QByteArrayView name)
{
    if (name.isEmpty())
        return true;
    const char first = name.front();
    if ((first >= '0' && first <= '9') || first == '-' || first == '.')
        return true;
    // A colon is allowed, since localName splits prefixes off later.
    for (char c : name) {
        if (isSpace(c) || c == '"' || c == '\'' || c == '<' || c == '>' || c == '=' || c == '&' ||
            c == '/')
            return true;
    }
    return false;
}

// The caller has already rejected surrogates and values past U+10FFFF. For example, U+00E9 becomes
// the two bytes C3 A9.
void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

// partName is used only in error messages. more returns the next piece and an empty array at the
// end of input.
XmlScanner::XmlScanner(const QString &partName, std::function<QByteArray()> more)
    : m_part(partName), m_more(std::move(more))
{
}

void XmlScanner::fail(const QString &why) const
{
    throw SheetFormatError{SheetFormatError::Corrupt,
                           QStringLiteral("%1 不是有效的XML（%2）").arg(m_part, why)};
}

// Returns true once new bytes are in m_buf and false at the end of input. Dropping consumed bytes
// resets m_pos to 0, so positions held across a call must be rebuilt from m_pos, as find and
// findSequence do.
bool XmlScanner::fill()
{
    while (!m_inputDone) {
        QByteArray piece = m_more();
        if (piece.isEmpty()) {
            m_inputDone = true;
            // A multi-byte sequence left incomplete at the end of input counts as a decoding
            // error.
            if (m_decoder && m_decoder->hasError())
                fail(QStringLiteral("编码有误"));
            return false;
        }
        if (m_pos > 0) {
            m_buf.remove(0, m_pos);
            m_pos = 0;
        }
        if (!m_prepared) {
            // The first piece goes in raw, because the BOM and the declaration decide how it and
            // every later piece are read.
            m_buf += piece;
            prepareInput();
            return true;
        }
        if (m_decoder) {
            const QString text = (*m_decoder)(piece);
            if (m_decoder->hasError())
                fail(QStringLiteral("编码有误"));
            // The decoder can hold back a partial sequence and yield nothing, so another piece is
            // fetched instead of reporting bytes that were not added.
            if (text.isEmpty())
                continue;
            m_buf += m_encoder(text);
        } else {
            m_buf += piece;
        }
        return true;
    }
    return false;
}

void XmlScanner::prepareInput()
{
    m_prepared = true;
    QByteArrayView start(m_buf);
    // Decodes the first piece from skip onward, which drops the BOM, and replaces the buffer with
    // the re-encoded text.
    const auto convert = [this](QStringDecoder::Encoding encoding, qsizetype skip) {
        m_decoder.emplace(encoding);
        const QByteArray raw = m_buf.mid(skip);
        m_buf = m_encoder((*m_decoder)(raw));
    };
    if (start.startsWith("\xEF\xBB\xBF")) {
        // A UTF-8 BOM is only removed, since the bytes are already UTF-8.
        m_buf.remove(0, 3);
    } else if (start.startsWith("\xFF\xFE")) {
        convert(QStringDecoder::Utf16LE, 2);
        return;
    } else if (start.startsWith("\xFE\xFF")) {
        convert(QStringDecoder::Utf16BE, 2);
        return;
    }
    // <?xml version="1.0" encoding="..."?>: anything but UTF-8 is converted.
    if (!QByteArrayView(m_buf).startsWith("<?xml"))
        return;
    const qsizetype end = m_buf.indexOf("?>");
    // The whole declaration must be in the first piece; if "?>" is not there yet, the input is
    // read as UTF-8.
    if (end < 0)
        return;
    const QByteArrayView declaration = QByteArrayView(m_buf).first(end);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return;
    // Skips the 8 bytes of "encoding", then any spaces and '='. For encoding = 'UTF-16', name ends
    // up as "utf-16".
    qsizetype i = at + 8;
    while (i < declaration.size() && (isSpace(declaration[i]) || declaration[i] == '='))
        ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return;
    const qsizetype close = declaration.indexOf(declaration[i], i + 1);
    if (close < 0)
        return;
    const QByteArray name = declaration.sliced(i + 1, close - i - 1).toByteArray().toLower();
    if (name == "utf-8" || name == "utf8")
        return;
    QStringDecoder decoder(name.constData());
    // A name Qt's decoders do not know stops the read as Unsupported rather than Corrupt.
    if (!decoder.isValid())
        throw SheetFormatError{
            SheetFormatError::Unsupported,
            QStringLiteral("%1 的编码 %2").arg(m_part, QString::fromLatin1(name))};
    m_decoder.emplace(std::move(decoder));
    const QByteArray raw = m_buf;
    m_buf = m_encoder((*m_decoder)(raw));
}

// Returns an index into the current m_buf, or -1 at the end of input. After a fill, the search
// picks up past the bytes already searched rather than starting over.
qsizetype XmlScanner::find(char c, qsizetype from)
{
    for (;;) {
        const qsizetype at = m_buf.indexOf(c, from);
        if (at >= 0)
            return at;
        const qsizetype searched = m_buf.size() - m_pos;
        if (!fill())
            return -1;
        from = m_pos + searched;
    }
}

qsizetype XmlScanner::findSequence(QByteArrayView what, qsizetype from)
{
    for (;;) {
        const qsizetype at = m_buf.indexOf(what, from);
        if (at >= 0)
            return at;
        // Backs off by what.size() - 1 so a sequence split across pieces is still found: a buffer
        // ending in '?' keeps that '?' in the next search for "?>".
        const qsizetype searched = qMax<qsizetype>(0, m_buf.size() - m_pos - what.size() + 1);
        if (!fill())
            return -1;
        from = m_pos + searched;
    }
}

// Splits at the first colon, so "r:id" gives the prefix "r" and the name "id". With no colon, the
// prefix is empty.
QByteArrayView XmlScanner::localName(QByteArrayView qualified, QByteArrayView *prefix) const
{
    qsizetype colon = 0;
    while (colon < qualified.size() && qualified[colon] != ':')
        ++colon;
    if (colon == qualified.size()) {
        if (prefix)
            *prefix = QByteArrayView();
        return qualified;
    }
    if (prefix)
        *prefix = qualified.first(colon);
    return qualified.sliced(colon + 1);
}

XmlScanner::Token XmlScanner::next()
{
    // Clears the previous token's attributes and resolved values, which is why views from the last
    // token stop being valid.
    m_attributes.clear();
    m_resolved.clear();
    m_text = QByteArrayView();
    // The second half of <a/>: StartElement came first, and this EndElement reports the same
    // m_name.
    if (m_pendingEnd) {
        // An empty element: its name is still where the start left it.
        m_pendingEnd = false;
        return EndElement;
    }
    for (;;) {
        if (m_pos >= m_buf.size() && !fill()) {
            // Running out of input is an error while an element is still open or before any root.
            if (!m_openStarts.empty() || !m_rootSeen)
                fail(QStringLiteral("内容不完整"));
            m_ended = true;
            return EndDocument;
        }
        if (m_buf.at(m_pos) != '<') {
            qsizetype end = find('<', m_pos);
            if (end < 0)
                end = m_buf.size();
            const QByteArrayView raw = QByteArrayView(m_buf).sliced(m_pos, end - m_pos);
            // Whitespace outside the root is skipped silently, and any other text there fails.
            if (m_openStarts.empty()) {
                for (char c : raw) {
                    if (!isSpace(c))
                        fail(QStringLiteral("根元素之外有文字"));
                }
                m_pos = end;
                continue;
            }
            // References and CR line ends are resolved into m_textScratch only when the run holds
            // any.
            m_text = resolve(raw, m_textScratch, false);
            m_pos = end;
            return Characters;
        }
        if (m_pos + 1 >= m_buf.size() && !fill())
            fail(QStringLiteral("内容不完整"));
        const char kind = m_buf.at(m_pos + 1);
        // Processing instructions, including the XML declaration, are skipped.
        if (kind == '?') {
            const qsizetype end = findSequence("?>", m_pos + 2);
            if (end < 0)
                fail(QStringLiteral("处理指令不完整"));
            m_pos = end + 2;
            continue;
        }
        if (kind == '!') {
            // Fills until nine bytes, the length of "<![CDATA[", are there or input ends, so the
            // prefix tests below see enough.
            while (m_buf.size() - m_pos < 9 && fill()) {
            }
            const QByteArrayView head = QByteArrayView(m_buf).sliced(m_pos);
            if (head.startsWith("<!--")) {
                const qsizetype end = findSequence("-->", m_pos + 4);
                if (end < 0)
                    fail(QStringLiteral("注释不完整"));
                m_pos = end + 3;
                continue;
            }
            if (head.startsWith("<![CDATA[")) {
                if (m_openStarts.empty())
                    fail(QStringLiteral("根元素之外有文字"));
                const qsizetype end = findSequence("]]>", m_pos + 9);
                if (end < 0)
                    fail(QStringLiteral("CDATA不完整"));
                const QByteArrayView raw = QByteArrayView(m_buf).sliced(m_pos + 9, end - m_pos - 9);
                // No references inside; only line ends are normalised.
                if (raw.contains('\r')) {
                    m_textScratch = raw.toByteArray();
                    m_textScratch.replace("\r\n", "\n").replace('\r', '\n');
                    m_text = m_textScratch;
                } else {
                    m_text = raw;
                }
                m_pos = end + 3;
                return Characters;
            }
            // Any other "<!" construct, a DOCTYPE for one, is rejected.
            fail(QStringLiteral("不支持文档类型声明"));
        }
        return startOrEnd();
    }
}

XmlScanner::Token XmlScanner::startOrEnd()
{
    // The tag ends at the first > outside quoted attribute values; a > inside one shows as a
    // value running past the candidate end, and the next > is tried.
    qsizetype end = find('>', m_pos + 1);
    // For <a b="x>y">, the first candidate ends inside "x, so startTag finds the value unclosed
    // and the next '>' is tried.
    for (;;) {
        if (end < 0)
            fail(QStringLiteral("标记不完整"));
        const QByteArrayView tag = QByteArrayView(m_buf).sliced(m_pos + 1, end - m_pos - 1);
        if (tag.startsWith('/'))
            return endTag(tag, end);
        if (startTag(tag)) {
            m_pos = end + 1;
            return StartElement;
        }
        end = find('>', end + 1);
    }
}

XmlScanner::Token XmlScanner::endTag(QByteArrayView tag, qsizetype end)
{
    // Trimmed, so "</a >" is accepted. The name must equal the qualified name of the innermost
    // open element byte for byte.
    const QByteArrayView name = tag.sliced(1).trimmed();
    if (m_openStarts.empty())
        fail(QStringLiteral("多余的结束标记"));
    // m_openNames holds the open names end to end, and m_openStarts holds where each begins.
    const QByteArrayView open = QByteArrayView(m_openNames).sliced(m_openStarts.back());
    if (!sameBytes(name, open))
        fail(QStringLiteral("结束标记与开始标记不符"));
    // Taken from the tag, a view into m_buf, before the name is cut from m_openNames.
    m_name = localName(name);
    m_openNames.truncate(m_openStarts.back());
    m_openStarts.pop_back();
    m_pos = end + 1;
    return EndElement;
}

// Returns false only when a quoted value runs past the candidate end; otherwise it returns true or
// throws.
bool XmlScanner::startTag(QByteArrayView tag)
{
    m_attributes.clear();
    const char *bytes = tag.data();
    const qsizetype size = tag.size();
    qsizetype at = 0;
    while (at < size && !isSpace(bytes[at]) && bytes[at] != '/')
        ++at;
    const QByteArrayView qualified = tag.first(at);
    if (badName(qualified))
        fail(QStringLiteral("元素名有误"));
    bool empty = false;
    for (;;) {
        while (at < size && isSpace(bytes[at]))
            ++at;
        if (at >= size)
            break;
        if (bytes[at] == '/') {
            // A '/' may only be the last byte, as in <a/>.
            if (at != size - 1)
                fail(QStringLiteral("标记有误"));
            empty = true;
            break;
        }
        const qsizetype nameStart = at;
        while (at < size && !isSpace(bytes[at]) && bytes[at] != '=')
            ++at;
        const QByteArrayView attributeName = tag.sliced(nameStart, at - nameStart);
        while (at < size && isSpace(bytes[at]))
            ++at;
        if (badName(attributeName) || at >= size || bytes[at] != '=')
            fail(QStringLiteral("属性有误"));
        ++at;
        while (at < size && isSpace(bytes[at]))
            ++at;
        if (at >= size || (bytes[at] != '"' && bytes[at] != '\''))
            fail(QStringLiteral("属性有误"));
        const char quote = bytes[at];
        qsizetype close = at + 1;
        while (close < size && bytes[close] != quote) {
            // A '<' inside an attribute value is rejected.
            if (bytes[close] == '<')
                fail(QStringLiteral("属性值中有<"));
            ++close;
        }
        if (close >= size)
            return false; // the > was inside this value
        Attribute a;
        a.name = localName(attributeName, &a.prefix);
        a.value = tag.sliced(at + 1, close - at - 1);
        m_attributes.push_back(a);
        at = close + 1;
        // After a closing quote, only whitespace, '/' or the end of the tag may follow.
        if (at < size && !isSpace(bytes[at]) && bytes[at] != '/')
            fail(QStringLiteral("属性之间缺少空白"));
    }
    // A second element at top level after the root closed is rejected.
    if (m_openStarts.empty() && m_rootSeen)
        fail(QStringLiteral("根元素之后还有元素"));
    m_rootSeen = true;
    m_name = localName(qualified);
    m_pendingEnd = empty;
    // An empty element ends at once: only the others need their names kept for the end tag.
    if (!empty) {
        // Records the offset where this name will start, then appends it for endTag to compare.
        m_openStarts.push_back(m_openNames.size());
        m_openNames += qualified;
    }
    return true;
}

// Only unprefixed attributes are searched; the first match is returned, with its references
// resolved.
QByteArrayView XmlScanner::attribute(QByteArrayView name) const
{
    for (const Attribute &a : m_attributes) {
        if (a.prefix.isEmpty() && sameBytes(a.name, name))
            return value(a);
    }
    return {};
}

// Matches any prefix except namespace declarations, so r:id is found whatever prefix the file
// binds to it.
QByteArrayView XmlScanner::prefixedAttribute(QByteArrayView name) const
{
    for (const Attribute &a : m_attributes) {
        if (!a.prefix.isEmpty() && sameBytes(a.name, name) && a.prefix != "xmlns")
            return value(a);
    }
    return {};
}

QByteArrayView XmlScanner::value(const Attribute &a) const
{
    QByteArray scratch;
    const QByteArrayView resolved = resolve(a.value, scratch, true);
    // When nothing needed resolving, the view into the tag is returned as it is. Otherwise the
    // scratch is kept in m_resolved so the view lives until the next call to next.
    if (resolved.data() == a.value.data())
        return resolved;
    m_resolved.push_back(std::move(scratch));
    return m_resolved.back();
}

// In attributes, tab, LF, CR and CRLF each become one space; in text, CRLF and a lone CR become
// LF. After that, the five predefined entities and numeric references are replaced, so "&#x41;"
// and "&#65;" both give 'A'.
QByteArrayView XmlScanner::resolve(QByteArrayView raw, QByteArray &scratch, bool attribute) const
{
    bool plain = true;
    for (char c : raw) {
        if (c == '&' || c == '\r' || (attribute && (c == '\t' || c == '\n'))) {
            plain = false;
            break;
        }
    }
    if (plain)
        return raw;
    scratch.resize(0);
    scratch.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
            scratch += attribute ? ' ' : '\n';
            continue;
        }
        if (attribute && (c == '\t' || c == '\n')) {
            scratch += ' ';
            continue;
        }
        if (c != '&') {
            scratch += c;
            continue;
        }
        const qsizetype semicolon = raw.indexOf(';', i + 1);
        // The ';' must be at most 12 bytes after the '&', and without one the reference fails.
        if (semicolon < 0 || semicolon - i > 12)
            fail(QStringLiteral("引用有误"));
        const QByteArrayView entity = raw.sliced(i + 1, semicolon - i - 1);
        i = semicolon;
        if (entity == "amp")
            scratch += '&';
        else if (entity == "lt")
            scratch += '<';
        else if (entity == "gt")
            scratch += '>';
        else if (entity == "quot")
            scratch += '"';
        else if (entity == "apos")
            scratch += '\'';
        else if (entity.startsWith('#') && entity.size() > 1) {
            const bool hex = entity[1] == 'x';
            const QByteArrayView digits = entity.sliced(hex ? 2 : 1);
            // A sign is rejected up front so that only bare digits reach toUInt.
            bool ok = !digits.isEmpty() && digits.front() != '-' && digits.front() != '+';
            const uint code = ok ? digits.toUInt(&ok, hex ? 16 : 10) : 0;
            // Characters XML can hold: no NUL or other control, no surrogate, nothing past
            // U+10FFFF.
            if (!ok || (code < 0x20 && code != 0x9 && code != 0xA && code != 0xD) ||
                (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF ||
                code > 0x10FFFF)
                fail(QStringLiteral("字符引用有误"));
            appendUtf8(scratch, char32_t(code));
        } else {
            fail(QStringLiteral("未知的实体 %1").arg(QString::fromLatin1(entity)));
        }
    }
    return scratch;
}

QString XmlScanner::decode(QByteArrayView utf8) const
{
    // Pure ASCII reads the same as Latin-1, which is cheaper to build; anything else goes through
    // a strict UTF-8 decode that fails on invalid bytes.
    if (isAscii(utf8))
        return QString::fromLatin1(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(utf8);
    if (decoder.hasError())
        fail(QStringLiteral("文字不是有效的UTF-8"));
    return text;
}
