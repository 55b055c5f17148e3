#pragma once

#include <QHeaderView>

// The grid's column headings: a click sorts (the sort indicator flips), and each column that
// offers a filter has a small drop-down button at its right edge; the button or a right-click
// on the heading asks for the filter. A filtered column's heading is bold and its button shows
// a funnel.
// The model answers GridProxyModel's FilterableRole and FilteredRole.
class FilterHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit FilterHeader(QWidget *parent = nullptr);

    // The filter button of a section in viewport coordinates; empty when it has none.
    QRect buttonRect(int logicalIndex) const;

signals:
    void filterRequested(int logicalIndex);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    int buttonWidth() const;
    bool hasButton(int logicalIndex) const;
    bool isFiltered(int logicalIndex) const;
    int buttonAt(const QPoint &pos) const; // -1 outside every button

    int m_pressed = -1; // section whose button the mouse went down on
    int m_hover = -1;
};
