#pragma once

#include "Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// The cash count at closing: what was taken on one day, by one operator or all, and what was
// paid back.
namespace Rules {

// One fee item (or refund item) of the day: how many rows and their exact sum.
struct TakingsLine
{
    QString item;
    qint64 count = 0;
    Money sum;
};

struct Takings
{
    QList<TakingsLine> charges; // paid charges by 项目, in item order
    QList<TakingsLine> refunds; // refunds by 项目, in item order

    qint64 chargeCount() const;
    Money chargeSum() const;
    qint64 refundCount() const;
    Money refundSum() const;
    Money net() const { return chargeSum() - refundSum(); }
};

// What a row without an item is listed under.
QString noItemText(); // "(无项目)"

// The charges of 收费表 marked 已交费 with 交费日期 on `day`, each counted with its 合计 (a null
// total counts as 0), and the refunds of 退款表 dated `day`; both narrowed to 登记人 =
// `operatorName` unless that is empty. Read together, so the two halves agree with each other.
Takings dayTakings(Connection &connection, const QDate &day, const QString &operatorName = {});

// Whom the day can be narrowed to: the operators of the program and everyone who recorded a
// paid charge or a refund that day, sorted, each once.
QStringList takingsOperators(Connection &connection, const QDate &day);

} // namespace Rules
