#include "Overview.h"

#include "Connection.h"
#include "Dates.h"
#include "RentDue.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace Rules {

namespace {

const QString Free = QStringLiteral("待租");
const QString Paid = QStringLiteral("已交费");

// Names as the engine spells them, for statements written in its own SQL.
class Names
{
public:
    explicit Names(Engine engine) : m_engine(engine) {}
    QString operator()(const char *name) const
    {
        return Schema::engineIdentifier(QString::fromUtf8(name), m_engine);
    }

    // The exact sum of an amount column in ten-thousandths, as an integer. SQLite keeps amounts
    // as numbers of its own, whose sum would be binary floating point: each one is turned into
    // whole ten-thousandths first. The server's numeric sum is exact already.
    QString unitsSum(const char *column) const
    {
        const QString c = (*this)(column);
        return m_engine == Engine::SQLite
                   ? QStringLiteral("SUM(CAST(ROUND(%1*10000) AS INTEGER))").arg(c)
                   : QStringLiteral("CAST(SUM(%1)*10000 AS BIGINT)").arg(c);
    }

private:
    Engine m_engine;
};

qint64 number(const QSqlQuery &q, int column)
{
    return q.value(column).toLongLong(); // null (no rows) counts as 0
}

QDate firstOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

void readOccupancy(Connection &c, const Names &n, OverviewFigures &f)
{
    QSqlQuery q = c.runNative(
        QStringLiteral("SELECT %1, SUM(CASE WHEN %2 = ? THEN 0 ELSE 1 END), "
                       "SUM(CASE WHEN %2 = ? THEN 1 ELSE 0 END) FROM %3 WHERE %2 IS NOT NULL "
                       "GROUP BY %1")
            .arg(n("房屋类型"), n("状态"), n("房屋表")),
        {Free, Free});
    while (q.next()) {
        KindOccupancy k{q.value(0).toString(), int(number(q, 1)), int(number(q, 2))};
        f.housesLet += k.let;
        f.housesFree += k.free;
        f.kinds.append(k);
    }
    // The most common kind first; equal ones in name order.
    std::sort(f.kinds.begin(), f.kinds.end(), [](const KindOccupancy &a, const KindOccupancy &b) {
        const int ah = a.let + a.free, bh = b.let + b.free;
        return ah != bh ? ah > bh : a.kind < b.kind;
    });
}

void readRentDue(Connection &c, const Names &n, OverviewFigures &f)
{
    const QString today = Dates::dateText(f.today);
    QSqlQuery q =
        c.runNative(QStringLiteral("SELECT SUM(CASE WHEN %1 < ? THEN 1 ELSE 0 END), "
                                   "SUM(CASE WHEN %1 < ? THEN 0 ELSE 1 END) FROM %2 WHERE %1 <= ?")
                        .arg(n("zDate"), n("出租表")),
                    {today, today, Dates::dateText(rentDueBy(f.today, f.remindDays))});
    if (q.next()) {
        f.rentOverdue = int(number(q, 0));
        f.rentDueSoon = int(number(q, 1));
    }
}

void readUnpaid(Connection &c, const Names &n, OverviewFigures &f)
{
    QSqlQuery q =
        c.runNative(QStringLiteral("SELECT COUNT(*), %1 FROM %2 WHERE %3 IS NULL OR %3 <> ?")
                        .arg(n.unitsSum("合计"), n("收费表"), n("状态")),
                    {Paid});
    if (q.next()) {
        f.unpaidCharges = int(number(q, 0));
        f.unpaidSum = Money::fromUnits(number(q, 1));
    }
}

// Summed per day and fee item (in the order of the index that covers it, so the engine needs no
// sorting of its own); the days are gathered into months here.
void readIncome(Connection &c, const Names &n, OverviewFigures &f)
{
    const QDate current = firstOfMonth(f.today);
    for (int i = OverviewMonths - 1; i >= 0; --i)
        f.months.append(Dates::addMonths(current, -i));
    const QDate start = f.months.first();
    QSqlQuery q =
        c.runNative(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? AND %1 >= ? AND %1 < ? "
                                   "GROUP BY %1, %2")
                        .arg(n("交费日期"), n("项目"), n.unitsSum("合计"), n("收费表"), n("状态")),
                    {Paid, Dates::dateText(start), Dates::dateText(Dates::addMonths(current, 1))});
    QHash<QString, int> itemIndex;
    while (q.next()) {
        const QDate day = q.value(0).toDate();
        const int month = (day.year() - start.year()) * 12 + day.month() - start.month();
        if (month < 0 || month >= OverviewMonths)
            continue; // cannot happen within the range asked for
        const QString item = q.value(1).toString();
        auto it = itemIndex.find(item);
        if (it == itemIndex.end()) {
            it = itemIndex.insert(item, int(f.income.size()));
            f.income.append({item, QList<Money>(OverviewMonths), Money()});
        }
        ItemIncome &row = f.income[*it];
        const Money amount = Money::fromUnits(number(q, 2));
        row.perMonth[month] += amount;
        row.total += amount;
        if (month == OverviewMonths - 1)
            f.incomeThisMonth += amount;
        else if (month == OverviewMonths - 2)
            f.incomeLastMonth += amount;
    }
    // The largest item lies at the bottom of each stack; equal ones keep the name order.
    std::sort(f.income.begin(), f.income.end(), [](const ItemIncome &a, const ItemIncome &b) {
        return a.total != b.total ? a.total > b.total : a.item < b.item;
    });
}

} // namespace

OverviewFigures overviewFigures(Connection &connection, const QDate &today, int remindDays)
{
    OverviewFigures f;
    f.today = today;
    f.remindDays = remindDays;
    const Names names(connection.engine());
    Transaction snapshot(connection, Transaction::ReadSnapshot);
    readOccupancy(connection, names, f);
    readRentDue(connection, names, f);
    readUnpaid(connection, names, f);
    readIncome(connection, names, f);
    snapshot.commit();
    return f;
}

} // namespace Rules
