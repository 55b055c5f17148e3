/*
 * Lets a house, checks a tenancy out and saves an edited tenancy, each inside one transaction.
 * Letting claims the house in 房屋表 first and only then inserts the tenancy row. Check-out frees the
 * house, copies the current row to the archive table, logs the removal and removes the row. Saving
 * posts the edited row and logs it, and puts the set back to its pending state when either step
 * throws.
 */
#include "Tenancy.h"

#include "Connection.h"
#include "Dates.h"
#include "EventLog.h"
#include "Query.h"

namespace Rules {

namespace {

// The 状态 of a house that is free to let.
const QString Free = QStringLiteral("待租");

} // namespace

LetOutcome letHouse(Connection &connection, const LetRequest &r)
{
    const Engine e = connection.engine();
    const QString tenant = r.tenant.trimmed();
    Transaction tx(connection);
    // Another copy may have let the house since the lookup: only a free house changes.
    const int changed = connection.runPrepared(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 = ?")
            .arg(Schema::engineIdentifier(u"房屋表", e), Schema::engineIdentifier(u"状态", e),
                 Schema::engineIdentifier(u"房号", e)),
        {tenant, r.houseNo, Free});
    // Nothing was touched, and tx is never committed.
    if (changed == 0)
        return LetOutcome::NotFree;

    // Only the parking fee gets a default; every other text passes through trimmed, blanks
    // included.
    const QString parking = r.parking.trimmed().isEmpty() ? QStringLiteral("0") : r.parking;
    // The table holds references into r and to parking, so it is only used in the loop below while
    // both are alive.
    const struct
    {
        const char *field;
        const QString &value;
    } texts[] = {{"房屋类型", r.kind},  {"房租", r.rent},          {"付费类型", r.payType},
                 {"承租人", r.tenant},  {"负责人", r.responsible}, {"性别", r.sex},
                 {"电话", r.phone},     {"工作单位", r.employer},  {"证件", r.idKind},
                 {"证件号码", r.idNo},  {"住址", r.address},       {"备注", r.remark},
                 {"电数", r.power},     {"水数", r.water},         {"押金", r.deposit},
                 {"供暖费", r.heating}, {"卫生费", r.sanitation},  {"停车费", parking}};
    // 房号 is not trimmed, so the row keeps the exact key the lookup and the status update used.
    QList<QPair<QString, QVariant>> values{{QStringLiteral("房号"), r.houseNo}};
    for (const auto &t : texts)
        values.append({QString::fromUtf8(t.field), t.value.trimmed()});
    values.append({QStringLiteral("合同开始日期"), Dates::dateText(r.contractStart)});
    values.append({QStringLiteral("合同结束日期"), Dates::dateText(r.contractEnd)});
    values.append({QStringLiteral("qDate"), Dates::dateText(r.periodStart)});
    values.append({QStringLiteral("zDate"), Dates::dateText(r.periodEnd)});
    // Letting counts as the latest payment, dated today.
    values.append({QStringLiteral("最新交费日期"), Dates::dateText(r.today)});
    Query::insertRow(connection, u"出租表", values);
    tx.commit();
    return LetOutcome::Let;
}

void checkOut(Connection &connection, Query &tenancies, const QString &user, const QDateTime &when)
{
    const Engine e = connection.engine();
    // Read before anything is written, because the row is removed at the end.
    const QString houseNo = tenancies.text(u"房号");
    const QString tenant = tenancies.text(u"承租人");
    Transaction tx(connection);
    // Reset whatever the status holds now; no check against the current value.
    connection.runPrepared(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                               .arg(Schema::engineIdentifier(u"房屋表", e),
                                    Schema::engineIdentifier(u"状态", e),
                                    Schema::engineIdentifier(u"房号", e)),
                           {Free, houseNo});

    // The archive gets the values of the row removed below. The removal succeeds only while the
    // stored row is still the one read, so the archived row is exactly the removed one.
    const TableDef *archive = Schema::table(u"del出租表");
    QList<QPair<QString, QVariant>> values;
    for (int c = 0; c < tenancies.columnCount(); ++c) {
        const QString name = tenancies.columnName(c);
        // Only columns the archive table defines are copied; any others in the set are dropped.
        if (archive->indexOf(name) >= 0)
            values.append({name, tenancies.value(name)});
    }
    Query::insertRow(connection, archive->name, values);

    EventLog::write(connection, EventLog::Event::TenancyDeleted, user,
                    EventLog::tenancyRemark(houseNo, tenant), when);
    // Removal comes last, so if it fails the archive row and the log entry are not committed
    // either.
    tenancies.remove();
    tx.commit();
}

void saveTenancy(Connection &connection, Query &tenancies, const QString &user,
                 const QString &remark, const QDateTime &when)
{
    const Query::RowMark before = tenancies.mark();
    try {
        // tx is scoped inside try, so it is destroyed during unwinding before the handler restores
        // the set.
        Transaction tx(connection);
        tenancies.post();
        // The log gets its own Query, so the tenancies set is not moved.
        Query log(connection);
        EventLog::write(log, connection.dialect(), EventLog::Event::TenancyEdited, user, remark,
                        when);
        tx.commit();
    } catch (...) {
        // Rolled back: the set must show the stored row again, the change still pending.
        tenancies.restore(before);
        throw;
    }
}

} // namespace Rules
