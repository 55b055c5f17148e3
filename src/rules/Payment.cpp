/*
 * Records a payment against a tenancy in one transaction. Every typed value is checked first. Then
 * a conditional update moves the tenancy's period, latest payment date and meter readings on, and
 * a paid row is added to 收费表. The update only reaches the house's first tenancy row while its
 * zDate and readings still equal what the window read. If it reaches nothing and a tenancy still
 * exists for the house, that is a conflict and the transaction is never committed; if the house
 * has no tenancy left, the charge row is still written.
 */
#include "Payment.h"

#include "Connection.h"
#include "Dates.h"
#include "InputError.h"
#include "Money.h"

#include <QSqlQuery>
#include <QStringList>

namespace Rules {

namespace {

qint64 wholeNumber(const QString &text, const QString &field)
{
    bool ok = false;
    // Only the trimmed text is converted, so " 120 " gives 120, while an empty box or "12.5" fails
    // toLongLong and throws with the field's label.
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw InputError(QStringLiteral("%1“%2”不是整数,请改正后再保存。").arg(field, text));
    return n;
}

// An amount box as it goes into a currency column: empty stays empty (null).
QVariant amount(const QString &text, const QString &field)
{
    // A blank box binds a typed null, not an empty string or zero; any other text must parse as
    // money and is bound in Money's text form.
    if (text.trimmed().isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    const auto money = Money::parse(text);
    if (!money)
        throw InputError(QStringLiteral("%1“%2”不是有效的金额,请改正后再保存。").arg(field, text));
    return money->toString();
}

QString id(const char *name, Engine engine)
{
    return Schema::engineIdentifier(QString::fromUtf8(name), engine);
}

} // namespace

bool pay(Connection &connection, const PayRequest &r)
{
    // Everything the operator typed is checked before the first statement.
    const qint64 power = wholeNumber(r.powerReading, QStringLiteral("本次电表数"));
    const qint64 water = wholeNumber(r.waterReading, QStringLiteral("本次水表数"));
    const qint64 previousPower = wholeNumber(r.previousPower, QStringLiteral("上次电表数"));
    const QVariant waterCharge = amount(r.waterCharge, QStringLiteral("水费"));
    const QVariant powerCharge = amount(r.powerCharge, QStringLiteral("电费"));
    const QVariant rent = amount(r.rent, QStringLiteral("房租"));
    const QVariant other = amount(r.other, QStringLiteral("其他费"));
    const auto total = Money::parse(r.total);
    if (!total)
        throw InputError(QStringLiteral("合计“%1”不是有效的金额。").arg(r.total));

    const Engine e = connection.engine();
    const QString tenancies = id("出租表", e);
    const QString houseNo = id("房号", e);
    // The first tenancy of the house, as a lookup returns it, and only while it is as it was read.
    const QString rowId =
        e == Engine::PostgreSQL ? QStringLiteral("ctid") : QStringLiteral("rowid");

    Transaction tx(connection);
    QSqlQuery moved = connection.runNative(
        QStringLiteral(
            "UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ? WHERE %7 IN (SELECT %7 FROM %1 "
            "WHERE %8 = ? LIMIT 1) AND %3 = ? AND %5 = ? AND %6 = ?")
            .arg(tenancies, id("qDate", e), id("zDate", e), id("最新交费日期", e), id("电数", e),
                 id("水数", e), rowId, houseNo),
        {Dates::dateText(r.from), Dates::dateText(r.to), Dates::dateText(r.paidOn), power, water,
         r.houseNo, Dates::dateText(r.readPaidUntil), r.readPower, r.readWater});
    // Read before finish(), which frees the statement so the next one can run on the connection.
    const bool movedOn = moved.numRowsAffected() > 0;
    moved.finish();
    if (!movedOn) {
        QSqlQuery still = connection.runNative(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(tenancies, houseNo),
            {r.houseNo});
        // A house that is still let means the values read are stale, and throwing leaves tx
        // uncommitted; a count of 0 means the tenancy was checked out, so the charge is recorded
        // anyway.
        if (still.next() && still.value(0).toLongLong() > 0)
            throw PaymentConflict(
                QStringLiteral("房号%1的出租信息在您查找之后已被修改(可能已在别处交费),"
                               "这次交费没有保存。\n请重新查找该房屋后再交费。")
                    .arg(r.houseNo));
    }

    // Seventeen columns in the same order as the seventeen values bound below; 上次电数 takes the
    // typed previous reading, and 状态 is fixed as 已交费, which dayTakings counts.
    const char *columns[] = {"房号",     "项目",     "房屋类型", "承租人", "qDate", "zDate",
                             "交费日期", "上次电数", "本次电数", "水费",   "电费",  "房租",
                             "其他费",   "合计",     "备注",     "登记人", "状态"};
    QStringList names, marks;
    for (const char *c : columns) {
        names << id(c, e);
        marks << QStringLiteral("?");
    }
    connection.runNative(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(id("收费表", e), names.join(QStringLiteral(", ")),
                                  marks.join(QStringLiteral(", "))),
                         {r.houseNo, r.item, r.kind, r.tenant, Dates::dateText(r.from),
                          Dates::dateText(r.to), Dates::dateText(r.paidOn), previousPower, power,
                          waterCharge, powerCharge, rent, other, total->toString(), r.remarks,
                          r.operatorName, QStringLiteral("已交费")});
    tx.commit();
    // false tells the caller the charge was stored without moving any tenancy on.
    return movedOn;
}

} // namespace Rules
