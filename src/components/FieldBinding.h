#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class Query;

// Ties edit widgets to fields of a query's current row: they show the row and follow it when
// the row changes; what the operator types goes into the row buffer when written (write() or
// post()), while the query is in insert or edit state.
class FieldBinding : public QObject
{
    Q_OBJECT
public:
    explicit FieldBinding(Query &query, QObject *parent = nullptr);

    void bind(QLineEdit *edit, const QString &field);
    void bind(QComboBox *combo, const QString &field); // editable or not: its current text
    void bind(QDateEdit *edit, const QString &field);
    void bind(QPlainTextEdit *edit, const QString &field);
    void bind(QCheckBox *box, const QString &field);

    // Shows the current row in every bound widget (empty when there is none).
    void show();
    // Writes every bound widget into the current row's buffer. Throws DbError naming the field
    // whose text does not convert; the fields before it are written.
    void write();
    // write(), then the query's post().
    void post();

    Query &query() const { return m_query; }

private:
    enum class Kind
    {
        Line,
        Combo,
        Date,
        Memo,
        Check
    };
    struct Bound
    {
        QWidget *widget;
        Kind kind;
        QString field;
    };
    void add(QWidget *widget, Kind kind, const QString &field);
    void showOne(const Bound &b);

    Query &m_query;
    QList<Bound> m_bound;
    bool m_writing = false; // the buffer changes under write(); the widgets hold the truth then
};
