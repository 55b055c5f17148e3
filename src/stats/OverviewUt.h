#pragma once

#include "Overview.h"
#include "TaskWindow.h"

#include <QStringList>

class QAbstractBarSeries;
class QChartView;
class QLabel;

// 统计概览: the office's figures (occupancy, rent due, unpaid charges, income) and two charts,
// the last twelve months' income stacked by fee item and the houses let and free per house kind.
// Read afresh each time the window is shown and on 刷新.
//
// Widgets: LetLabel, FreeLabel, DueLabel, OverdueLabel, UnpaidLabel, ThisMonthLabel,
// LastMonthLabel; IncomeChart, KindChart (chart views); Button1 刷新, Button2 关闭.
class TOverviewFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TOverviewFm(AppContext &ctx, QWidget *parent = nullptr);

    void FormShow() override { Button1Click(); }
    void Button1Click(); // 刷新
    void Button2Click(); // 关闭

    const Rules::OverviewFigures &figures() const { return m_figures; }

private:
    void showFigures();
    void showIncomeChart();
    void showKindChart();
    // Puts a new chart of series over categories into view, its value axis up to a round value
    // above highest; the view's former chart is freed.
    struct Categories
    {
        QStringList names;
        QString title; // under the names; empty for none
    };
    void showChart(QChartView *view, const QString &title, QAbstractBarSeries *series,
                   const Categories &categories, double highest, const QString &unit);

    Rules::OverviewFigures m_figures;
    QLabel *m_let;
    QLabel *m_free;
    QLabel *m_due;
    QLabel *m_overdue;
    QLabel *m_unpaid;
    QLabel *m_thisMonth;
    QLabel *m_lastMonth;
    QChartView *m_incomeView;
    QChartView *m_kindView;
};
