#pragma once

#include "TaskWindow.h"

#include <QDate>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class Query;

// 出租: lets a free house. The operator types a house number and presses Enter (FindRd); the
// house must be 待租. 确定 marks it let with the tenant's name and adds the tenancy, as one unit.
//
// Widgets: Label1 the instruction line; Edit1 房号, Edit2 房屋类型, Edit3 电表数, Edit4 水表数,
// Edit5 房租, Edit6 卫生费, ComboBox1 付费类型, Edit7 押金, Edit8 供暖费, Edit9 停车费, Memo1 备注,
// DateTimePicker1 起期, DateTimePicker2 止期; in 客人信息: Edit10 承租人, Edit11 负责人,
// ComboBox2 性别, Memo2 电话, Edit12 工作单位, ComboBox3 证件, Edit13 证件号码, Memo3 住址,
// DateTimePicker3 合同开始日期, DateTimePicker4 合同结束日期; Button1 确定, Button2 取消.
class TRentFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TRentFm(AppContext &ctx, QWidget *parent = nullptr);

    // The day the window counts from (today unless set before the window shows).
    void setToday(const QDate &today) { m_today = today; }
    QString heldHouseNo() const { return m_held; }

    void FormShow() override;
    void FindRd();                // Enter in 房号
    void ComboBox1Select();       // a payment type chosen from the list
    void DateTimePicker1Change(); // 起期 changed
    void Button1Click();          // 确定
    void Button2Click();          // 取消

private:
    void setEndDate(const QDate &date);

    Query *m_query;
    QDate m_today;
    QString m_held; // the house the lookup accepted
    QLineEdit *m_houseNo, *m_kind, *m_power, *m_water, *m_rent, *m_sanitation, *m_deposit,
        *m_heating, *m_parking, *m_tenant, *m_responsible, *m_employer, *m_idNo;
    QComboBox *m_payType, *m_sex, *m_idKind;
    QPlainTextEdit *m_remark, *m_phone, *m_address;
    QDateEdit *m_start, *m_end, *m_contractStart, *m_contractEnd;
    bool m_filling = false; // dates set by the window, not the operator
};
