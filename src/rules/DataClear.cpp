/*
 * Data initialisation: a fixed list of business tables the operator may empty, a delete of the
 * chosen ones in one transaction after every name is checked, and the password test that guards
 * it.
 */
#include "DataClear.h"

#include "Connection.h"
#include "InputError.h"

#include <algorithm>

namespace Rules {

QList<ClearableTable> clearableTables()
{
    // The history table comes before 出租表 on purpose; clearTables deletes in this order.
    return {{QStringLiteral("历史出租表"), QStringLiteral("del出租表")},
            {QStringLiteral("出租表"), QStringLiteral("出租表")},
            {QStringLiteral("房屋表"), QStringLiteral("房屋表")},
            {QStringLiteral("日志"), QStringLiteral("日志")},
            {QStringLiteral("收费表"), QStringLiteral("收费表")},
            {QStringLiteral("退款表"), QStringLiteral("退款表")}};
}

void clearTables(Connection &connection, const QStringList &tables)
{
    const QList<ClearableTable> all = clearableTables();
    // Every name is checked before the transaction starts, so an unknown name throws without
    // deleting anything.
    for (const QString &table : tables) {
        const bool known = std::any_of(all.begin(), all.end(),
                                       [&](const ClearableTable &t) { return t.table == table; });
        if (!known)
            throw InputError(QStringLiteral("\"%1\" 不是可以清理的表。").arg(table));
    }
    Transaction tx(connection);
    for (const ClearableTable &t : all) {
        // Runs in the list's order whatever order the caller gave; a name passed twice is deleted
        // once.
        if (tables.contains(t.table))
            connection.execute(QStringLiteral("delete from ") + t.table);
    }
    tx.commit();
}

bool initPasswordAccepted(const QString &typed)
{
    // Plain equality: no trimming or case folding, and an empty text never matches.
    return typed == QLatin1String("pilt");
}

} // namespace Rules
