#pragma once

#include "Money.h"

#include <QDate>
#include <QString>

class Connection;

namespace Rules {

// The item of a refund that gives a deposit back.
QString depositRefundItem(); // "退押金"

// What the refund window hands over, as the operator typed it.
struct RefundRequest
{
    QString item;       // 项目
    QString houseNo;    // 房号
    QString name;       // 姓名
    QString idNumber;   // 证件号码: finds the tenancy whose deposit a deposit refund lowers
    QString amount;     // 金额, as typed
    QString remarks;    // 备注
    QDate date;         // 日期
    QString recordedBy; // 登记人
};

struct RefundOutcome
{
    bool depositLowered = false; // exactly one tenancy held the identity number
    Money depositAfter;          // its deposit now, when lowered
};

// The typed amount; InputError with a message for the operator when it is empty or no number.
Money refundAmount(const QString &typed);

// Stores one row of 退款表; a deposit refund also lowers the deposit of the one tenancy that
// holds the identity number (none, or several, and no deposit changes). One unit: when any step
// fails nothing is stored and the engine's refusal is thrown (DbError). A bad amount throws
// InputError before anything is written.
RefundOutcome recordRefund(Connection &connection, const RefundRequest &request);

} // namespace Rules
