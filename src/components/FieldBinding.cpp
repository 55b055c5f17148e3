/*
 * Keeps edit widgets in step with fields of a query's current row. Each bind records the widget,
 * its kind and its field, shows the current value at once, and drops the entry when the widget is
 * destroyed. The query's reset, moves and state changes repaint every widget, except while write()
 * copies the widgets into the row buffer. post() writes first and then posts.
 */
#include "FieldBinding.h"

#include "Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalBlocker>

FieldBinding::FieldBinding(Query &query, QObject *parent) : QObject(parent), m_query(query)
{
    connect(&query, &Query::reset, this, &FieldBinding::show);
    connect(&query, &Query::currentChanged, this, &FieldBinding::show);
    connect(&query, &Query::stateChanged, this, &FieldBinding::show);
    // Only a change to the row the query stands on is shown; changes to other rows leave the
    // widgets alone.
    connect(&query, &Query::rowChanged, this, [this](int row) {
        if (row == m_query.recNo())
            show();
    });
}

void FieldBinding::bind(QLineEdit *edit, const QString &field)
{
    add(edit, Kind::Line, field);
}

void FieldBinding::bind(QComboBox *combo, const QString &field)
{
    add(combo, Kind::Combo, field);
}

void FieldBinding::bind(QDateEdit *edit, const QString &field)
{
    add(edit, Kind::Date, field);
}

void FieldBinding::bind(QPlainTextEdit *edit, const QString &field)
{
    add(edit, Kind::Memo, field);
}

void FieldBinding::bind(QCheckBox *box, const QString &field)
{
    add(box, Kind::Check, field);
}

void FieldBinding::add(QWidget *widget, Kind kind, const QString &field)
{
    m_bound.append({widget, kind, field});
    // Without this, show() and write() would cast a pointer to a widget that no longer exists.
    connect(widget, &QObject::destroyed, this, [this, widget] {
        m_bound.removeIf([widget](const Bound &b) { return b.widget == widget; });
    });
    showOne(m_bound.last());
}

void FieldBinding::show()
{
    if (m_writing)
        return;
    for (const Bound &b : m_bound)
        showOne(b);
}

void FieldBinding::showOne(const Bound &b)
{
    // An inactive query, no current row, or a field the result set lacks all show as an empty
    // value.
    const bool hasRow =
        m_query.isActive() && m_query.recNo() >= 0 && m_query.columnIndex(b.field) >= 0;
    const QVariant value = hasRow ? m_query.value(b.field) : QVariant();
    const QString text = Query::displayText(value);
    // Blocking keeps the widget's change signals from firing while it is filled from the row.
    const QSignalBlocker block(b.widget);
    switch (b.kind) {
    case Kind::Line:
        static_cast<QLineEdit *>(b.widget)->setText(text);
        break;
    case Kind::Combo: {
        auto *combo = static_cast<QComboBox *>(b.widget);
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else {
            // findText gives -1 for a value not in the list, which leaves the combo with no
            // selection.
            const int i = combo->findText(text);
            combo->setCurrentIndex(i);
        }
        break;
    }
    case Kind::Date: {
        auto *edit = static_cast<QDateEdit *>(b.widget);
        const QDate d = value.toDate();
        // A null or invalid date shows as the minimum date. When special value text is set,
        // write() reads that date back as no date.
        edit->setDate(d.isValid() ? d : edit->minimumDate());
        break;
    }
    case Kind::Memo:
        static_cast<QPlainTextEdit *>(b.widget)->setPlainText(text);
        break;
    case Kind::Check:
        static_cast<QCheckBox *>(b.widget)->setChecked(value.isValid() && value.toBool());
        break;
    }
}

void FieldBinding::write()
{
    m_writing = true;
    // The flag is cleared on every exit, including when setValue throws partway through the
    // fields.
    const auto done = qScopeGuard([this] { m_writing = false; });
    for (const Bound &b : m_bound) {
        QVariant v;
        switch (b.kind) {
        case Kind::Line:
            v = static_cast<QLineEdit *>(b.widget)->text();
            break;
        case Kind::Combo:
            v = static_cast<QComboBox *>(b.widget)->currentText();
            break;
        case Kind::Date: {
            auto *edit = static_cast<QDateEdit *>(b.widget);
            // The minimum date stands for "no date", as special value text shows it.
            v = edit->date() == edit->minimumDate() && !edit->specialValueText().isEmpty()
                    ? QVariant()
                    : QVariant(edit->date());
            break;
        }
        case Kind::Memo:
            v = static_cast<QPlainTextEdit *>(b.widget)->toPlainText();
            break;
        case Kind::Check:
            v = static_cast<QCheckBox *>(b.widget)->isChecked();
            break;
        }
        m_query.setValue(b.field, v);
    }
}

void FieldBinding::post()
{
    write();
    m_query.post();
}
