#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <functional>
#include <optional>
#include <vector>

// A pull reader for the XML parts of a workbook, over bytes that arrive in pieces. It works on
// the UTF-8 bytes themselves: names compare as bytes and only the texts a caller asks for are
// decoded, which keeps a sheet of a hundred thousand cells cheap to read. What it checks is
// what damage looks like: unclosed or mismatched tags, bad references, bytes that are not
// UTF-8, content after the root. A document type declaration is refused (no workbook part has
// one, and its entities are a way to blow up memory). Parts in another encoding (a UTF-16
// BOM, or the declaration naming one) are converted to UTF-8 as they are read.
//
// Names are local names (a prefix such as x: is dropped); namespaces are not resolved. Throws
// SheetFormatError (Corrupt) naming the part. Not part of the library's interface.
// Byte equality that looks at the sizes first: most names compared differ in length.
inline bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

class XmlScanner
{
public:
    enum Token
    {
        StartElement,
        EndElement,
        Characters,
        EndDocument
    };

    // `more` returns the next piece of the part, empty once it is all read.
    XmlScanner(const QString &partName, std::function<QByteArray()> more);

    Token next();
    bool atEnd() const { return m_ended; }
    // Of the current start element: written as <name/>, its end comes next.
    bool isEmptyElement() const { return m_pendingEnd; }

    // Of the current start or end element.
    QByteArrayView name() const { return m_name; }
    // An attribute without prefix, its references resolved; empty when absent.
    QByteArrayView attribute(QByteArrayView name) const;
    // An attribute with a prefix (other than xmlns), by local name (r:id).
    QByteArrayView prefixedAttribute(QByteArrayView name) const;
    // Of a Characters token: the text as UTF-8, references resolved, line ends as \n.
    QByteArrayView text() const { return m_text; }

    // UTF-8 bytes as text; throws SheetFormatError when they are not UTF-8.
    QString decode(QByteArrayView utf8) const;

private:
    struct Attribute
    {
        QByteArrayView prefix;
        QByteArrayView name;
        QByteArrayView value;
    };

    [[noreturn]] void fail(const QString &why) const;
    bool fill();         // false at the end of the input
    void prepareInput(); // encoding of the first piece
    qsizetype find(char c, qsizetype from);
    qsizetype findSequence(QByteArrayView what, qsizetype from);
    Token startOrEnd();
    Token endTag(QByteArrayView tag, qsizetype end);
    bool startTag(QByteArrayView tag); // false when its end was inside a quoted value
    QByteArrayView value(const Attribute &a) const;
    QByteArrayView resolve(QByteArrayView raw, QByteArray &scratch, bool attribute) const;
    QByteArrayView localName(QByteArrayView qualified, QByteArrayView *prefix = nullptr) const;

    QString m_part;
    std::function<QByteArray()> m_more;
    std::optional<QStringDecoder> m_decoder; // a part not in UTF-8
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    bool m_inputDone = false;
    bool m_prepared = false;
    QByteArray m_buf;
    qsizetype m_pos = 0;

    // Qualified names of the open elements, one after the other, and where each starts.
    QByteArray m_openNames;
    std::vector<qsizetype> m_openStarts;
    bool m_rootSeen = false;
    bool m_ended = false;
    bool m_pendingEnd = false; // an empty element's end comes next

    QByteArrayView m_name;
    std::vector<Attribute> m_attributes;
    mutable std::vector<QByteArray> m_resolved; // attribute values with references
    QByteArrayView m_text;
    QByteArray m_textScratch;
};
