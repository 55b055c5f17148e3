#include "ChargeImport.h"

#include "Connection.h"
#include "DbError.h"
#include "Money.h"
#include "Query.h"

#include <cmath>

namespace Rules {

namespace {

// Sheet columns (0-based) that hold amounts or meter readings.
constexpr int NumberColumns[] = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
// Written bare into the statement: they must be numbers.
constexpr int BareColumns[] = {13, 14, 6, 7, 8};

} // namespace

const QStringList &importFieldNames()
{
    static const QStringList names{
        QStringLiteral("房号"),        QStringLiteral("承租人"),   QStringLiteral("电费"),
        QStringLiteral("水费"),        QStringLiteral("房租"),     QStringLiteral("其他费"),
        QStringLiteral("供暖费"),      QStringLiteral("卫生费"),   QStringLiteral("停车费"),
        QStringLiteral("合计"),        QStringLiteral("项目"),     QStringLiteral("上次电数"),
        QStringLiteral("本次电数"),    QStringLiteral("上次水数"), QStringLiteral("本次水数"),
        QStringLiteral("承租方负责人")};
    return names;
}

QString importNumberText(const QString &text)
{
    if (const auto m = Money::parse(text))
        return m->toString();
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(value)) {
        if (const auto m = Money::fromDouble(value))
            return m->toString();
    }
    return text;
}

ImportResult importChargeRow(Connection &connection, const QStringList &cellsIn,
                             const QString &user)
{
    const Dialect &d = connection.dialect();
    QStringList c = cellsIn.mid(0, ImportColumns);
    while (c.size() < ImportColumns)
        c.append(QString());
    for (QString &text : c)
        text = text.trimmed();

    ImportResult result;
    Transaction tx(connection);
    if (c[ImportTenant].isEmpty()) {
        Query tenancy(connection);
        tenancy.setSql(QStringLiteral("select * from 出租表 where 房号=") +
                       d.str(c[ImportHouseNo]));
        tenancy.open();
        // A tenancy without a tenant leaves the tenant empty.
        if (!tenancy.isEmpty())
            c[ImportTenant] = tenancy.text(u"承租人").trimmed();
    }
    if (c[ImportItem].isEmpty())
        c[ImportItem] = QStringLiteral("房租");
    for (int i : NumberColumns) {
        if (c[i].isEmpty())
            c[i] = QStringLiteral("0");
        else
            c[i] = importNumberText(c[i]);
    }
    result.houseNo = c[ImportHouseNo];
    result.item = c[ImportItem];
    for (int i : BareColumns) {
        if (!Money::parse(c[i])) {
            result.reason = importFieldNames()[i] + QStringLiteral("不是数字: ") + c[i];
            return result;
        }
    }

    auto q = [&d, &c](int i) { return d.str(c[i]); };
    const QString statement =
        QStringLiteral(
            "insert into 收费表(房号,承租人,上次电数,本次电数,电费,水费,房租,其他费,"
            "合计,状态,备注,项目,负责人,上次水数,本次水数,供暖费,卫生费,停车费) values(") +
        QStringList{q(0),
                    q(1),
                    q(11),
                    q(12),
                    q(2),
                    q(3),
                    q(4),
                    q(5),
                    q(9),
                    d.str(u"未交"),
                    d.str(user + QStringLiteral("excel导入的")),
                    q(10),
                    q(15),
                    c[13],
                    c[14],
                    c[6],
                    c[7],
                    c[8]}
            .join(u',') +
        u')';
    try {
        connection.execute(statement);
        tx.commit();
    } catch (const DbError &e) {
        result.reason = e.message();
        return result; // the guard rolls the row back
    }
    result.imported = true;
    return result;
}

} // namespace Rules
