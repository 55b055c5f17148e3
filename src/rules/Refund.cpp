/*
 * Checks a typed refund amount and stores the refund in 退款表 in one transaction. When the item is
 * the deposit refund item, the same unit also lowers the deposit of the one tenancy holding the
 * identity number.
 */
#include "Refund.h"

#include "Connection.h"
#include "Dates.h"
#include "InputError.h"
#include "Query.h"

namespace Rules {

QString depositRefundItem()
{
    return QStringLiteral("退押金");
}

Money refundAmount(const QString &typed)
{
    // Tested before parsing, so an empty box gets its own message rather than the not-a-number
    // one.
    if (typed.trimmed().isEmpty())
        throw InputError(QStringLiteral("请输入退费金额!"));
    const std::optional<Money> amount = Money::parse(typed);
    if (!amount)
        throw InputError(
            QStringLiteral("金额 \"%1\" 不是正确的数字,请重新输入(例如 300 或 300.50)。")
                .arg(typed));
    return *amount;
}

RefundOutcome recordRefund(Connection &connection, const RefundRequest &request)
{
    // Parsed before the transaction opens, so a bad amount writes nothing.
    const Money amount = refundAmount(request.amount);
    RefundOutcome outcome;

    Transaction unit(connection);
    Query refund(connection);
    // The one-row select only gives the set the table's columns; append() adds a fresh row, which
    // post() writes.
    refund.setSql(QStringLiteral("select top 1 * from 退款表"));
    refund.open();
    refund.append();
    refund.setValue(u"项目", request.item);
    refund.setValue(u"房号", request.houseNo);
    refund.setValue(u"姓名", request.name);
    refund.setValue(u"证件号码", request.idNumber);
    refund.setValue(u"金额", QVariant::fromValue(amount));
    refund.setValue(u"备注", request.remarks);
    refund.setValue(u"日期", Dates::dateText(request.date));
    refund.setValue(u"登记人", request.recordedBy);
    refund.post();

    // An exact match with no trimming; any other item leaves deposits alone.
    if (request.item == depositRefundItem()) {
        Query tenancy(connection);
        tenancy.setSql(QStringLiteral("select * from 出租表 where 证件号码=") +
                       connection.dialect().str(request.idNumber));
        tenancy.open();
        // Only a tenancy the number names unambiguously gives its deposit back.
        if (tenancy.rowCount() == 1) {
            tenancy.first();
            const QVariant held = tenancy.value(u"押金");
            // A tenancy without a deposit on record holds nothing: the refund takes it below 0.
            const Money before = held.isValid() ? held.value<Money>() : Money();
            Money after;
            try {
                // A held 500 less a refund of 300 leaves 200, and with no deposit on record the
                // same refund leaves -300. An overflow becomes an operator message and is thrown
                // before commit, so the refund row posted above is not kept either.
                after = before - amount;
            } catch (const MoneyOverflow &) {
                throw InputError(QStringLiteral("退费金额太大,押金无法计算。"));
            }
            tenancy.edit();
            tenancy.setValue(u"押金", QVariant::fromValue(after));
            tenancy.post();
            outcome.depositLowered = true;
            outcome.depositAfter = after;
        }
    }
    unit.commit();
    return outcome;
}

} // namespace Rules
