#include "Tenancy.h"

#include "Connection.h"
#include "Dates.h"
#include "EventLog.h"
#include "Query.h"

namespace Rules {

namespace {

const QString Free = QStringLiteral("待租");

} // namespace

LetOutcome letHouse(Connection &connection, const LetRequest &r)
{
    const Dialect &d = connection.dialect();
    const QString tenant = r.tenant.trimmed();
    Transaction tx(connection);
    // Another copy may have let the house since the lookup: only a free house changes.
    const int changed = connection.execute(
        QStringLiteral("update 房屋表 set 状态=") + d.str(tenant) + QStringLiteral(" where 房号=") +
        d.str(r.houseNo) + QStringLiteral(" and 状态=") + d.str(Free));
    if (changed == 0)
        return LetOutcome::NotFree;

    Query row(connection);
    row.setSql(QStringLiteral("select top 1 * from 出租表"));
    row.open();
    row.append();
    const QString parking = r.parking.trimmed().isEmpty() ? QStringLiteral("0") : r.parking;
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
    row.setValue(u"房号", r.houseNo);
    for (const auto &t : texts)
        row.setValue(QString::fromUtf8(t.field), t.value.trimmed());
    row.setValue(u"合同开始日期", Dates::dateText(r.contractStart));
    row.setValue(u"合同结束日期", Dates::dateText(r.contractEnd));
    row.setValue(u"qDate", Dates::dateText(r.periodStart));
    row.setValue(u"zDate", Dates::dateText(r.periodEnd));
    row.setValue(u"最新交费日期", Dates::dateText(r.today));
    row.post();
    tx.commit();
    return LetOutcome::Let;
}

void checkOut(Connection &connection, Query &tenancies, const QString &user, const QDateTime &when)
{
    const Dialect &d = connection.dialect();
    const QString houseNo = tenancies.text(u"房号");
    const QString tenant = tenancies.text(u"承租人");
    Transaction tx(connection);
    connection.execute(QStringLiteral("update 房屋表 set 状态=") + d.str(Free) +
                       QStringLiteral(" where 房号=") + d.str(houseNo));

    // The archive gets the values of the row removed below. The removal succeeds only while the
    // stored row is still the one read, so the archived row is exactly the removed one.
    Query archive(connection);
    archive.setSql(QStringLiteral("select top 1 * from del出租表"));
    archive.open();
    archive.append();
    for (int c = 0; c < tenancies.columnCount(); ++c) {
        const QString name = tenancies.columnName(c);
        if (archive.columnIndex(name) >= 0)
            archive.setValue(name, tenancies.value(name));
    }
    archive.post();

    Query log(connection);
    EventLog::write(log, d, EventLog::Event::TenancyDeleted, user,
                    EventLog::tenancyRemark(houseNo, tenant), when);
    tenancies.remove();
    tx.commit();
}

void saveTenancy(Connection &connection, Query &tenancies, const QString &user,
                 const QString &remark, const QDateTime &when)
{
    const Query::RowMark before = tenancies.mark();
    try {
        Transaction tx(connection);
        tenancies.post();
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
