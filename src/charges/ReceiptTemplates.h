#pragma once

#include "Report.h"

#include <QDate>
#include <QDateTime>
#include <QString>

struct AppContext;
class Query;
class QWidget;

// The payment receipts and the charge list: their templates, the before-print fills, and the
// calls the fee collection and charge records windows make to preview them.

// The fee collection window's fields as they stand when the receipt is built (box texts as
// typed; the dates of the period pickers).
struct ReceiptFields
{
    QString houseNo;    // 房号 (Edit12)
    QString tenant;     // 承租人 (Edit2)
    QString item;       // 项目 (ComboBox1)
    QDate from;         // 起期 (DateTimePicker1)
    QDate to;           // 止期 (DateTimePicker2)
    QString rent;       // 房租 (Edit11)
    QString lastPower;  // 上次电表数 (Edit5)
    QString power;      // 本次电表数 (Edit6)
    QString powerFee;   // 电费 (Edit8)
    QString lastWater;  // 上次水表数 (Edit13)
    QString water;      // 本次水表数 (Edit14)
    QString waterFee;   // 水费 (Edit7)
    QString heating;    // 供暖费 (Edit17)
    QString sanitation; // 卫生费 (Edit18)
    QString other;      // 其他费 (Edit9)
    QString parking;    // 停车费 (Edit19)
    QString total;      // 合计 (Edit10)
};

namespace Receipts {

Report::Template jiaoFeiReceipt(); // the fee collection window's receipt, title "收  据"
Report::Template chargeReceipt();  // the charge records window's receipt, title "$收__据$"
Report::Template chargeList();     // the charge records window's list of the current row

// Every view of the fee collection receipt filled from the fields, the operator and the time.
Report::Layout jiaoFeiReceiptLayout(const ReceiptFields &fields, const QString &user,
                                    const QDateTime &now);
// The charge records receipt of the query's current 收费表 row: a null column leaves its view
// as designed. Throws when 房号 is null.
Report::Layout chargeReceiptLayout(const Query &charges);
// The charge list over the query's current row (the query is the list's ADOQuery1).
Report::Layout chargeListLayout(const Query &charges, const QDateTime &now);

} // namespace Receipts

// Called by the windows: build the report and show it in the preview. Errors (a null 房号, an
// unknown column) are thrown for the window's guarded handler to show.
void printJiaoFeiReceipt(AppContext &ctx, QWidget *parent, const ReceiptFields &fields);
// Nothing happens when the query has no current row.
void printChargeReceipt(AppContext &ctx, QWidget *parent, const Query &charges);
void printChargeList(AppContext &ctx, QWidget *parent, const Query &charges);
