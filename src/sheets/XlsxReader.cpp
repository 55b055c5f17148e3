/*
 * Reads one worksheet of an xlsx package into a SheetData. readWorkbook follows the package
 * relationships to the workbook part. It picks the sheet to read and finds the shared-strings and
 * styles parts. readSharedStrings and readStyles then load those parts whole, because cells refer
 * to them by index. Last, SheetParser streams the chosen sheet and stores each cell when its
 * element closes. Every part is pulled through ZipArchive into an XmlScanner, and bad content ends
 * the read with a SheetFormatError.
 */
#include "XlsxReader.h"

#include "CellText.h"
#include "SheetFormatError.h"
#include "XmlScanner.h"
#include "ZipArchive.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace {

// Throws a Corrupt SheetFormatError that carries detail and never returns, so a caller can use it
// as a guard with no return after it.
[[noreturn]] void corrupt(const QString &detail)
{
    throw SheetFormatError{SheetFormatError::Corrupt, detail};
}

// A part of the package read as it is inflated, so a large sheet never sits in memory whole.
class XmlPart
{
public:
    // The scanner's callback pulls the next inflated piece from m_source and holds this, so an
    // XmlPart has to stay where it was built; m_source is declared first so it already exists when
    // the scanner is made.
    XmlPart(ZipArchive &zip, const QString &name)
        : m_source(zip.open(name)), m_xml(name, [this] { return m_source->read(); })
    {
    }

    // On EndDocument the rest of the source is also drained through finish, which sets m_ended so
    // the read loops in this file stop.
    XmlScanner::Token next()
    {
        const auto token = m_xml.next();
        if (token == XmlScanner::EndDocument)
            finish();
        return token;
    }
    bool atEnd() const { return m_ended; }
    bool isEmptyElement() const { return m_xml.isEmptyElement(); }
    // Inflates what is left unread, so the part's size and checksum are still verified.
    void finish()
    {
        // Set even when finish is called before the document ends, so a caller that stops early
        // also sees atEnd.
        m_ended = true;
        while (!m_source->atEnd())
            m_source->read();
    }
    QByteArrayView name() const { return m_xml.name(); }
    QByteArrayView text() const { return m_xml.text(); }
    QByteArrayView attribute(QByteArrayView name) const { return m_xml.attribute(name); }
    // An attribute with a prefix (r:id is written with more than one namespace).
    QByteArrayView prefixedAttribute(QByteArrayView name) const
    {
        return m_xml.prefixedAttribute(name);
    }
    QString string(QByteArrayView utf8) const { return m_xml.decode(utf8); }
    QString attributeString(QByteArrayView name) const { return string(attribute(name)); }

private:
    // Declared before m_xml so it is constructed first and is valid when the scanner first calls
    // back.
    std::unique_ptr<ZipArchive::Reader> m_source;
    XmlScanner m_xml;
    bool m_ended = false;
};

// Strings in the file escape characters XML cannot hold as _xHHHH_.
QString decodeEscapes(QString text)
{
    // Most strings have no escape, so they are returned untouched without building a copy.
    if (!text.contains(u"_x"))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // i + 6 < size makes sure the closing underscore exists: "a_x0009_b" turns into a, a tab,
        // then b, and i jumps to the trailing underscore, which the loop's ++i passes. If the four
        // characters are not hex, the underscore is copied as it stands.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const ushort code = QStringView(text).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// One entry of a .rels part, keyed by its Id in readRelationships.
struct Relationship
{
    QString target; // part name from the package root
    QString type;
};

// Keeps the trailing slash, so "xl/workbook.xml" gives "xl/", and a name with no slash gives an
// empty string, the package root.
QString partDirectory(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A target starting with '/' is taken from the package root, and any other target is taken from
// the directory of base. ".." drops a segment but never goes above the root, and "." is ignored.
// For example, base "xl/workbook.xml" with target "../docProps/app.xml" gives "docProps/app.xml".
QString resolve(const QString &base, QString target)
{
    QStringList parts;
    if (target.startsWith(u'/'))
        target.remove(0, 1);
    else
        parts = partDirectory(base).split(u'/', Qt::SkipEmptyParts);
    for (const QString &segment : target.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (segment != u".") {
            parts.append(segment);
        }
    }
    return parts.join(u'/');
}

// For example, "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty name of the
// package itself gives "_rels/.rels".
QString relationshipsOf(const QString &part)
{
    const QString directory = partDirectory(part);
    return directory + QStringLiteral("_rels/") + part.mid(directory.size()) +
           QStringLiteral(".rels");
}

// A part with no .rels part has no relationships, which is not an error. External targets are
// skipped because they name nothing inside the package, and a repeated Id keeps the last entry
// read.
QHash<QString, Relationship> readRelationships(ZipArchive &zip, const QString &part)
{
    QHash<QString, Relationship> rels;
    const QString name = relationshipsOf(part);
    if (!zip.contains(name))
        return rels;
    XmlPart xml(zip, name);
    while (!xml.atEnd()) {
        if (xml.next() != XmlScanner::StartElement || !sameBytes(xml.name(), "Relationship"))
            continue;
        if (xml.attribute("TargetMode") == "External")
            continue;
        rels.insert(xml.attributeString("Id"),
                    {resolve(part, xml.attributeString("Target")), xml.attributeString("Type")});
    }
    return rels;
}

// The type is matched by its suffix, so the namespace URI in front does not matter. QHash
// iteration order is arbitrary, so when several entries match, any one of them may come back.
std::optional<Relationship> firstOfType(const QHash<QString, Relationship> &rels, QStringView type)
{
    for (const Relationship &r : rels) {
        if (r.type.endsWith(type))
            return r;
    }
    return std::nullopt;
}

// Each si becomes one string whose position in the list is the index that t="s" cells give. Its t
// runs are joined as raw UTF-8 and then decoded once, with _xHHHH_ escapes resolved.
QStringList readSharedStrings(ZipArchive &zip, const QString &part)
{
    QStringList strings;
    XmlPart xml(zip, part);
    QByteArray current;
    bool inItem = false, inText = false;
    int phonetic = 0;
    while (!xml.atEnd()) {
        switch (xml.next()) {
        case XmlScanner::StartElement:
            if (sameBytes(xml.name(), "si")) {
                inItem = true;
                current.resize(0);
            } else if (sameBytes(xml.name(), "rPh")) {
                ++phonetic; // reading aids above the text are not part of it
            } else if (sameBytes(xml.name(), "t")) {
                // Text counts only inside an si and outside every rPh; phonetic is a depth count,
                // so nested rPh elements are covered too.
                inText = inItem && phonetic == 0;
            }
            break;
        case XmlScanner::Characters:
            if (inText)
                current += xml.text();
            break;
        case XmlScanner::EndElement:
            if (sameBytes(xml.name(), "t")) {
                inText = false;
            } else if (sameBytes(xml.name(), "rPh")) {
                --phonetic;
            } else if (sameBytes(xml.name(), "si")) {
                strings.append(decodeEscapes(xml.string(current)));
                inItem = false;
            }
            break;
        default:
            break;
        }
    }
    return strings;
}

// For each cell style (the s of a cell), what its number format shows of a date.
QList<CellText::DateParts> readStyles(ZipArchive &zip, const QString &part)
{
    // Custom formats are gathered from every numFmt by id. The position of each xf inside cellXfs
    // is the style index that a cell's s attribute names.
    QHash<int, QString> custom;
    QList<int> formatIds;
    XmlPart xml(zip, part);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.next();
        // The end of cellXfs is checked before the StartElement filter below, which would
        // otherwise skip it. This keeps xf elements that come later, outside cellXfs, out of the
        // list.
        if (token == XmlScanner::EndElement && sameBytes(xml.name(), "cellXfs"))
            inCellXfs = false;
        if (token != XmlScanner::StartElement)
            continue;
        if (sameBytes(xml.name(), "numFmt"))
            custom.insert(xml.attribute("numFmtId").toInt(), xml.attributeString("formatCode"));
        else if (sameBytes(xml.name(), "cellXfs"))
            inCellXfs = true;
        else if (inCellXfs && sameBytes(xml.name(), "xf"))
            formatIds.append(xml.attribute("numFmtId").toInt());
    }
    QList<CellText::DateParts> styles;
    styles.reserve(formatIds.size());
    for (int id : formatIds) {
        const auto it = custom.constFind(id);
        // A custom code with the same id takes precedence over the built-in format for that id.
        styles.append(it != custom.cend() ? CellText::classifyFormat(*it)
                                          : CellText::builtinFormat(id));
    }
    return styles;
}

// An empty part name means that part is absent. date1904 selects the date system that serial
// numbers are counted in.
struct Workbook
{
    QString sheetPart;
    QString sharedStringsPart;
    QString stylesPart;
    bool date1904 = false;
};

Workbook readWorkbook(ZipArchive &zip)
{
    // The package's own relationships, from "_rels/.rels", name the workbook part; without one, or
    // when its part is missing, the file is not treated as a workbook.
    const auto packageRels = readRelationships(zip, QString());
    const auto document = firstOfType(packageRels, u"/officeDocument");
    if (!document || !zip.contains(document->target))
        throw SheetFormatError{SheetFormatError::NotWorkbook, QString()};

    Workbook book;
    QStringList sheetIds;
    int activeTab = 0;
    bool viewSeen = false;
    {
        XmlPart xml(zip, document->target);
        while (!xml.atEnd()) {
            if (xml.next() != XmlScanner::StartElement)
                continue;
            if (sameBytes(xml.name(), "workbookPr")) {
                const QByteArrayView v = xml.attribute("date1904");
                // Only "1" and "true" turn the 1904 system on; anything else, including a missing
                // attribute, leaves it off.
                book.date1904 = v == "1" || v == "true";
            } else if (sameBytes(xml.name(), "workbookView") && !viewSeen) {
                viewSeen = true;
                // Only the first workbookView counts. A missing or unparsable activeTab reads as
                // 0, the first tab.
                activeTab = xml.attribute("activeTab").toInt();
            } else if (sameBytes(xml.name(), "sheet")) {
                // The r:id is looked up by local name whatever its prefix. List position is tab
                // order, which is what activeTab indexes.
                sheetIds.append(xml.string(xml.prefixedAttribute("id")));
            }
        }
    }
    const auto rels = readRelationships(zip, document->target);
    auto isWorksheet = [&](int i) {
        // value() gives an empty id for an index out of range, and that id finds no relationship.
        const auto it = rels.constFind(sheetIds.value(i));
        return it != rels.cend() && it->type.endsWith(u"/worksheet") && zip.contains(it->target);
    };
    // The sheet the workbook opens on; a chart sheet there has no cells, so then the first one.
    int chosen =
        activeTab >= 0 && activeTab < sheetIds.size() && isWorksheet(activeTab) ? activeTab : -1;
    // Fallback to the first real worksheet: if activeTab 2 points at a chart sheet and tab 0 is a
    // worksheet, chosen becomes 0.
    for (int i = 0; chosen < 0 && i < sheetIds.size(); ++i) {
        if (isWorksheet(i))
            chosen = i;
    }
    if (chosen < 0)
        throw SheetFormatError{SheetFormatError::NotWorkbook, QStringLiteral("工作簿中没有工作表")};
    book.sheetPart = rels.value(sheetIds[chosen]).target;
    // Shared strings and styles are optional; when either is absent or missing from the archive,
    // its name stays empty and read skips it.
    if (const auto r = firstOfType(rels, u"/sharedStrings"); r && zip.contains(r->target))
        book.sharedStringsPart = r->target;
    if (const auto r = firstOfType(rels, u"/styles"); r && zip.contains(r->target))
        book.stylesPart = r->target;
    return book;
}

// What the t attribute of a c element says its value holds.
enum class CellType
{
    Number,
    Shared,
    Inline,
    Formula,
    Boolean,
    Error,
    IsoDate,
};

CellType cellType(QByteArrayView t)
{
    // A cell with no t is a number. "str" is the string result of a formula and is kept as text.
    if (t.isEmpty() || sameBytes(t, "n"))
        return CellType::Number;
    if (sameBytes(t, "s"))
        return CellType::Shared;
    if (sameBytes(t, "inlineStr"))
        return CellType::Inline;
    if (sameBytes(t, "str"))
        return CellType::Formula;
    if (sameBytes(t, "b"))
        return CellType::Boolean;
    if (sameBytes(t, "e"))
        return CellType::Error;
    if (sameBytes(t, "d"))
        return CellType::IsoDate;
    return CellType::Number; // as before: an unknown type is read as a number
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether a number cell's text already is what CellText::numberText makes of its value: an
// integer or a plain decimal of at most 15 significant digits without superfluous zeros, no
// smaller than 0.0001 (below that the text gets an exponent). Most cells are; they skip the
// round trip through a double.
bool canonicalNumber(QByteArrayView v)
{
    // Traces: "42" and "0.5" pass. "0.00012" passes with three leading zeros, while "0.00009"
    // fails with four. "007", "1.50", "1." and "1e5" fail.
    qsizetype i = 0;
    if (i < v.size() && v[i] == '-')
        ++i;
    const qsizetype integerStart = i;
    while (i < v.size() && isDigit(v[i]))
        ++i;
    const qsizetype integerDigits = i - integerStart;
    if (integerDigits == 0 || (integerDigits > 1 && v[integerStart] == '0'))
        return false;
    const bool zeroInteger = v[integerStart] == '0';
    int significant = zeroInteger ? 0 : int(integerDigits);
    if (i == v.size())
        return zeroInteger ? integerStart == 0 : significant <= 15; // not "-0"
    if (v[i] != '.' || v.back() == '0')
        return false;
    ++i;
    if (i == v.size())
        return false;
    int leadingZeros = 0;
    for (; i < v.size(); ++i) {
        if (!isDigit(v[i]))
            return false;
        if (significant == 0 && v[i] == '0')
            ++leadingZeros;
        else
            ++significant;
    }
    // Leading zeros after "0." are not significant, so "0.000123456789012345" fails only on its 18
    // significant digits.
    return (!zeroInteger || leadingZeros <= 3) && significant <= 15;
}

// Accepts only unsigned decimal digits after trimming. The cap of nine digits keeps n within int,
// at most 999999999.
bool parseIndex(QByteArrayView v, int *index)
{
    v = v.trimmed();
    if (v.isEmpty() || v.size() > 9)
        return false;
    int n = 0;
    for (char c : v) {
        if (!isDigit(c))
            return false;
        n = n * 10 + (c - '0');
    }
    *index = n;
    return true;
}

// A single instance is reused for every cell of the sheet, so parse resets value, formula and
// hasValue at each c.
struct PendingCell
{
    int row = 0;
    int column = 0;
    CellType type = CellType::Number;
    int style = 0;
    bool formula = false;
    bool hasValue = false;
    QByteArray value; // UTF-8, references resolved
};

// It holds references to the workbook, strings and styles, which must outlive it. m_xml points at
// the XmlPart that lives on parse's stack and is valid only while parse runs.
class SheetParser
{
public:
    SheetParser(const Workbook &book, const QStringList &strings,
                const QList<CellText::DateParts> &styles)
        : m_book(book), m_strings(strings), m_styles(styles)
    {
    }

    // Elements before sheetData are ignored, and the cells are stored one by one as their c
    // closes. A row without r follows the previous row, and a cell without r takes the column
    // after the last cell.
    SheetData parse(ZipArchive &zip)
    {
        XmlPart xml(zip, m_book.sheetPart);
        m_xml = &xml;
        bool inSheetData = false, inCell = false, inValue = false, inInline = false, inText = false;
        int phonetic = 0;
        int row = 0;
        int nextColumn = 1;
        PendingCell cell;
        while (!xml.atEnd()) {
            switch (xml.next()) {
            case XmlScanner::StartElement: {
                const QByteArrayView name = xml.name();
                if (sameBytes(name, "c") && inSheetData) {
                    cell.value.resize(0);
                    cell.formula = cell.hasValue = false;
                    const QByteArrayView ref = xml.attribute("r");
                    if (ref.isEmpty()) {
                        // A cell before any row element lands in row 1.
                        cell.row = qMax(row, 1);
                        cell.column = nextColumn;
                    } else if (!CellText::parseCellName(ref, &cell.row, &cell.column)) {
                        corrupt(QStringLiteral("单元格名 %1 有误").arg(xml.string(ref)));
                    }
                    if (cell.column > CellText::MaxColumns)
                        corrupt(QStringLiteral("列数超出了上限"));
                    // Updated even for an empty cell, so r-less cells after it still continue from
                    // its column.
                    nextColumn = cell.column + 1;
                    // <c r=".." s=".."/> is a cell with formatting only, the most common filler.
                    if (xml.isEmptyElement())
                        break;
                    cell.type = cellType(xml.attribute("t"));
                    const QByteArrayView style = xml.attribute("s");
                    // A missing s, or one that does not parse, uses style 0.
                    cell.style = style.isEmpty() ? 0 : style.toInt();
                    inCell = true;
                } else if (sameBytes(name, "sheetData")) {
                    inSheetData = true;
                } else if (!inSheetData) {
                    break;
                } else if (sameBytes(name, "row")) {
                    const QByteArrayView r = xml.attribute("r");
                    // A row without r comes after the one before it: after r="5" it is row 6.
                    row = r.isEmpty() ? row + 1 : r.toInt();
                    if (row < 1 || row > CellText::MaxRows)
                        corrupt(QStringLiteral("行号 %1 有误").arg(xml.string(r)));
                    nextColumn = 1;
                } else if (!inCell) {
                    break;
                } else if (sameBytes(name, "v")) {
                    inValue = true;
                    // Set even if v turns out empty; storeNumber treats an empty value as none.
                    cell.hasValue = true;
                } else if (sameBytes(name, "f")) {
                    cell.formula = true;
                } else if (sameBytes(name, "is")) {
                    inInline = true;
                    cell.hasValue = true;
                } else if (sameBytes(name, "rPh")) {
                    ++phonetic;
                } else if (sameBytes(name, "t")) {
                    inText = inInline && phonetic == 0;
                }
                break;
            }
            case XmlScanner::Characters:
                // Text of v and of each t of an inline string outside rPh is collected, so
                // rich-text runs are joined.
                if (inValue || inText)
                    cell.value += xml.text();
                break;
            case XmlScanner::EndElement: {
                const QByteArrayView name = xml.name();
                if (sameBytes(name, "v"))
                    inValue = false;
                else if (sameBytes(name, "c") && inCell) {
                    inCell = false;
                    store(cell);
                } else if (sameBytes(name, "t"))
                    inText = false;
                else if (sameBytes(name, "rPh"))
                    --phonetic;
                else if (sameBytes(name, "is"))
                    inInline = false;
                else if (sameBytes(name, "sheetData")) {
                    // The rest is drained unparsed so the part's size and checksum are still
                    // checked, and the sheet is returned at once.
                    xml.finish(); // what follows holds no cells
                    return std::move(m_sheet);
                }
                break;
            }
            default:
                break;
            }
        }
        // Reached when the part has no sheetData; the sheet is then empty.
        return std::move(m_sheet);
    }

private:
    void store(const PendingCell &c)
    {
        // A cell with neither v nor is is stored only when it has a formula.
        if (!c.hasValue) {
            // A formula without a stored result: we cannot work it out, and it is not empty.
            if (c.formula)
                m_sheet.setCell(c.row, c.column, CellKind::Unreadable, QString());
            return;
        }
        switch (c.type) {
        case CellType::Shared: {
            int index = 0;
            // Any index that is not plain digits, or is past the last shared string, makes the
            // file corrupt; with no shared strings part, every t="s" cell fails here.
            if (!parseIndex(c.value, &index) || index >= m_strings.size())
                corrupt(QStringLiteral("共享字符串 %1 不存在").arg(m_xml->string(c.value)));
            m_sheet.setCell(c.row, c.column, CellKind::Text, m_strings[index]);
            break;
        }
        case CellType::Inline:
        case CellType::Formula:
            m_sheet.setCell(c.row, c.column, CellKind::Text, decodeEscapes(m_xml->string(c.value)));
            break;
        case CellType::Boolean: {
            const QByteArrayView v = QByteArrayView(c.value).trimmed();
            // Only "1" or "true" in any case gives TRUE, and anything else, "0" for one, gives
            // FALSE.
            const bool on = v == "1" || v.compare("true", Qt::CaseInsensitive) == 0;
            m_sheet.setCell(c.row, c.column, CellKind::Boolean,
                            on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        }
        case CellType::Error:
            m_sheet.setCell(c.row, c.column, CellKind::Error, m_xml->string(c.value).trimmed());
            break;
        case CellType::IsoDate:
            storeIsoDate(c);
            break;
        case CellType::Number:
            storeNumber(c);
            break;
        }
    }

    void storeIsoDate(const PendingCell &c)
    {
        // A full date and time is tried first, then a bare date at midnight. Text that is neither
        // is kept as Text.
        const QString v = m_xml->string(c.value).trimmed();
        QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(v, Qt::ISODate), QTime(0, 0));
        if (!dt.isValid()) {
            m_sheet.setCell(c.row, c.column, CellKind::Text, v);
            return;
        }
        // A value at exactly midnight is written as the date alone, and any other time adds
        // HH:mm:ss.
        const QString text = dt.time() == QTime(0, 0) ? dt.date().toString(u"yyyy-MM-dd")
                                                      : dt.toString(u"yyyy-MM-dd HH:mm:ss");
        m_sheet.setCell(c.row, c.column, CellKind::Date, text);
    }

    void storeNumber(const PendingCell &c)
    {
        // An empty v makes a formula cell Unreadable and leaves a plain cell out.
        const QByteArrayView v = QByteArrayView(c.value).trimmed();
        if (v.isEmpty()) {
            if (c.formula)
                m_sheet.setCell(c.row, c.column, CellKind::Unreadable, QString());
            return;
        }
        // m_styles.value returns a default-constructed DateParts for a style index past the list.
        const CellText::DateParts parts = m_styles.value(c.style);
        // A text like "42" or "3.5" in a style that shows no date part is stored verbatim without
        // conversion.
        if (!parts.any() && canonicalNumber(v)) {
            m_sheet.setCell(c.row, c.column, CellKind::Number, QString::fromLatin1(v));
            return;
        }
        bool ok = false;
        // Anything else goes through a double: "1.50" becomes numberText(1.5), and text that does
        // not parse makes the file corrupt.
        const double number = m_xml->string(v).toDouble(&ok);
        if (!ok)
            corrupt(QStringLiteral("单元格 %1 的数值 %2 有误")
                        .arg(CellText::cellName(c.row, c.column), m_xml->string(v)));
        if (parts.any()) {
            // serialText may return no text, and the cell then falls back to a plain number.
            if (const auto text = CellText::serialText(number, m_book.date1904, parts)) {
                m_sheet.setCell(c.row, c.column, CellKind::Date, *text);
                return;
            }
        }
        m_sheet.setCell(c.row, c.column, CellKind::Number, CellText::numberText(number));
    }

    const Workbook &m_book;
    const QStringList &m_strings;
    const QList<CellText::DateParts> &m_styles;
    const XmlPart *m_xml = nullptr;
    SheetData m_sheet;
};

} // namespace

SheetData XlsxReader::read(QByteArrayView data)
{
    // The order below is needed: the workbook names the parts, and the strings and styles must be
    // in memory before the sheet's cells refer to them.
    ZipArchive zip(data);
    const Workbook book = readWorkbook(zip);
    const QStringList strings = book.sharedStringsPart.isEmpty()
                                    ? QStringList()
                                    : readSharedStrings(zip, book.sharedStringsPart);
    const QList<CellText::DateParts> styles =
        book.stylesPart.isEmpty() ? QList<CellText::DateParts>() : readStyles(zip, book.stylesPart);
    return SheetParser(book, strings, styles).parse(zip);
}
