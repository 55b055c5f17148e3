/*
 * Implements the Prompts service with real dialogs: message boxes, questions, the masked prompt,
 * file dialogs, the desktop's file opener and a print preview. Both preview entry points lead to
 * showPreview. It prepares one printer, passes each repaint request to the caller's painter and
 * adds a PDF export that paints the same pages into a file with the same layout.
 */
#include "QtPrompts.h"

#include "PasswordQuery.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>
#include <QUrl>

namespace {

QString captionOr(const QString &caption)
{
    // An empty caption shows the application's display name instead.
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}

} // namespace

void QtPrompts::message(QWidget *parent, const QString &text, const QString &caption, Icon icon)
{
    // Error maps to Critical and Warning to Warning; anything else maps to Information.
    const QMessageBox::Icon qtIcon = icon == Icon::Error     ? QMessageBox::Critical
                                     : icon == Icon::Warning ? QMessageBox::Warning
                                                             : QMessageBox::Information;
    QMessageBox box(qtIcon, captionOr(caption), text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtPrompts::question(QWidget *parent, const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Question, captionOr(caption), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Yes is the default button, so Enter answers Yes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QString QtPrompts::passwordQuery(QWidget *parent, const QString &caption, const QString &prompt,
                                 const QString &defaultValue, QChar mask)
{
    QString value;
    // The success flag is not needed, because PasswordQuery leaves value at defaultValue on
    // cancel.
    PasswordQuery(parent, caption, prompt, defaultValue, value, mask);
    return value;
}

QString QtPrompts::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString QtPrompts::saveFileName(QWidget *parent, const QString &caption, const QString &suggested,
                                const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

void QtPrompts::preview(QWidget *parent, const QString &title, const PagePainter &paint)
{
    // With no setup the printer keeps its own defaults and margins, and full-page mode stays off.
    showPreview(parent, title, nullptr, paint);
}

void QtPrompts::previewReport(QWidget *parent, const QString &title, const PrintSetup &setup,
                              const PagePainter &paint)
{
    showPreview(parent, title, &setup, paint);
}

void QtPrompts::showPreview(QWidget *parent, const QString &title, const PrintSetup *setup,
                            const PagePainter &paint)
{
    QPrinter printer(QPrinter::HighResolution);
    if (setup) {
        // A named printer that is not installed is ignored and the default printer is used, while
        // the page layout still applies.
        if (!setup->printerName.isEmpty() &&
            QPrinterInfo::availablePrinterNames().contains(setup->printerName))
            printer.setPrinterName(setup->printerName);
        printer.setPageLayout(setup->page);
        // Full-page mode: a report places its views from the paper's corner.
        printer.setFullPage(true);
    }
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    dialog.resize(900, 1000);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter *p) { paint(*p); });
    // Saving as PDF beside printing, on every platform (not all print dialogs offer a file).
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *save = bar->addAction(QStringLiteral("另存为PDF"));
        save->setObjectName(QStringLiteral("savePdf"));
        QObject::connect(save, &QAction::triggered, &dialog, [&, this] {
            const QString path =
                saveFileName(&dialog, QStringLiteral("另存为PDF"), title + QStringLiteral(".pdf"),
                             QStringLiteral("PDF 文件 (*.pdf)"));
            // An empty path means the file dialog was cancelled, and nothing is written.
            if (path.isEmpty())
                return;
            QPrinter pdf(QPrinter::HighResolution);
            pdf.setOutputFormat(QPrinter::PdfFormat);
            pdf.setOutputFileName(path);
            // The layout and full-page mode are copied from the preview printer, so the file's
            // pages match the preview.
            pdf.setPageLayout(printer.pageLayout());
            pdf.setFullPage(printer.fullPage());
            pdf.setDocName(title);
            paint(pdf);
        });
    }
    dialog.exec();
}

bool QtPrompts::openDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtPrompts::exec(QDialog *dialog)
{
    // Blocks until the dialog closes.
    dialog->exec();
}
