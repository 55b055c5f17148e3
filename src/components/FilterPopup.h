#pragma once

#include <QFrame>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QListView;
class QPushButton;
class FilterValueModel;

// The drop-down under a heading: the column's distinct values with check boxes, a search line
// that narrows the list, "全选", OK / cancel and "清除全部筛选". Child widgets carry object names
// (filterSearch, filterAll, filterValues, filterOk, filterCancel, filterClearAll).
class FilterPopup : public QFrame
{
    Q_OBJECT
public:
    // checked: the values ticked; every value when the column has no filter.
    FilterPopup(const QStringList &values, const QStringList &checked, bool anyFilter,
                QWidget *parent = nullptr);
    ~FilterPopup() override;

    // Opens under the given global point, kept on the screen.
    void popup(const QPoint &globalPos, int minimumWidth);

    QStringList values() const;        // in the order shown
    QStringList checkedValues() const; // ticked and shown (a search narrows the choice)
    void setChecked(const QString &value, bool checked);

signals:
    // all: every value ticked with no search, i.e. the column needs no filter.
    void accepted(const QStringList &values, bool all);
    void clearAllRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void accept();
    void searchChanged(const QString &text);
    void allClicked();
    void updateState();

    FilterValueModel *m_model;
    QLineEdit *m_search;
    QCheckBox *m_all;
    QListView *m_list;
    QPushButton *m_ok;
};
