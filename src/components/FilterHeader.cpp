/*
 * A horizontal header whose filterable sections carry a small drop-down button at their right end.
 * Whether a section has a button, and whether it is filtered, come from the model's header data. A
 * filtered column paints as a bold heading with a funnel; any other filterable column gets a faint
 * arrow. The header tracks hover and press on the buttons itself and passes other mouse input to
 * the ordinary header. It emits filterRequested on a completed click or a right-click.
 */
#include "FilterHeader.h"

#include "GridProxyModel.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

FilterHeader::FilterHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    setHighlightSections(false);
    // Tracking on the viewport lets mouseMoveEvent update the hover look with no mouse button
    // held.
    viewport()->setMouseTracking(true);
}

int FilterHeader::buttonWidth() const
{
    return qMax(14, fontMetrics().height());
}

bool FilterHeader::hasButton(int logicalIndex) const
{
    return model() && logicalIndex >= 0 &&
           model()
               ->headerData(logicalIndex, Qt::Horizontal, GridProxyModel::FilterableRole)
               .toBool();
}

bool FilterHeader::isFiltered(int logicalIndex) const
{
    return model() &&
           model()->headerData(logicalIndex, Qt::Horizontal, GridProxyModel::FilteredRole).toBool();
}

QRect FilterHeader::buttonRect(int logicalIndex) const
{
    if (!hasButton(logicalIndex) || isSectionHidden(logicalIndex))
        return QRect();
    const int x = sectionViewportPosition(logicalIndex);
    const int w = sectionSize(logicalIndex);
    // The button takes at most half the section: with a 16-pixel font line, a 20-pixel section
    // gets a 10-pixel button.
    const int bw = qMin(buttonWidth(), w / 2);
    return QRect(x + w - bw, 0, bw, viewport()->height());
}

int FilterHeader::buttonAt(const QPoint &pos) const
{
    const int section = logicalIndexAt(pos);
    if (section < 0)
        return -1;
    QRect r = buttonRect(section);
    // The section's edge stays a resize handle.
    r.setRight(r.right() - style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this));
    return r.contains(pos) ? section : -1;
}

void FilterHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // A filtered heading is bold, in the header's own font.
    QFont font = painter->font();
    font.setBold(isFiltered(logicalIndex));
    painter->setFont(font);
    // Sections without a filter, and sections narrower than two button widths, get the plain
    // heading only.
    if (!hasButton(logicalIndex) || rect.width() < 2 * buttonWidth()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const int bw = buttonWidth();
    // rect.right() is the last pixel inside the rect, hence the +1 that puts the button flush with
    // the right edge.
    const QRect button(rect.right() - bw + 1, rect.top(), bw, rect.height());
    // The heading and its sort arrow keep clear of the button. The style leaves its own clip
    // behind, hence the save around it.
    painter->save();
    QHeaderView::paintSection(painter, rect.adjusted(0, 0, -bw, 0), logicalIndex);
    painter->restore();

    painter->save();
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = button;
    opt.section = logicalIndex;
    opt.orientation = Qt::Horizontal;
    opt.position = QStyleOptionHeader::Middle;
    opt.state |= QStyle::State_Raised | QStyle::State_Horizontal;
    if (m_hover == logicalIndex)
        opt.state |= QStyle::State_MouseOver;
    if (m_pressed == logicalIndex)
        opt.state |= QStyle::State_Sunken;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const QPointF c = QRectF(button).center();
    // The glyph spans 55% of the button's shorter side; a 16-pixel button gives s = 8.8.
    const qreal s = qMin(button.width(), button.height()) * 0.55;
    QPainterPath path;
    if (isFiltered(logicalIndex)) {
        // A funnel in the highlight colour: this column narrows the list.
        path.moveTo(c.x() - s / 2, c.y() - s / 2);
        path.lineTo(c.x() + s / 2, c.y() - s / 2);
        path.lineTo(c.x() + s * 0.1, c.y() + s * 0.05);
        path.lineTo(c.x() + s * 0.1, c.y() + s / 2);
        path.lineTo(c.x() - s * 0.1, c.y() + s * 0.38);
        path.lineTo(c.x() - s * 0.1, c.y() + s * 0.05);
        path.closeSubpath();
        painter->setBrush(palette().color(QPalette::Highlight));
    } else {
        path.moveTo(c.x() - s * 0.35, c.y() - s * 0.15);
        path.lineTo(c.x() + s * 0.35, c.y() - s * 0.15);
        path.lineTo(c.x(), c.y() + s * 0.25);
        path.closeSubpath();
        QColor arrow = palette().color(QPalette::ButtonText);
        // The plain arrow is dimmed unless the pointer is on this button.
        if (m_hover != logicalIndex)
            arrow.setAlphaF(0.55f);
        painter->setBrush(arrow);
    }
    painter->drawPath(path);
    painter->restore();
}

QSize FilterHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Adding the button width keeps columns sized to their contents from putting the button over
    // the heading text.
    if (hasButton(logicalIndex))
        size.rwidth() += buttonWidth();
    return size;
}

void FilterHeader::mousePressEvent(QMouseEvent *event)
{
    const int section =
        event->button() == Qt::LeftButton ? buttonAt(event->position().toPoint()) : -1;
    if (section < 0) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    m_pressed = section;
    viewport()->update();
    event->accept();
}

void FilterHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed < 0) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    const int section = m_pressed;
    m_pressed = -1;
    viewport()->update();
    event->accept();
    // The filter opens only when the release lands on the button that was pressed, so dragging off
    // it cancels.
    if (buttonAt(event->position().toPoint()) == section)
        emit filterRequested(section);
}

void FilterHeader::mouseMoveEvent(QMouseEvent *event)
{
    const int hover = buttonAt(event->position().toPoint());
    if (hover != m_hover) {
        m_hover = hover;
        viewport()->update();
    }
    if (m_pressed >= 0) {
        event->accept();
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void FilterHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a button is consumed here, so it never reaches the base header's
    // double-click handling.
    if (buttonAt(event->position().toPoint()) >= 0) {
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

void FilterHeader::contextMenuEvent(QContextMenuEvent *event)
{
    const int section = logicalIndexAt(event->pos());
    // A right-click anywhere on a filterable section opens its filter, not only on the button.
    // Outside any section, logicalIndexAt gives -1 and hasButton is false.
    if (hasButton(section)) {
        event->accept();
        emit filterRequested(section);
        return;
    }
    QHeaderView::contextMenuEvent(event);
}

bool FilterHeader::viewportEvent(QEvent *event)
{
    // Leaving the viewport clears the hover, so the arrow goes back to its dimmed look.
    if (event->type() == QEvent::Leave && m_hover >= 0) {
        m_hover = -1;
        viewport()->update();
    }
    return QHeaderView::viewportEvent(event);
}
