#pragma once

#include "Prompts.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QDialog;

// Prompts for tests: every call must have been announced with an expect...() in order; it is
// answered from the script and recorded. A prompt nobody expected fails the test (it is
// answered No/cancel so the code under test goes on) and never blocks. An announced prompt
// that never came fails the test too, without being asked for: when the prompts go (at the
// latest when the test's fixture goes), or when a later test meets the leftover.
class ScriptedPrompts : public Prompts
{
public:
    enum class Kind
    {
        Message,
        Question,
        Password,
        OpenFile,
        SaveFile,
        Preview,
        OpenDocument,
        Exec
    };

    ~ScriptedPrompts() override;

    // Announcements; an empty text matches any text.
    void expectMessage(const QString &text = QString(), const QString &caption = QString());
    void expectQuestion(const QString &text, bool answer, const QString &caption = QString());
    void expectPassword(const QString &answer, bool ok = true, const QString &caption = QString());
    void expectOpenFile(const QString &path);
    void expectSaveFile(const QString &path);
    void expectPreview(const QString &title = QString(),
                       const QString &pdfPath = QString()); // renders to PDF when a path is given
    void expectOpenDocument(bool opens = true);
    void expectExec(const QString &className = QString());

    // What was shown, one line each: "message: <text>", "question: <text>", ...
    QStringList log() const { return m_log; }
    QStringList messages() const; // texts of message boxes only
    // Fails the current test when announcements are left or unexpected prompts came.
    // Returns true when everything matched.
    bool verify();
    void clear();

    QDialog *lastExec() const { return m_lastExec.data(); }
    QString lastOpenedDocument() const { return m_lastDocument; }
    QString lastOpenFolder() const { return m_lastOpenFolder; } // where the open dialog started

    void message(QWidget *parent, const QString &text, const QString &caption, Icon icon) override;
    bool question(QWidget *parent, const QString &text, const QString &caption) override;
    QString passwordQuery(QWidget *parent, const QString &caption, const QString &prompt,
                          const QString &defaultValue, QChar mask) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested,
                         const QString &filter) override;
    void preview(QWidget *parent, const QString &title, const PagePainter &paint) override;
    bool openDocument(const QString &path) override;
    void exec(QDialog *dialog) override;

private:
    struct Expectation
    {
        Kind kind;
        QString text;
        QString caption;
        bool answer = false;
        QString value;
    };
    const Expectation *take(Kind kind, const QString &text, const QString &caption);
    void announce(const Expectation &e);
    QString leftovers() const;

    QList<Expectation> m_script;
    Expectation m_current;
    QStringList m_log;
    QStringList m_failures;
    QString m_scriptTest; // the test that announced what is left in m_script
    QPointer<QDialog> m_lastExec;
    QString m_lastDocument;
    QString m_lastOpenFolder;
};
