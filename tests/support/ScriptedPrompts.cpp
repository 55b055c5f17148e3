/*
 * Replaces the program's prompts in tests with a script. A test announces each expected prompt in
 * order through the expect methods. Each prompt method then consumes the first expectation through
 * take, checking kind, text and caption, and answers from it. Every prompt is logged whether or
 * not it matched, and each mismatch is kept in m_failures and fails the test. A script belongs to
 * the test function and data row that announced it. Leftovers are reported when another test
 * announces or prompts, at verify, or at destruction.
 */
#include "ScriptedPrompts.h"

#include <QDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTest>

namespace {

// These words appear in log lines and failure texts; messages() depends on the "message: " prefix
// they produce.
QString kindName(ScriptedPrompts::Kind kind)
{
    switch (kind) {
    case ScriptedPrompts::Kind::Message:
        return QStringLiteral("message");
    case ScriptedPrompts::Kind::Question:
        return QStringLiteral("question");
    case ScriptedPrompts::Kind::Password:
        return QStringLiteral("password");
    case ScriptedPrompts::Kind::OpenFile:
        return QStringLiteral("open file");
    case ScriptedPrompts::Kind::SaveFile:
        return QStringLiteral("save file");
    case ScriptedPrompts::Kind::Preview:
        return QStringLiteral("preview");
    case ScriptedPrompts::Kind::OpenDocument:
        return QStringLiteral("open document");
    case ScriptedPrompts::Kind::Exec:
        return QStringLiteral("exec");
    }
    // Reached only for a value outside the listed enumerators.
    return QString();
}

// The running test function and data row; empty outside a test.
QString currentTest()
{
    // Null outside a running test function, for example during destruction after the test has
    // finished.
    const char *function = QTest::currentTestFunction();
    if (!function)
        return QString();
    const char *tag = QTest::currentDataTag();
    // The function name followed by the data tag in parentheses, so two rows of one function count
    // as different tests.
    return QString::fromUtf8(function) +
           (tag ? QStringLiteral("(%1)").arg(QString::fromUtf8(tag)) : QString());
}

} // namespace

// Outside a running test qFail cannot report, so leftovers abort with qFatal, naming the test that
// announced them.
ScriptedPrompts::~ScriptedPrompts()
{
    if (m_script.isEmpty())
        return;
    const QString failure = QStringLiteral("prompts expected but not shown: ") + leftovers();
    if (!QTest::currentTestFunction())
        qFatal("%s (announced in %s)", qPrintable(failure), qPrintable(m_scriptTest));
    // A test that failed already has stopped early; its leftovers say nothing new.
    if (!QTest::currentTestFailed())
        QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
}

// Leftovers from another test fail that test and are dropped. m_scriptTest is set only when the
// script starts empty, so every entry of a script shares one test.
void ScriptedPrompts::announce(const Expectation &e)
{
    const QString test = currentTest();
    if (!m_script.isEmpty() && m_scriptTest != test) {
        QTest::qFail(qPrintable(QStringLiteral("prompts announced in %1 but not shown: %2")
                                    .arg(m_scriptTest, leftovers())),
                     __FILE__, __LINE__);
        m_script.clear();
    }
    if (m_script.isEmpty())
        m_scriptTest = test;
    m_script.append(e);
}

// For example: message "a", question "b".
QString ScriptedPrompts::leftovers() const
{
    QStringList left;
    for (const Expectation &e : m_script)
        left << kindName(e.kind) + QStringLiteral(" \"") + e.text + u'"';
    return left.join(QStringLiteral(", "));
}

void ScriptedPrompts::expectMessage(const QString &text, const QString &caption)
{
    // The answer is unused for a message, so false is only a placeholder.
    announce({Kind::Message, text, caption, false, QString()});
}

void ScriptedPrompts::expectQuestion(const QString &text, bool answer, const QString &caption)
{
    announce({Kind::Question, text, caption, answer, QString()});
}

void ScriptedPrompts::expectPassword(const QString &answer, bool ok, const QString &caption)
{
    // The text is empty, so take does not check the prompt. The answer field holds ok and the
    // value holds the typed text.
    announce({Kind::Password, QString(), caption, ok, answer});
}

void ScriptedPrompts::expectOpenFile(const QString &path)
{
    // With an empty text, take does not check the filter; the value is the path handed back.
    announce({Kind::OpenFile, QString(), QString(), true, path});
}

void ScriptedPrompts::expectSaveFile(const QString &path)
{
    announce({Kind::SaveFile, QString(), QString(), true, path});
}

void ScriptedPrompts::expectPreview(const QString &title, const QString &pdfPath)
{
    // The title is checked as the text. An empty pdfPath still paints, into a temporary file.
    announce({Kind::Preview, title, QString(), true, pdfPath});
}

void ScriptedPrompts::expectOpenDocument(bool opens)
{
    announce({Kind::OpenDocument, QString(), QString(), opens, QString()});
}

void ScriptedPrompts::expectExec(const QString &className)
{
    // The text is the class name and is compared with the dialog's metaObject class name.
    announce({Kind::Exec, className, QString(), true, QString()});
}

// Returns the texts of shown message prompts in order, dropping the 9-character "message: "
// prefix.
QStringList ScriptedPrompts::messages() const
{
    QStringList out;
    for (const QString &line : m_log) {
        if (line.startsWith(u"message: "))
            out << line.mid(9);
    }
    return out;
}

// Logs first, so failing prompts also appear in m_log. The checks run in order: wrong test, empty
// script, kind, text, then caption. An empty text or caption in the expectation skips that check.
// A failure leaves the expectation in place (except on a wrong test, which clears the script) and
// returns nullptr.
const ScriptedPrompts::Expectation *ScriptedPrompts::take(Kind kind, const QString &text,
                                                          const QString &caption)
{
    m_log << kindName(kind) + QStringLiteral(": ") + text;
    QString failure;
    if (!m_script.isEmpty() && m_scriptTest != currentTest()) {
        failure = QStringLiteral("prompts announced in %1 but not shown there: %2")
                      .arg(m_scriptTest, leftovers());
        m_script.clear();
    } else if (m_script.isEmpty()) {
        failure = QStringLiteral("unexpected %1: \"%2\"").arg(kindName(kind), text);
    } else {
        const Expectation &next = m_script.first();
        if (next.kind != kind)
            failure = QStringLiteral("expected a %1 (\"%2\") but got a %3: \"%4\"")
                          .arg(kindName(next.kind), next.text, kindName(kind), text);
        else if (!next.text.isEmpty() && next.text != text)
            failure = QStringLiteral("%1 text: expected \"%2\", got \"%3\"")
                          .arg(kindName(kind), next.text, text);
        else if (!next.caption.isEmpty() && next.caption != caption)
            failure = QStringLiteral("%1 caption: expected \"%2\", got \"%3\"")
                          .arg(kindName(kind), next.caption, caption);
    }
    if (!failure.isEmpty()) {
        m_failures << failure;
        QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
        return nullptr;
    }
    // Copied into m_current so the returned pointer stays valid after removal, until the next
    // take.
    m_current = m_script.takeFirst();
    return &m_current;
}

// Returns false if any take failed, or any expectation remains, since the last verify or clear. It
// then empties both so the next step starts fresh; m_log is kept.
bool ScriptedPrompts::verify()
{
    bool ok = m_failures.isEmpty();
    if (!m_script.isEmpty()) {
        QStringList left;
        for (const Expectation &e : m_script)
            left << kindName(e.kind) + QStringLiteral(" \"") + e.text + u'"';
        QTest::qFail(qPrintable(QStringLiteral("prompts expected but not shown: ") +
                                left.join(QStringLiteral(", "))),
                     __FILE__, __LINE__);
        ok = false;
    }
    m_failures.clear();
    m_script.clear();
    return ok;
}

// Unlike verify, this also empties m_log and reports nothing.
void ScriptedPrompts::clear()
{
    m_script.clear();
    m_log.clear();
    m_failures.clear();
}

void ScriptedPrompts::message(QWidget *, const QString &text, const QString &caption, Icon)
{
    take(Kind::Message, text, caption);
}

bool ScriptedPrompts::question(QWidget *, const QString &text, const QString &caption)
{
    const Expectation *e = take(Kind::Question, text, caption);
    // A failed take answers no.
    return e && e->answer;
}

QString ScriptedPrompts::passwordQuery(QWidget *, const QString &caption, const QString &prompt,
                                       const QString &defaultValue, QChar)
{
    const Expectation *e = take(Kind::Password, prompt, caption);
    // Returns the scripted text only when the expectation says ok. Otherwise it returns
    // defaultValue, as a cancelled input would.
    return e && e->answer ? e->value : defaultValue;
}

QString ScriptedPrompts::openFileName(QWidget *, const QString &caption, const QString &folder,
                                      const QString &filter)
{
    // Recorded before take, so it is available even when the prompt did not match.
    m_lastOpenFolder = folder;
    const Expectation *e = take(Kind::OpenFile, filter, caption);
    return e ? e->value : QString();
}

QString ScriptedPrompts::saveFileName(QWidget *, const QString &caption, const QString &,
                                      const QString &filter)
{
    const Expectation *e = take(Kind::SaveFile, filter, caption);
    return e ? e->value : QString();
}

void ScriptedPrompts::preview(QWidget *, const QString &title, const PagePainter &paint)
{
    const Expectation *e = take(Kind::Preview, title, QString());
    if (!e)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (e->value.isEmpty()) {
        // Still paint, so a painting fault shows in every test that previews.
        QTemporaryFile file;
        file.open();
        printer.setOutputFileName(file.fileName());
        paint(printer);
        return;
    }
    printer.setOutputFileName(e->value);
    paint(printer);
}

bool ScriptedPrompts::openDocument(const QString &path)
{
    // Recorded before take, so a test can read the path even when the prompt did not match.
    m_lastDocument = path;
    const Expectation *e = take(Kind::OpenDocument, path, QString());
    return e && e->answer;
}

// The dialog is shown rather than run modally, so the test can keep driving it. m_lastExec is set
// even on a mismatch, but the dialog is shown only when take matched.
void ScriptedPrompts::exec(QDialog *dialog)
{
    const Expectation *e =
        take(Kind::Exec, QString::fromLatin1(dialog->metaObject()->className()), QString());
    m_lastExec = dialog;
    if (e)
        dialog->show();
}
