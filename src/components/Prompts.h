#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>

class QDialog;
class QPrinter;
class QWidget;

// Every message box, question, masked prompt, file dialog, print preview and hand-over of a
// file to the desktop goes through this service. Windows get it from their context, so a test
// can answer from a script (and see every text shown) while the program shows real dialogs.
class Prompts
{
public:
    enum class Icon
    {
        Information,
        Warning,
        Error
    };
    using PagePainter = std::function<void(QPrinter &printer)>;

    virtual ~Prompts() = default;

    // One OK box. An empty caption means the program's title.
    virtual void message(QWidget *parent, const QString &text, const QString &caption = QString(),
                         Icon icon = Icon::Information) = 0;
    // Yes/No; true only for Yes.
    virtual bool question(QWidget *parent, const QString &text,
                          const QString &caption = QString()) = 0;
    // The masked one-line prompt: the typed text on OK, defaultValue on Cancel, Esc or close.
    virtual QString passwordQuery(QWidget *parent, const QString &caption, const QString &prompt,
                                  const QString &defaultValue, QChar mask = u'*') = 0;
    // File dialogs: the chosen path, empty when cancelled. The open dialog starts in folder
    // (empty: where the dialog last was).
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested,
                                 const QString &filter) = 0;
    // A print preview (zoom, print, save as PDF) of what paint draws on the printer.
    virtual void preview(QWidget *parent, const QString &title, const PagePainter &paint) = 0;
    // The same for a report laid out for one page format and printer: the preview starts on
    // that printer (when one of that name is installed) with that page.
    struct PrintSetup
    {
        QString printerName; // empty: the current printer
        QPageLayout page;
    };
    virtual void previewReport(QWidget *parent, const QString &title, const PrintSetup &setup,
                               const PagePainter &paint)
    {
        Q_UNUSED(setup);
        preview(parent, title, paint);
    }
    // Opens a file in the desktop's program for it; false when none could.
    virtual bool openDocument(const QString &path) = 0;
    // Shows a task window modally and returns when it closes. The scripted prompts show it
    // without blocking so a test can drive it.
    virtual void exec(QDialog *dialog) = 0;
};
