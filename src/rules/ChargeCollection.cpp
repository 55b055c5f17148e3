/*
 * Collecting a charge marks it paid with an update that only matches while the row is still
 * unpaid, then rereads the row and carries the payment onto its house's tenancy; deleting a charge
 * logs it and then removes it. Each runs under a Transaction guard, and every early return before
 * commit() leaves the guard to roll back what was written.
 */
#include "ChargeCollection.h"

#include "Connection.h"
#include "Dates.h"
#include "EventLog.h"
#include "Money.h"
#include "Query.h"

namespace Rules {

namespace {

const QString Unpaid = QStringLiteral("未交");
const QString Paid = QStringLiteral("已交费");
// Days added to zDate per collected rent, counted in days rather than calendar months: a zDate of
// day D becomes day D+30.
constexpr int PeriodDays = 30;

} // namespace

QString notUnpaidMessage()
{
    return QStringLiteral("这笔费用已经不是未交状态(可能已在别处收取),没有再收!");
}

CollectOutcome collectCharge(Connection &connection, qint64 id, const QString &user,
                             const QDate &today)
{
    const Dialect &d = connection.dialect();
    // Built from the integer id, so it needs no quoting; the same clause serves the update and the
    // reread.
    const QString where = QStringLiteral(" where id=") + QString::number(id);
    Transaction tx(connection);
    // Only a charge still unpaid changes: a copy that collected it first wins, this one stops.
    const int changed = connection.execute(
        QStringLiteral("update 收费表 set 登记人=") + d.str(user) + QStringLiteral(",状态=") +
        d.str(Paid) + QStringLiteral(",交费日期=") + d.str(Dates::dateText(today)) + where +
        QStringLiteral(" and 状态=") + d.str(Unpaid));
    // Zero rows when the id does not exist or the status is anything but 未交; nothing is committed,
    // so the guard discards the transaction.
    if (changed == 0)
        return CollectOutcome::NotUnpaid;

    // Reread after the update to get the house number, meter reading and rent the tenancy needs.
    Query charge(connection);
    charge.setSql(QStringLiteral("select * from 收费表") + where);
    charge.open();

    Query tenancy(connection);
    tenancy.setSql(QStringLiteral("select * from 出租表 where 房号=") +
                   d.str(charge.text(u"房号")));
    tenancy.open();
    // The charge stays paid: the update is committed even with no tenancy to bring forward.
    if (tenancy.isEmpty()) {
        tx.commit();
        return CollectOutcome::CollectedAlone;
    }
    // Only the first row is changed when several tenancies share the house number.
    tenancy.first();
    tenancy.edit();
    tenancy.setValue(u"最新交费日期", Dates::dateText(today));
    const QVariant power = charge.value(u"本次电数");
    // A null reading or a reading of 0 leaves the tenancy's 电数 as it was.
    if (power.isValid() && power.toLongLong() != 0)
        tenancy.setValue(u"电数", QString::number(power.toLongLong()));
    const QVariant rent = charge.value(u"房租");
    const QVariant end = tenancy.value(u"zDate");
    // Only a positive rent moves zDate, and only when the tenancy has one: a null zDate stays
    // null.
    if (rent.isValid() && rent.value<Money>() > Money() && end.isValid())
        tenancy.setValue(u"zDate", Dates::dateText(Dates::addDays(end.toDate(), PeriodDays)));
    tenancy.post();
    tx.commit();
    return CollectOutcome::Collected;
}

void deleteCharge(Connection &connection, Query &charges, const QString &user,
                  const QDateTime &when)
{
    // Read before the row is removed, since the current row is gone afterwards.
    const QString remark =
        EventLog::chargeRemark(charges.text(u"房号"), charges.text(u"项目"), charges.text(u"合计"));
    Transaction tx(connection);
    Query log(connection);
    // The log line is written first; if remove() throws, the guard rolls the log line back with
    // it.
    EventLog::write(log, connection.dialect(), EventLog::Event::ChargeDeleted, user, remark, when);
    charges.remove();
    tx.commit();
}

} // namespace Rules
