/*
 * Declares the Prompts service used by the running program, with each method backed by a Qt dialog
 * or a desktop service.
 */
#pragma once

#include "Prompts.h"

// The prompts of the running program: real Qt dialogs.
class QtPrompts : public Prompts
{
public:
    void message(QWidget *parent, const QString &text, const QString &caption, Icon icon) override;
    bool question(QWidget *parent, const QString &text, const QString &caption) override;
    QString passwordQuery(QWidget *parent, const QString &caption, const QString &prompt,
                          const QString &defaultValue, QChar mask) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested,
                         const QString &filter) override;
    void preview(QWidget *parent, const QString &title, const PagePainter &paint) override;
    void previewReport(QWidget *parent, const QString &title, const PrintSetup &setup,
                       const PagePainter &paint) override;
    bool openDocument(const QString &path) override;
    void exec(QDialog *dialog) override;

private:
    // Shared by preview and previewReport. A null setup keeps the printer's defaults; a non-null
    // one applies its printer name and page layout and turns on full-page mode.
    void showPreview(QWidget *parent, const QString &title, const PrintSetup *setup,
                     const PagePainter &paint);
};
