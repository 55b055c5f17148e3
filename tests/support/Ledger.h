#pragma once

#include "Connection.h"
#include "Query.h"

#include <QDate>
#include <QVariant>

// Charges and refunds put straight into their tables, for tests that count money.
namespace Ledger {

// A row of 收费表; an invalid item, total or date stores null.
inline void addCharge(Connection &c, const QVariant &item, const QVariant &total,
                      const QString &state, const QDate &paidOn, const QString &by)
{
    Query::insertRow(c, u"收费表",
                     {{QStringLiteral("房号"), QStringLiteral("101")},
                      {QStringLiteral("项目"), item},
                      {QStringLiteral("合计"), total},
                      {QStringLiteral("状态"), state},
                      {QStringLiteral("交费日期"), paidOn.toString(Qt::ISODate)},
                      {QStringLiteral("登记人"), by}});
}

inline void addRefund(Connection &c, const QString &item, const QString &amount, const QDate &on,
                      const QString &by)
{
    Query::insertRow(c, u"退款表",
                     {{QStringLiteral("项目"), item},
                      {QStringLiteral("金额"), amount},
                      {QStringLiteral("日期"), on.toString(Qt::ISODate)},
                      {QStringLiteral("登记人"), by}});
}

} // namespace Ledger
