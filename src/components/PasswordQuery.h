#pragma once

#include <QChar>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The masked one-line prompt. Sizes follow dialog units of the default font, so the layout
// scales with the desktop's font as the rest of the program does.
class PasswordQueryDialog : public QDialog
{
    Q_OBJECT
public:
    PasswordQueryDialog(QWidget *parent, const QString &caption, const QString &prompt,
                        const QString &value, QChar mask);
    QString text() const;
    QLabel *promptLabel() const { return m_prompt; }
    QLineEdit *edit() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLabel *m_prompt;
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// value is the typed text when the operator presses OK (true), the default otherwise (false).
bool PasswordQuery(QWidget *parent, const QString &caption, const QString &prompt,
                   const QString &defaultValue, QString &value, QChar mask = u'*');
