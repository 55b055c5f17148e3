/*
 * Shows a rental summary: seven figure labels in a group box and two bar charts, one of monthly
 * income by charge item and one of let and free houses per house type. The constructor only lays
 * these out, and nothing in it fills them. 刷新 (Button1Click) loads Rules::overviewFigures for
 * today and the reminder span into m_figures, and showFigures, showIncomeChart and showKindChart
 * each draw from that one copy. showChart builds a fresh QChart on each refresh, swaps it into its
 * view and frees the old one, with the y axis topped by niceTop.
 */
#include "OverviewUt.h"
#include "FormWidgets.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// Whole cents show with two decimals; a finer amount shows every decimal it has.
QString yuan(const Money &m)
{
    // The test is on units(). A multiple of 100 takes toFixed(2), and any other count takes
    // toString so that no digit is dropped.
    const QString text = m.units() % 100 == 0 ? m.toFixed(2) : m.toString();
    return text + QStringLiteral(" 元");
}

QString orBlank(const QString &name)
{
    // A house type or charge item with an empty name still gets a readable label on the charts.
    return name.isEmpty() ? QStringLiteral("(未填)") : name;
}

QLabel *figure(QWidget *parent, const char *name)
{
    // The figure is bold so it stands apart from its caption in the grid.
    auto *label = named<QLabel>(parent, name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// An axis top a little above the highest value, on a round step, so the bars never touch it;
// at least 5, so the axis's five steps are whole numbers.
double niceTop(double highest)
{
    // At 4 or below, the top is 5, which gives ticks from 0 to 5 in steps of 1.
    if (highest <= 4)
        return 5;
    // step is the power of ten at or below highest: 37 gives 10, and 400 gives 100.
    const double step = std::pow(10.0, std::floor(std::log10(highest)));
    // The first factor whose top reaches 1.05 times highest wins. For 37 the target is 38.85, and
    // 10, 15, 20 and 25 fall short, so the top is 50. For 100 the step is 100 and 150 is the first
    // to reach 105.
    for (double f : {1.0, 1.5, 2.0, 2.5, 5.0, 10.0}) {
        if (f * step >= highest * 1.05)
            return f * step;
    }
    // Reached only when even 10 × step is below 1.05 × highest; for 980 it returns 1000.
    return 10 * step;
}

} // namespace

TOverviewFm::TOverviewFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("OverviewFm"), QStringLiteral("统计概览"), parent,
                 {.deleteOnClose = true, .maximizable = true})
{
    auto *box = new QGroupBox(QStringLiteral("概况"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(box);
    m_let = figure(box, "LetLabel");
    m_free = figure(box, "FreeLabel");
    m_due = figure(box, "DueLabel");
    m_overdue = figure(box, "OverdueLabel");
    m_unpaid = figure(box, "UnpaidLabel");
    m_thisMonth = figure(box, "ThisMonthLabel");
    m_lastMonth = figure(box, "LastMonthLabel");
    const struct
    {
        const char *caption;
        QLabel *value;
        int row;
        int column;
    } cells[] = {{"已租房屋:", m_let, 0, 0},      {"待租房屋:", m_free, 0, 2},
                 {"租金即将到期:", m_due, 1, 0},  {"租金已逾期:", m_overdue, 1, 2},
                 {"未交费用:", m_unpaid, 2, 0},   {"本月收入:", m_thisMonth, 3, 0},
                 {"上月收入:", m_lastMonth, 3, 2}};
    for (const auto &c : cells) {
        grid->addWidget(new QLabel(QString::fromUtf8(c.caption), box), c.row, c.column);
        grid->addWidget(c.value, c.row, c.column + 1);
    }
    // Only the value columns, 1 and 3, take spare width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setHorizontalSpacing(12);

    m_incomeView = new QChartView(this);
    m_incomeView->setObjectName(QStringLiteral("IncomeChart"));
    m_kindView = new QChartView(this);
    m_kindView->setObjectName(QStringLiteral("KindChart"));
    for (QChartView *view : {m_incomeView, m_kindView}) {
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumSize(360, 300);
    }

    const QList<QPushButton *> buttons =
        makeButtons<QPushButton, TOverviewFm>(this, nullptr,
                                              {{"Button1", "刷新", &TOverviewFm::Button1Click},
                                               {"Button2", "关闭", &TOverviewFm::Button2Click}});
    // Taking buttons in the order given, Enter presses 关闭, and 刷新 runs only when clicked.
    buttons[1]->setDefault(true);
    buttons[0]->setAutoDefault(false);

    auto *charts = new QHBoxLayout;
    // The income chart gets three fifths of the width and the kind chart two fifths.
    charts->addWidget(m_incomeView, 3);
    charts->addWidget(m_kindView, 2);
    auto *buttonLine = new QHBoxLayout;
    buttonLine->addStretch(1);
    buttonLine->addWidget(buttons[0]);
    buttonLine->addWidget(buttons[1]);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(charts, 1);
    layout->addLayout(buttonLine);
    resize(980, 640);
}

void TOverviewFm::Button1Click()
{
    // busy lasts to the end of the function, so it covers the query and the drawing after it.
    Connection::BusyScope busy(m_ctx.connection);
    // One query result feeds all three displays, and each refresh replaces it whole.
    m_figures =
        Rules::overviewFigures(m_ctx.connection, QDate::currentDate(), m_ctx.session.remindDays);
    showFigures();
    showIncomeChart();
    showKindChart();
}

void TOverviewFm::Button2Click()
{
    close();
}

void TOverviewFm::showFigures()
{
    const Rules::OverviewFigures &f = m_figures;
    // The rate is let houses over all houses: 7 let and 3 free shows "7 间 (出租率 70.0%)". With no
    // houses at all only "0 间" shows, so the division never sees zero.
    const int houses = f.housesLet + f.housesFree;
    m_let->setText(houses == 0 ? QStringLiteral("0 间")
                               : QStringLiteral("%1 间 (出租率 %2%)")
                                     .arg(f.housesLet)
                                     .arg(100.0 * f.housesLet / houses, 0, 'f', 1));
    m_free->setText(QStringLiteral("%1 间").arg(f.housesFree));
    // f.remindDays is the span the figures were computed with, as passed in by Button1Click.
    m_due->setText(QStringLiteral("%1 户 (%2天内)").arg(f.rentDueSoon).arg(f.remindDays));
    m_overdue->setText(QStringLiteral("%1 户").arg(f.rentOverdue));
    m_unpaid->setText(QStringLiteral("%1 笔, 合计 %2").arg(f.unpaidCharges).arg(yuan(f.unpaidSum)));
    m_thisMonth->setText(yuan(f.incomeThisMonth));
    m_lastMonth->setText(yuan(f.incomeLastMonth));
}

void TOverviewFm::showChart(QChartView *view, const QString &title, QAbstractBarSeries *series,
                            const Categories &categories, double highest, const QString &unit)
{
    // The chart draws its own texts: they take the window's face, which falls back to a
    // Chinese one, rather than the chart theme's.
    auto *chart = new QChart;
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(font().pointSizeF() * 1.2);
    chart->setTitleFont(titleFont);
    chart->setTitle(title);
    chart->legend()->setFont(font());
    chart->legend()->setAlignment(Qt::AlignBottom);
    // A series with no bar sets shows no legend.
    chart->legend()->setVisible(!series->barSets().isEmpty());
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // The chart takes the series here and both axes below, so they are freed along with it.
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(categories.names);
    x->setLabelsFont(font());
    x->setTitleText(categories.title);
    x->setTitleFont(font());
    auto *y = new QValueAxis;
    // Six ticks over 0 to niceTop give five equal steps, and %.0f prints their labels without
    // decimals.
    y->setRange(0, niceTop(highest));
    y->setTickCount(6);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setLabelsFont(font());
    y->setTitleText(unit);
    y->setTitleFont(font());
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // The old chart is taken before setChart so it can be freed once the view holds the new one.
    QChart *old = view->chart();
    view->setChart(chart);
    delete old; // the view lets go of its chart without freeing it
}

void TOverviewFm::showIncomeChart()
{
    auto *series = new QStackedBarSeries;
    // Keeps one total per month across all items, because a stacked bar reaches the sum of its
    // layers rather than the largest single item. Each item's perMonth must be no longer than
    // months.
    QList<double> monthTotals(m_figures.months.size(), 0.0);
    for (const Rules::ItemIncome &item : m_figures.income) {
        // One stacked layer per charge item.
        auto *set = new QBarSet(orBlank(item.item));
        for (int i = 0; i < item.perMonth.size(); ++i) {
            const double v = item.perMonth[i].toDouble();
            set->append(v);
            monthTotals[i] += v;
        }
        series->append(set);
    }
    // Short month labels fit under twelve bars; the years stand once, in the axis title.
    QStringList months;
    for (const QDate &m : m_figures.months)
        months << m.toString(QStringLiteral("M月"));
    // The axis title runs from the first to the last month in yyyy年M月 form, reading months.first()
    // and months.last().
    const QString span = m_figures.months.first().toString(QStringLiteral("yyyy年M月")) +
                         QStringLiteral(" 至 ") +
                         m_figures.months.last().toString(QStringLiteral("yyyy年M月"));
    // The y axis is topped from the tallest month's stacked total.
    showChart(m_incomeView, QStringLiteral("近12个月收入 (按收费项目)"), series, {months, span},
              monthTotals.isEmpty() ? 0 : *std::max_element(monthTotals.begin(), monthTotals.end()),
              QStringLiteral("元"));
}

void TOverviewFm::showKindChart()
{
    auto *series = new QBarSeries;
    auto *let = new QBarSet(QStringLiteral("已租"));
    auto *free = new QBarSet(QStringLiteral("待租"));
    QStringList kinds;
    int highest = 0;
    for (const Rules::KindOccupancy &k : m_figures.kinds) {
        kinds << orBlank(k.kind);
        let->append(k.let);
        free->append(k.free);
        // Bars stand side by side here, so the axis needs the largest single count rather than a
        // sum.
        highest = std::max({highest, k.let, k.free});
    }
    series->append(let);
    // The let set is appended first, so 已租 leads each pair and the legend.
    series->append(free);
    showChart(m_kindView, QStringLiteral("各房屋类型出租情况"), series, {kinds, QString()}, highest,
              QStringLiteral("间"));
}
