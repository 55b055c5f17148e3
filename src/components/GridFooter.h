#pragma once

#include <QWidget>

class GridProxyModel;
class QTableView;

// The line under a grid's rows: each column's footer (count or sum of the rows listed) in a
// cell exactly under the column, following its width, its place and the horizontal scroll.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    GridFooter(QTableView *view, GridProxyModel *model, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The cell of a column in this widget's coordinates (before clipping to the rows' width).
    QRect cellRect(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    int viewportLeft() const;

    QTableView *m_view;
    GridProxyModel *m_model;
};
