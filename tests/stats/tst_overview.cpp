/*
 * Tests the statistics overview window on each engine and dialect row. The test fills the house,
 * rental and charge tables with rows dated relative to today, opens the window, and reads its
 * labels and two charts back as text. The helpers turn a chart into strings: bar sets as
 * "label:values" and the horizontal axis as its categories, so a whole chart is checked in one
 * comparison. A second test opens the window on an empty SQLite database.
 */
#include "ListWindow.h"
#include "OverviewUt.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QStackedBarSeries>
#include <QTest>

using namespace ListWindow;

namespace {

// The bar sets of a chart's one series: label and values, "已租:1,2".
QStringList barSets(QChartView *view)
{
    QStringList out;
    const QList<QAbstractSeries *> series = view->chart()->series();
    // Any other number of series yields a single "series: N" line, so a mismatch shows in the
    // compared list instead of failing on a missing series.
    if (series.size() != 1)
        return {QStringLiteral("series: %1").arg(series.size())};
    // The cast assumes the one series is a bar series; both plain and stacked bar series derive
    // from QAbstractBarSeries.
    for (QBarSet *set : static_cast<QAbstractBarSeries *>(series.first())->barSets()) {
        QStringList values;
        for (int i = 0; i < set->count(); ++i)
            values << QString::number(set->at(i), 'g', 12);
        out << set->label() + u':' + values.join(u',');
    }
    return out;
}

QStringList categories(QChartView *view)
{
    const QList<QAbstractAxis *> axes = view->chart()->axes(Qt::Horizontal);
    // With no horizontal axis, or with several, the empty list makes the comparison fail rather
    // than reading a wrong axis.
    if (axes.size() != 1)
        return {};
    return static_cast<QBarCategoryAxis *>(axes.first())->categories();
}

QString label(QWidget *w, const char *name)
{
    return child<QLabel>(w, name)->text();
}

} // namespace

class TestOverviewWindow : public QObject
{
    Q_OBJECT

private slots:
    // The window reads the figures when shown: labels and both charts hold them; 刷新 reads
    // again.
    void showsFigures_data() { engineDialectRows(); }
    void showsFigures()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        // Three days decides which rental ends count as due: yesterday is overdue, today+3 is due
        // and today+4 is neither, which gives 1 户 on each label.
        t.session.remindDays = 3;
        const Dialect &d = t.ctx.dialect();
        const QDate today = QDate::currentDate();
        const QDate first(today.year(), today.month(), 1);
        const QDate lastMonthsEnd = first.addDays(-1);
        // The oldest of the twelve months the income chart spans begins on yearAgo, so a charge
        // paid on it lands in the first bar and one paid a day earlier falls outside.
        const QDate yearAgo = first.addMonths(-11);

        // Three of the four houses have a tenant in 状态 and one is 待租: 3/4 gives 出租率 75.0%.
        for (const auto &[house, kind, state] :
             {std::tuple{"101", "单间", "张三"}, std::tuple{"102", "单间", "待租"},
              std::tuple{"201", "两室一厅", "李四"}, std::tuple{"202", "两室一厅", "王五"}})
            t.execute(QStringLiteral("insert into 房屋表(房号,房屋类型,状态) values(%1,%2,%3)")
                          .arg(d.str(QString::fromUtf8(house)), d.str(QString::fromUtf8(kind)),
                               d.str(QString::fromUtf8(state))));
        for (const QDate &until : {today.addDays(-1), today.addDays(3), today.addDays(4)})
            t.execute(QStringLiteral("insert into 出租表(房号,承租人,zDate) values(%1,%2,%3)")
                          .arg(d.str(u"101"), d.str(u"张三"), d.date(until)));
        // Only paid charges count as income: this month 1500.5 + 0.25 = 1500.75, last month 800.
        // The 999 before the window appears in no figure shown, and the unpaid 620.1 shows only on
        // the unpaid label, with two decimals.
        const struct
        {
            const char *item;
            const char *total;
            const char *state;
            QDate paidOn;
        } charges[] = {{"房租", "1500.5", "已交费", first},
                       {"水电费", "0.25", "已交费", today},
                       {"房租", "800", "已交费", lastMonthsEnd},
                       {"水电费", "33.3333", "已交费", yearAgo},
                       {"房租", "999", "已交费", yearAgo.addDays(-1)},
                       {"房租", "620.1", "未交", today}};
        for (const auto &c : charges)
            t.execute(QStringLiteral("insert into 收费表(房号,项目,合计,状态,交费日期) "
                                     "values(%1,%2,%3,%4,%5)")
                          .arg(d.str(u"101"), d.str(QString::fromUtf8(c.item)),
                               QString::fromLatin1(c.total), d.str(QString::fromUtf8(c.state)),
                               d.date(c.paidOn)));

        auto *w = new TOverviewFm(t.ctx);
        t.ctx.windows.add(w);
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("统计概览"));
        QCOMPARE(label(w, "LetLabel"), QStringLiteral("3 间 (出租率 75.0%)"));
        QCOMPARE(label(w, "FreeLabel"), QStringLiteral("1 间"));
        QCOMPARE(label(w, "DueLabel"), QStringLiteral("1 户 (3天内)"));
        QCOMPARE(label(w, "OverdueLabel"), QStringLiteral("1 户"));
        QCOMPARE(label(w, "UnpaidLabel"), QStringLiteral("1 笔, 合计 620.10 元"));
        QCOMPARE(label(w, "ThisMonthLabel"), QStringLiteral("1500.75 元"));
        QCOMPARE(label(w, "LastMonthLabel"), QStringLiteral("800.00 元"));

        auto *income = child<QChartView>(w, "IncomeChart");
        QStringList months;
        for (int i = 11; i >= 0; --i) {
            const QDate m = first.addMonths(-i);
            months << m.toString("M月");
        }
        QCOMPARE(categories(income), months);
        QCOMPARE(income->chart()->axes(Qt::Horizontal).first()->titleText(),
                 first.addMonths(-11).toString("yyyy年M月") + " 至 " + first.toString("yyyy年M月"));
        // Index 10 of each set is last month and index 11 is this month; 水电费's 33.3333 sits at
        // index 0, the month of yearAgo.
        QCOMPARE(barSets(income), QStringList({"房租:0,0,0,0,0,0,0,0,0,0,800,1500.5",
                                               "水电费:33.3333,0,0,0,0,0,0,0,0,0,0,0.25"}));
        QVERIFY(qobject_cast<QStackedBarSeries *>(income->chart()->series().first()));

        auto *kinds = child<QChartView>(w, "KindChart");
        // 已租 counts 201 and 202 under 两室一厅 and 101 under 单间.
        QCOMPARE(categories(kinds), QStringList({"两室一厅", "单间"}));
        QCOMPARE(barSets(kinds), QStringList({"已租:2,1", "待租:0,1"}));

        // Another copy lets the free house: 刷新 shows it.
        t.execute(QStringLiteral("update 房屋表 set 状态=%1 where 房号=%2")
                      .arg(d.str(u"赵六"), d.str(u"102")));
        click(w, "Button1");
        QCOMPARE(label(w, "LetLabel"), QStringLiteral("4 间 (出租率 100.0%)"));
        // The chart view is looked up again after 刷新, so the check holds whether the refresh
        // reuses the view or rebuilds it.
        QCOMPARE(barSets(kinds = child<QChartView>(w, "KindChart")),
                 QStringList({"已租:2,2", "待租:0,0"}));
        // No prompt may have been shown during loading or refreshing.
        QVERIFY(t.prompts.log().isEmpty());
        click(w, "Button2");
    }

    // With nothing stored the window still opens, with zero figures and empty charts.
    void emptyDatabase()
    {
        TestContext t(Engine::SQLite);
        auto *w = new TOverviewFm(t.ctx);
        t.ctx.windows.add(w);
        w->show();
        // With no houses the let label carries no rate.
        QCOMPARE(label(w, "LetLabel"), QStringLiteral("0 间"));
        QCOMPARE(label(w, "UnpaidLabel"), QStringLiteral("0 笔, 合计 0.00 元"));
        // On an empty database the income chart has no bar sets at all, while the kind chart keeps
        // both of its sets with no values.
        QCOMPARE(barSets(child<QChartView>(w, "IncomeChart")), QStringList());
        QCOMPARE(barSets(child<QChartView>(w, "KindChart")), QStringList({"已租:", "待租:"}));
        QVERIFY(t.prompts.log().isEmpty());
        w->close();
    }
};

QTEST_MAIN(TestOverviewWindow)
#include "tst_overview.moc"
