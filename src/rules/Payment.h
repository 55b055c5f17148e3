#pragma once

#include <QDate>
#include <QString>

#include "InputError.h"

class Connection;

namespace Rules {

// One payment against a tenancy, as the fee collection window holds it: the tenancy as the window
// read it, the new period and readings, and the texts of the charge row.
struct PayRequest
{
    QString houseNo; // the house number the tenancy was looked up by

    // The tenancy as read at the lookup; the payment lands only on a tenancy still so.
    QDate readPaidUntil;  // zDate
    qint64 readPower = 0; // 电数
    qint64 readWater = 0; // 水数

    QDate from;           // 起期
    QDate to;             // 止期
    QDate paidOn;         // 交费日期
    QString powerReading; // 本次电表数
    QString waterReading; // 本次水表数

    QString item;          // 项目
    QString kind;          // 房屋类型
    QString tenant;        // 承租人
    QString previousPower; // 上次电表数
    QString waterCharge;   // 水费
    QString powerCharge;   // 电费
    QString rent;          // 房租
    QString other;         // 其他费
    QString total;         // 合计
    QString remarks;       // 备注
    QString operatorName;  // 登记人
};

// Another copy of the program moved the tenancy on (took a payment) after this one read it: the
// window's view of the tenancy is out of date, and the check before writing failed.
class PaymentConflict : public InputError
{
public:
    using InputError::InputError;
};

// Moves the tenancy on (period, latest payment date, readings) and records the paid charge, as
// one unit. A reading that is no whole number or an amount that is no amount throws InputError;
// a tenancy changed since it was read throws PaymentConflict; in both cases nothing is written.
// A tenancy that is gone (checked out meanwhile) is not recreated: the charge is still recorded.
// Returns whether a tenancy was moved on.
bool pay(Connection &connection, const PayRequest &request);

} // namespace Rules
