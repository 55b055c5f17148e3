/*
 * Draws the footer line under a table view and places each column's footer text at the x of its
 * heading. It maps the view's viewport into this widget's coordinates, so the cells follow
 * resizing, moving and horizontal scrolling. The constructor ties header, scroll bar and model
 * signals to a repaint. paintEvent asks the proxy model's footerText for each visible column, and
 * tooltips say whether the text is a count or the column's sum. The view and the footer are
 * compared through their common window, so both must live in the same window.
 */
#include "GridFooter.h"

#include "GridProxyModel.h"
#include "QueryModel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolTip>

namespace {

constexpr int Padding = 4;

// A bold copy of the widget's font; sizeHint and paintEvent share it, so the height fits the drawn
// text.
QFont footerFont(const QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    return f;
}

} // namespace

GridFooter::GridFooter(QTableView *view, GridProxyModel *model, QWidget *parent)
    : QWidget(parent), m_view(view), m_model(model)
{
    setObjectName(QStringLiteral("footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // Each signal only schedules a repaint. The footer keeps no state of its own; paintEvent reads
    // everything afresh.
    auto repaint = [this] { update(); };
    QHeaderView *header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(model, &GridProxyModel::listChanged, this, repaint);
    connect(model, &QAbstractItemModel::dataChanged, this, repaint);
    connect(model, &QAbstractItemModel::modelReset, this, repaint);
}

QSize GridFooter::sizeHint() const
{
    // One line of bold text, padding above and below, and one pixel for the top grid line.
    const int h = QFontMetrics(footerFont(this)).height() + 2 * Padding + 1;
    return QSize(100, h);
}

QSize GridFooter::minimumSizeHint() const
{
    // Fixed height: a layout may not squeeze it below one line.
    return sizeHint();
}

// Horizontal offset of the view's viewport from this widget, measured through their shared window;
// e.g. a viewport at window x 40 and a footer at x 10 give 30.
int GridFooter::viewportLeft() const
{
    const QWidget *viewport = m_view->viewport();
    return viewport->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
}

QRect GridFooter::cellRect(int column) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return QRect();
    // sectionViewportPosition already takes off the horizontal scroll, so a column scrolled to the
    // left gets a negative x and is clipped in paintEvent.
    return QRect(viewportLeft() + header->sectionViewportPosition(column), 0,
                 header->sectionSize(column), height());
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QHeaderView *header = m_view->horizontalHeader();
    const int left = viewportLeft();
    const QRect rows(left, 0, m_view->viewport()->width(), height());

    QStyleOptionViewItem opt;
    opt.initFrom(m_view);
    const QColor grid = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &opt, m_view)));
    p.setPen(grid);
    p.drawLine(0, 0, width(), 0);

    // Clipped only after the top line is drawn, so that line spans the whole width while cell text
    // cannot spill outside the viewport's span.
    p.setClipRect(rows);
    p.setFont(footerFont(this));
    const QFontMetrics fm(p.font());
    // Walks visual order so separators and texts follow moved columns; cellRect takes the logical
    // index.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        const QRect cell = cellRect(column);
        if (!cell.isValid() || !cell.intersects(rows))
            continue;
        p.setPen(grid);
        p.drawLine(cell.right(), 0, cell.right(), height());
        const QString text = m_model->footerText(column);
        if (text.isEmpty())
            continue;
        // One pixel less on the right leaves room for the separator drawn on cell.right().
        const QRect inner = cell.adjusted(Padding, 1, -Padding - 1, 0);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter,
                   fm.elidedText(text, Qt::ElideRight, inner.width()));
    }
}

bool GridFooter::event(QEvent *event)
{
    // Finds the column under the pointer. With no column there, or an empty footer, any tooltip is
    // hidden and the event is still consumed.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QHeaderView *header = m_view->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            if (!cellRect(column).contains(help->pos()))
                continue;
            const QString text = m_model->footerText(column);
            if (text.isEmpty())
                break;
            // A count is shown as a total, and a sum is labelled with the column's heading.
            const bool count =
                m_model->queryModel()->column(column).footer == GridColumn::Footer::Count;
            const QString heading = m_model->headerData(column, Qt::Horizontal).toString();
            QToolTip::showText(help->globalPos(),
                               count ? QStringLiteral("总数: %1").arg(text)
                                     : QStringLiteral("%1 合计: %2").arg(heading, text),
                               this);
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}
