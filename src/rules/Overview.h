#pragma once

#include "Money.h"

#include <QDate>
#include <QList>
#include <QString>

class Connection;

// The office's figures at a glance: occupancy, rent due, unpaid charges and income. Read in one
// snapshot, so the figures agree with each other while other copies write.
namespace Rules {

struct KindOccupancy
{
    QString kind; // 房屋类型 as stored; empty for houses without one
    int let = 0;  // 状态 other than 待租 (a tenant's name)
    int free = 0; // 状态 待租
};

// One fee item's income per month, oldest month first.
struct ItemIncome
{
    QString item; // 项目 as stored; empty for charges without one
    QList<Money> perMonth;
    Money total;
};

struct OverviewFigures
{
    QDate today;
    int remindDays = 0;
    int housesLet = 0;
    int housesFree = 0;
    int rentDueSoon = 0;   // zDate from today to the lead time's last day
    int rentOverdue = 0;   // zDate before today
    int unpaidCharges = 0; // 收费表 rows not marked 已交费
    Money unpaidSum;
    Money incomeThisMonth; // charges paid (交费日期) in today's calendar month
    Money incomeLastMonth;
    QList<QDate> months;        // first days of the last 12 months, oldest first, today's last
    QList<ItemIncome> income;   // per fee item, the largest total first
    QList<KindOccupancy> kinds; // by 房屋类型, the one with most houses first
};

constexpr int OverviewMonths = 12;

// Every figure as of `today` with the reminder's lead days. Each figure is one aggregate
// statement; no row is read into memory.
OverviewFigures overviewFigures(Connection &connection, const QDate &today, int remindDays);

} // namespace Rules
