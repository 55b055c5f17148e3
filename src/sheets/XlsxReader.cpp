#include "XlsxReader.h"

#include "CellText.h"
#include "SheetFormatError.h"
#include "ZipArchive.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

#include <memory>
#include <optional>

namespace {

[[noreturn]] void corrupt(const QString &detail)
{
    throw SheetFormatError{SheetFormatError::Corrupt, detail};
}

// A part of the package parsed as it is inflated, so a large sheet never sits in memory whole.
class XmlPart
{
public:
    XmlPart(ZipArchive &zip, const QString &name) : m_name(name), m_source(zip.open(name)) {}

    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::EndDocument)
                finish();
            if (token != QXmlStreamReader::Invalid)
                return token;
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
                !m_source->atEnd()) {
                m_xml.addData(m_source->read());
                continue;
            }
            corrupt(QStringLiteral("%1 不是有效的XML（%2）").arg(m_name, m_xml.errorString()));
        }
    }
    bool atEnd() const { return m_ended; }
    // Inflates what is left unread, so the part's size and checksum are still verified.
    void finish()
    {
        m_ended = true;
        while (!m_source->atEnd())
            m_source->read();
    }
    QStringView name() const { return m_xml.name(); }
    QStringView text() const { return m_xml.text(); }
    QStringView attribute(QStringView name) const
    {
        for (const QXmlStreamAttribute &a : m_xml.attributes()) {
            if (a.name() == name && a.namespaceUri().isEmpty())
                return a.value();
        }
        return {};
    }
    // An attribute in any namespace (r:id is written with more than one namespace).
    QStringView namespacedAttribute(QStringView name) const
    {
        for (const QXmlStreamAttribute &a : m_xml.attributes()) {
            if (a.name() == name && !a.namespaceUri().isEmpty())
                return a.value();
        }
        return {};
    }

private:
    QString m_name;
    std::unique_ptr<ZipArchive::Reader> m_source;
    QXmlStreamReader m_xml;
    bool m_ended = false;
};

// Strings in the file escape characters XML cannot hold as _xHHHH_.
QString decodeEscapes(QString text)
{
    if (!text.contains(u"_x"))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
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

struct Relationship
{
    QString target; // part name from the package root
    QString type;
};

QString partDirectory(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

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

QString relationshipsOf(const QString &part)
{
    const QString directory = partDirectory(part);
    return directory + QStringLiteral("_rels/") + part.mid(directory.size()) +
           QStringLiteral(".rels");
}

QHash<QString, Relationship> readRelationships(ZipArchive &zip, const QString &part)
{
    QHash<QString, Relationship> rels;
    const QString name = relationshipsOf(part);
    if (!zip.contains(name))
        return rels;
    XmlPart xml(zip, name);
    while (!xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        if (xml.attribute(u"TargetMode") == u"External")
            continue;
        rels.insert(xml.attribute(u"Id").toString(),
                    {resolve(part, xml.attribute(u"Target").toString()),
                     xml.attribute(u"Type").toString()});
    }
    return rels;
}

std::optional<Relationship> firstOfType(const QHash<QString, Relationship> &rels, QStringView type)
{
    for (const Relationship &r : rels) {
        if (r.type.endsWith(type))
            return r;
    }
    return std::nullopt;
}

QStringList readSharedStrings(ZipArchive &zip, const QString &part)
{
    QStringList strings;
    XmlPart xml(zip, part);
    QString current;
    bool inItem = false, inText = false;
    int phonetic = 0;
    while (!xml.atEnd()) {
        switch (xml.next()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"si") {
                inItem = true;
                current.clear();
            } else if (xml.name() == u"rPh") {
                ++phonetic; // reading aids above the text are not part of it
            } else if (xml.name() == u"t") {
                inText = inItem && phonetic == 0;
            }
            break;
        case QXmlStreamReader::Characters:
            if (inText)
                current += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == u"t") {
                inText = false;
            } else if (xml.name() == u"rPh") {
                --phonetic;
            } else if (xml.name() == u"si") {
                strings.append(decodeEscapes(current));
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
    QHash<int, QString> custom;
    QList<int> formatIds;
    XmlPart xml(zip, part);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.next();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"numFmt")
            custom.insert(xml.attribute(u"numFmtId").toInt(),
                          xml.attribute(u"formatCode").toString());
        else if (xml.name() == u"cellXfs")
            inCellXfs = true;
        else if (inCellXfs && xml.name() == u"xf")
            formatIds.append(xml.attribute(u"numFmtId").toInt());
    }
    QList<CellText::DateParts> styles;
    styles.reserve(formatIds.size());
    for (int id : formatIds) {
        const auto it = custom.constFind(id);
        styles.append(it != custom.cend() ? CellText::classifyFormat(*it)
                                          : CellText::builtinFormat(id));
    }
    return styles;
}

struct Workbook
{
    QString sheetPart;
    QString sharedStringsPart;
    QString stylesPart;
    bool date1904 = false;
};

Workbook readWorkbook(ZipArchive &zip)
{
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
            if (xml.next() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"workbookPr") {
                const QStringView v = xml.attribute(u"date1904");
                book.date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"workbookView" && !viewSeen) {
                viewSeen = true;
                activeTab = xml.attribute(u"activeTab").toInt();
            } else if (xml.name() == u"sheet") {
                sheetIds.append(xml.namespacedAttribute(u"id").toString());
            }
        }
    }
    const auto rels = readRelationships(zip, document->target);
    auto isWorksheet = [&](int i) {
        const auto it = rels.constFind(sheetIds.value(i));
        return it != rels.cend() && it->type.endsWith(u"/worksheet") && zip.contains(it->target);
    };
    // The sheet the workbook opens on; a chart sheet there has no cells, so then the first one.
    int chosen =
        activeTab >= 0 && activeTab < sheetIds.size() && isWorksheet(activeTab) ? activeTab : -1;
    for (int i = 0; chosen < 0 && i < sheetIds.size(); ++i) {
        if (isWorksheet(i))
            chosen = i;
    }
    if (chosen < 0)
        throw SheetFormatError{SheetFormatError::NotWorkbook, QStringLiteral("工作簿中没有工作表")};
    book.sheetPart = rels.value(sheetIds[chosen]).target;
    if (const auto r = firstOfType(rels, u"/sharedStrings"); r && zip.contains(r->target))
        book.sharedStringsPart = r->target;
    if (const auto r = firstOfType(rels, u"/styles"); r && zip.contains(r->target))
        book.stylesPart = r->target;
    return book;
}

struct PendingCell
{
    int row = 0;
    int column = 0;
    QString type;
    int style = 0;
    bool formula = false;
    bool hasValue = false;
    QString value;
};

class SheetParser
{
public:
    SheetParser(const Workbook &book, const QStringList &strings,
                const QList<CellText::DateParts> &styles)
        : m_book(book), m_strings(strings), m_styles(styles)
    {
    }

    SheetData parse(ZipArchive &zip)
    {
        XmlPart xml(zip, m_book.sheetPart);
        bool inSheetData = false, inCell = false, inValue = false, inInline = false, inText = false;
        int phonetic = 0;
        int row = 0;
        int nextColumn = 1;
        PendingCell cell;
        while (!xml.atEnd()) {
            switch (xml.next()) {
            case QXmlStreamReader::StartElement: {
                const QStringView name = xml.name();
                if (name == u"sheetData") {
                    inSheetData = true;
                } else if (!inSheetData) {
                    break;
                } else if (name == u"row") {
                    const QStringView r = xml.attribute(u"r");
                    row = r.isEmpty() ? row + 1 : r.toInt();
                    if (row < 1 || row > CellText::MaxRows)
                        corrupt(QStringLiteral("行号 %1 有误").arg(r));
                    nextColumn = 1;
                } else if (name == u"c") {
                    cell = PendingCell();
                    const QStringView ref = xml.attribute(u"r");
                    if (ref.isEmpty()) {
                        cell.row = qMax(row, 1);
                        cell.column = nextColumn;
                    } else if (!CellText::parseCellName(ref, &cell.row, &cell.column)) {
                        corrupt(QStringLiteral("单元格名 %1 有误").arg(ref));
                    }
                    if (cell.column > CellText::MaxColumns)
                        corrupt(QStringLiteral("列数超出了上限"));
                    nextColumn = cell.column + 1;
                    cell.type = xml.attribute(u"t").toString();
                    cell.style = xml.attribute(u"s").toInt();
                    inCell = true;
                } else if (!inCell) {
                    break;
                } else if (name == u"f") {
                    cell.formula = true;
                } else if (name == u"v") {
                    inValue = true;
                    cell.hasValue = true;
                } else if (name == u"is") {
                    inInline = true;
                    cell.hasValue = true;
                } else if (name == u"rPh") {
                    ++phonetic;
                } else if (name == u"t") {
                    inText = inInline && phonetic == 0;
                }
                break;
            }
            case QXmlStreamReader::Characters:
                if (inValue || inText)
                    cell.value += xml.text();
                break;
            case QXmlStreamReader::EndElement: {
                const QStringView name = xml.name();
                if (name == u"v")
                    inValue = false;
                else if (name == u"t")
                    inText = false;
                else if (name == u"rPh")
                    --phonetic;
                else if (name == u"is")
                    inInline = false;
                else if (name == u"c" && inCell) {
                    inCell = false;
                    store(cell);
                } else if (name == u"sheetData") {
                    xml.finish(); // what follows holds no cells
                    return std::move(m_sheet);
                }
                break;
            }
            default:
                break;
            }
        }
        return std::move(m_sheet);
    }

private:
    void store(const PendingCell &c)
    {
        if (!c.hasValue) {
            // A formula without a stored result: we cannot work it out, and it is not empty.
            if (c.formula)
                m_sheet.setCell(c.row, c.column, CellKind::Unreadable, QString());
            return;
        }
        if (c.type == u"s") {
            bool ok = false;
            const int index = QStringView(c.value).trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                corrupt(QStringLiteral("共享字符串 %1 不存在").arg(c.value));
            m_sheet.setCell(c.row, c.column, CellKind::Text, m_strings[index]);
        } else if (c.type == u"inlineStr" || c.type == u"str") {
            m_sheet.setCell(c.row, c.column, CellKind::Text, decodeEscapes(c.value));
        } else if (c.type == u"b") {
            const QStringView v = QStringView(c.value).trimmed();
            const bool on = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
            m_sheet.setCell(c.row, c.column, CellKind::Boolean,
                            on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        } else if (c.type == u"e") {
            m_sheet.setCell(c.row, c.column, CellKind::Error, c.value.trimmed());
        } else if (c.type == u"d") {
            storeIsoDate(c);
        } else {
            storeNumber(c);
        }
    }

    void storeIsoDate(const PendingCell &c)
    {
        const QString v = c.value.trimmed();
        QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(v, Qt::ISODate), QTime(0, 0));
        if (!dt.isValid()) {
            m_sheet.setCell(c.row, c.column, CellKind::Text, v);
            return;
        }
        const QString text = dt.time() == QTime(0, 0) ? dt.date().toString(u"yyyy-MM-dd")
                                                      : dt.toString(u"yyyy-MM-dd HH:mm:ss");
        m_sheet.setCell(c.row, c.column, CellKind::Date, text);
    }

    void storeNumber(const PendingCell &c)
    {
        const QStringView v = QStringView(c.value).trimmed();
        if (v.isEmpty()) {
            if (c.formula)
                m_sheet.setCell(c.row, c.column, CellKind::Unreadable, QString());
            return;
        }
        bool ok = false;
        const double number = v.toDouble(&ok);
        if (!ok)
            corrupt(QStringLiteral("单元格 %1 的数值 %2 有误")
                        .arg(CellText::cellName(c.row, c.column), v));
        const CellText::DateParts parts = m_styles.value(c.style);
        if (parts.any()) {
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
    SheetData m_sheet;
};

} // namespace

SheetData XlsxReader::read(QByteArrayView data)
{
    ZipArchive zip(data);
    const Workbook book = readWorkbook(zip);
    const QStringList strings = book.sharedStringsPart.isEmpty()
                                    ? QStringList()
                                    : readSharedStrings(zip, book.sharedStringsPart);
    const QList<CellText::DateParts> styles =
        book.stylesPart.isEmpty() ? QList<CellText::DateParts>() : readStyles(zip, book.stylesPart);
    return SheetParser(book, strings, styles).parse(zip);
}
