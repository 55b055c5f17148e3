#pragma once

// Driving a list-and-edit window as the operator does: widgets by objectName, keys through the
// boxes' filters, clicks on buttons and list lines.

#include "DataGrid.h"
#include "SheetReader.h"
#include "TestContext.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <initializer_list>
#include <utility>

namespace ListWindow {

template <class T> T *child(QObject *w, const char *name)
{
    T *found = w->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no widget %s", name);
    return found;
}

inline QLineEdit *box(QWidget *w, const char *name)
{
    return child<QLineEdit>(w, name);
}

inline bool enabled(QWidget *w, const char *name)
{
    return child<QWidget>(w, name)->isEnabled();
}

// The labels of those controls (objectName, label) that take input now, space-separated.
inline QString enabledLabels(QWidget *w,
                             std::initializer_list<std::pair<const char *, const char *>> controls)
{
    QStringList on;
    for (const auto &[name, label] : controls) {
        if (enabled(w, name))
            on << QString::fromUtf8(label);
    }
    return on.join(u' ');
}

// A check or radio box reacts to its indicator and text only, not to its whole width.
inline void click(QAbstractButton *b)
{
    const bool box = qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(6, b->height() / 2) : b->rect().center());
}

inline void click(QWidget *w, const char *name)
{
    click(child<QAbstractButton>(w, name));
}

// keyClicks knows Latin-1 only: other characters arrive as the text of a key event, as an input
// method delivers them. The box's filter sees every key.
inline void typeIn(QWidget *edit, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

inline void retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeIn(edit, text);
}

// Replaces the text of an editable drop-down by typing, as the operator does.
inline void retypeCombo(QWidget *w, const char *name, const QString &text)
{
    auto *combo = child<QComboBox>(w, name);
    retype(combo->lineEdit(), text);
}

// Exports go to the documents folder: keeps them in home, out of the real one.
inline void keepExportsIn(const QTemporaryDir &home)
{
    QVERIFY(home.isValid());
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
}

// Every row of an exported workbook, its cells' texts joined by '|'.
inline QStringList sheetRows(const QString &path)
{
    const SheetData sheet = SheetReader::read(path);
    QStringList rows;
    for (int r = 1; r <= sheet.rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c <= sheet.columnCount(); ++c)
            cells << sheet.text(r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

// Clicks the list line showing the query row.
inline void pickRow(DataGrid *grid, int queryRow)
{
    const int line = grid->listedRows().indexOf(queryRow);
    QVERIFY(line >= 0);
    QTableView *view = grid->view();
    const QRect r = view->visualRect(view->model()->index(line, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

// Clicks the first list line whose field shows text; false when none does.
inline bool pickText(DataGrid *grid, const QString &field, const QString &text)
{
    Query *q = grid->query();
    for (int row = 0; row < q->rowCount(); ++row) {
        if (Query::displayText(q->value(row, q->columnIndex(field))) == text) {
            pickRow(grid, row);
            return q->recNo() == row;
        }
    }
    return false;
}

// One column of a table as stored, read by a connection of its own, sorted.
inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

inline QStringList stored(TestContext &t, const QString &select, const QStringList &fields)
{
    return sorted(t.rows(select, fields));
}

inline void engineDialectRows()
{
    TestDatabase::engineDialectRows();
}

// A window under test; deleted at the end of the test unless it freed itself.
template <class W> class Shown
{
public:
    explicit Shown(W *window) : m_window(window) { window->show(); }
    ~Shown() { delete m_window.data(); }
    Shown(const Shown &) = delete;
    Shown &operator=(const Shown &) = delete;

    W *operator->() const { return m_window.data(); }
    W *get() const { return m_window.data(); }
    bool gone() const { return m_window.isNull(); }

    template <class T> T *child(const char *name) const
    {
        if (!m_window)
            qFatal("no window for widget %s", name);
        return ListWindow::child<T>(m_window.data(), name);
    }
    void click(const char *name) const { ListWindow::click(m_window.data(), name); }

private:
    QPointer<W> m_window;
};

} // namespace ListWindow
