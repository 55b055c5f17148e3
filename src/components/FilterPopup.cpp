/*
 * Shows one column's filter as a check list of its distinct values. FilterValueModel holds every
 * value with a tick flag, plus the indexes of the values the current search leaves shown.
 * FilterPopup lays a search line, a tristate all box, the list view and the buttons over that
 * model. Clicking a row, pressing Space in the list, clicking the all box and calling setChecked
 * each change ticks in the model and then call updateState, which sets the all box and enables OK
 * only while some shown value is ticked. OK, Return in the search line and Return or Enter in the
 * list all go through accept, which emits the ticked shown values and whether the column needs no
 * filter, then closes the popup, which deletes itself.
 */
#include "FilterPopup.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

// The values with their ticks; a search shows only the values containing its text. A plain list
// model rather than list widget items, so a column with 100,000 distinct values opens at once.
class FilterValueModel : public QAbstractListModel
{
public:
    // m_checked keeps one char per value, 0 or 1, in the order of values. m_shown starts as every
    // index from 0 to n-1, so until a search the view's row i is value i.
    FilterValueModel(const QStringList &values, const QStringList &checked, QObject *parent)
        : QAbstractListModel(parent), m_values(values), m_checked(values.size(), 0),
          m_shown(values.size())
    {
        // Ticks are matched by text through a set, at one lookup per value even for 100,000
        // values. A checked entry that is not among the values is ignored, and duplicate values
        // get the same tick.
        const QSet<QString> ticked(checked.cbegin(), checked.cend());
        for (int i = 0; i < values.size(); ++i)
            m_checked[i] = ticked.contains(values[i]);
        std::iota(m_shown.begin(), m_shown.end(), 0);
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat list: only the root has rows.
        return parent.isValid() ? 0 : int(m_shown.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // View rows index m_shown, not m_values; the row is turned into a value index through it,
        // so a narrowed list still reads the right value.
        if (!index.isValid() || index.row() >= m_shown.size())
            return QVariant();
        const int i = m_shown[index.row()];
        if (role == Qt::DisplayRole)
            return m_values[i];
        if (role == Qt::CheckStateRole)
            return m_checked[i] ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }

    // Not user-checkable: a click anywhere on the line toggles it (the popup does that).
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // ItemIsUserCheckable is left out, so the view never flips the box itself; ticks change
        // only through toggle, set and setShown.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

    // Takes a view row, so under a search row 0 is the first matching value. Rows out of range are
    // ignored.
    void toggle(int row)
    {
        if (row < 0 || row >= m_shown.size())
            return;
        char &c = m_checked[m_shown[row]];
        // Flips between 0 and 1.
        c = !c;
        emit dataChanged(index(row), index(row), {Qt::CheckStateRole});
    }

    // Finds the first value with this text and ignores a text that is not listed. The tick changes
    // even when the search hides the value; only a shown row is repainted.
    void set(const QString &value, bool checked)
    {
        const int i = int(m_values.indexOf(value));
        if (i < 0)
            return;
        m_checked[i] = checked;
        const int row = int(m_shown.indexOf(i));
        if (row >= 0)
            emit dataChanged(index(row), index(row), {Qt::CheckStateRole});
    }

    // Sets only the values the search shows; hidden values keep their ticks.
    void setShown(bool checked)
    {
        for (int i : std::as_const(m_shown))
            m_checked[i] = checked;
        if (!m_shown.isEmpty())
            emit dataChanged(index(0), index(int(m_shown.size()) - 1), {Qt::CheckStateRole});
    }

    // A reset rather than row moves, since any subset may remain. An empty text shows every value;
    // otherwise matching is a case-insensitive substring, e.g. "ab" keeps "CAB" and "abc".
    void search(const QString &text)
    {
        beginResetModel();
        m_shown.clear();
        for (int i = 0; i < m_values.size(); ++i) {
            if (text.isEmpty() || m_values[i].contains(text, Qt::CaseInsensitive))
                m_shown.append(i);
        }
        endResetModel();
    }

    // Counted afresh on each call over the shown values; updateState needs it after every change.
    int shownChecked() const
    {
        int n = 0;
        for (int i : m_shown)
            n += m_checked[i] ? 1 : 0;
        return n;
    }
    int shownCount() const { return int(m_shown.size()); }
    // Looks over all values, shown or hidden; accept pairs it with an empty search.
    bool allChecked() const { return !m_checked.contains(0); }

    QStringList values() const { return m_values; }
    // Only shown and ticked values, in the order of values. OK under a search therefore keeps just
    // what the search matched and the user ticked.
    QStringList checkedShown() const
    {
        QStringList out;
        for (int i : m_shown) {
            if (m_checked[i])
                out.append(m_values[i]);
        }
        return out;
    }

private:
    QStringList m_values;
    QVector<char> m_checked;
    QVector<int> m_shown;
};

// As a Qt::Popup the frame closes on a click outside it. WA_DeleteOnClose destroys it on every
// close (OK, cancel, clear-all or a click outside), so any pointer to it goes stale once it
// closes.
FilterPopup::FilterPopup(const QStringList &values, const QStringList &checked, bool anyFilter,
                         QWidget *parent)
    : QFrame(parent, Qt::Popup), m_model(new FilterValueModel(values, checked, this))
{
    setObjectName(QStringLiteral("filterPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("filterSearch"));
    m_search->setPlaceholderText(QStringLiteral("搜索"));
    m_search->setClearButtonEnabled(true);

    m_all = new QCheckBox(QStringLiteral("全选"), this);
    m_all->setObjectName(QStringLiteral("filterAll"));
    // Tristate so updateState can show a partial tick; a click goes to allClicked, which sets
    // plain ticks on the values.
    m_all->setTristate(true);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("filterValues"));
    // Every row is one line high, so the view need not measure each of many rows.
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setModel(m_model);
    // The filter takes Space and Return from the list before the view does; see eventFilter.
    m_list->installEventFilter(this);

    auto *clearAll = new QPushButton(QStringLiteral("清除全部筛选"), this);
    clearAll->setObjectName(QStringLiteral("filterClearAll"));
    clearAll->setEnabled(anyFilter);
    // Turning auto-default off on clear-all and cancel leaves OK as the only default button, so
    // Return in the frame presses OK.
    clearAll->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("filterOk"));
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("filterCancel"));
    cancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(clearAll);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(m_search);
    layout->addWidget(m_all);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_search, &QLineEdit::textChanged, this, &FilterPopup::searchChanged);
    // Return in the search line accepts at once, with the narrowed list.
    connect(m_search, &QLineEdit::returnPressed, this, &FilterPopup::accept);
    connect(m_all, &QCheckBox::clicked, this, &FilterPopup::allClicked);
    // A click anywhere on a row toggles it, since the items are not user-checkable.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        m_model->toggle(index.row());
        updateState();
    });
    connect(m_ok, &QPushButton::clicked, this, &FilterPopup::accept);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(clearAll, &QPushButton::clicked, this, [this] {
        emit clearAllRequested();
        // The request goes out before the popup closes and deletes itself.
        close();
    });
    // Sets the all box and OK from the initial ticks; with nothing ticked OK starts disabled.
    updateState();
}

FilterPopup::~FilterPopup() = default;

void FilterPopup::popup(const QPoint &globalPos, int minimumWidth)
{
    // Tall enough for up to 14 values without scrolling, never taller.
    const int rowHeight = m_model->shownCount() > 0
                              ? qMax(m_list->sizeHintForRow(0), fontMetrics().height())
                              : fontMetrics().height() + 4;
    // With 2 values the list still gets room for 4 rows; with 30 it gets 14 and scrolls.
    const int rows = qBound(4, m_model->shownCount(), 14);
    // Adds the frame on both sides plus a few pixels of slack; adjustSize then fits the popup
    // around the fixed list height.
    m_list->setFixedHeight(rows * rowHeight + 2 * m_list->frameWidth() + 4);
    adjustSize();
    // The width is the largest of the laid-out width, the caller's minimum and a width derived
    // from the average character width, so short values still get a box that holds typical text.
    resize(std::max({width(), minimumWidth, 18 * fontMetrics().averageCharWidth() + 140}),
           height());
    QPoint pos = globalPos;
    QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = this->screen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        // qMax keeps the upper bound at least the lower one when the popup is wider or taller than
        // the screen, so qBound stays valid and the popup pins to the screen's left or top edge.
        pos.setX(qBound(avail.left(), pos.x(), qMax(avail.left(), avail.right() - this->width())));
        pos.setY(qBound(avail.top(), pos.y(), qMax(avail.top(), avail.bottom() - this->height())));
    }
    move(pos);
    show();
    // Focus goes to the search line so typing narrows the list at once.
    m_search->setFocus();
}

QStringList FilterPopup::values() const
{
    return m_model->values();
}

QStringList FilterPopup::checkedValues() const
{
    return m_model->checkedShown();
}

void FilterPopup::setChecked(const QString &value, bool checked)
{
    // Followed by updateState, so the all box and OK follow a change made from outside.
    m_model->set(value, checked);
    updateState();
}

void FilterPopup::accept()
{
    // Return in the search line and in the list reaches accept even while OK is disabled; this
    // guard makes Return do nothing while no shown value is ticked.
    if (!m_ok->isEnabled())
        return;
    // True only with no search and every value ticked, shown or not. Any search makes it false,
    // even one that matches every value.
    const bool all = m_search->text().isEmpty() && m_model->allChecked();
    emit accepted(checkedValues(), all);
    close();
}

void FilterPopup::searchChanged(const QString &text)
{
    m_model->search(text);
    updateState();
}

void FilterPopup::allClicked()
{
    // The box acts on the values shown; tick all unless all are ticked already.
    m_model->setShown(m_model->shownChecked() < m_model->shownCount());
    updateState();
}

void FilterPopup::updateState()
{
    const int shown = m_model->shownCount();
    const int checked = m_model->shownChecked();
    // For example, 3 of 5 shown values ticked gives a partial tick; hidden values do not count.
    m_all->setCheckState(checked == 0       ? Qt::Unchecked
                         : checked == shown ? Qt::Checked
                                            : Qt::PartiallyChecked);
    // A search that matches nothing disables the box, and OK as well, since checked is then 0.
    m_all->setEnabled(shown > 0);
    m_ok->setEnabled(checked > 0);
}

// Space toggles the current row as a click would, and Return or Enter accepts; other keys go on to
// the list.
bool FilterPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && m_list->currentIndex().isValid()) {
            m_model->toggle(m_list->currentIndex().row());
            updateState();
            // Consumed, so the view does not also act on Space.
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
