/*
 * Adds a house only when its number is free: the select and the insert share one transaction.
 * Texts are quoted through the dialect; the new house always starts 待租, and the rent is appended
 * unquoted as a number.
 */
#include "HouseEntry.h"

#include "Connection.h"
#include "Query.h"

namespace Rules {

HouseAdded addHouse(Connection &connection, const NewHouse &house)
{
    const Dialect &d = connection.dialect();
    Transaction tx(connection);
    Query q(connection);
    q.setSql(QStringLiteral("select 房号 from 房屋表 where 房号=") + d.str(house.houseNo));
    q.open();
    // The query is closed before it is reused for the insert.
    const bool taken = !q.isEmpty();
    q.close();
    if (taken)
        return HouseAdded::DuplicateNo;

    q.clearSql();
    q.addLine(QStringLiteral(
        "insert into 房屋表(房号,房屋类型,电数,水数,楼层,朝向,配套设施,面积,备注,状态,房租)"));
    q.addLine(QStringLiteral("values(") + d.str(house.houseNo) + u',' + d.str(house.kind) + u',');
    q.addLine(d.str(house.power) + u',' + d.str(house.water) + u',' + d.str(house.floor) + u',');
    q.addLine(d.str(house.facing) + u',' + d.str(house.facilities) + u',');
    q.addLine(d.str(house.area) + u',');
    // rent goes in without quotes, so it must be the plain number text NewHouse describes.
    q.addLine(d.str(house.remark) + u',' + d.str(u"待租") + u',' + house.rent + u')');
    q.execute();
    tx.commit();
    return HouseAdded::Added;
}

} // namespace Rules
