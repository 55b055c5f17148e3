#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Text of a PDF as poppler's pdftotext reads it back (content order), or a null string when
// the tool cannot run. pdftotext rebuilds blanks from the gaps between glyphs, so a run of
// blanks comes back as one; compare through blanksFolded().
namespace PdfText {

inline QString extract(const QString &pdf, const QStringList &options = {QStringLiteral("-raw")})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), options + QStringList{pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString blanksFolded(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
}

// "Page size: 595.276 x 841.89 pts (A4)" and the like, from pdfinfo.
inline QString pageSize(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000))
        return QString();
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("Page size:")))
            return line.mid(10).trimmed();
    }
    return QString();
}

} // namespace PdfText
