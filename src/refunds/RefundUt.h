#pragma once

#include "TaskWindow.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class Query;

// 退费: records money paid back to a tenant. 确定 stores the refund through the refund rule, which
// also lowers the deposit of a deposit refund; the window closes when it is stored and stays as
// it was when it is not. Frees itself on close, so every opening starts empty.
//
// Widgets: Edit1 房号 (Enter looks the tenancy up), ComboBox1 项目, Edit2 金额 (digits and '.'),
// Edit3 姓名, Edit4 证件号码, Memo1 备注, Label7 the hint, Button1 确定, Button2 取消.
class TRefundFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TRefundFm(AppContext &ctx, QWidget *parent = nullptr);

    // Fills name and identity number from the one tenancy of the typed house number.
    void FindRd();
    void Button1Click(); // 确定
    void Button2Click(); // 取消

private:
    Query *m_query;
    QLineEdit *m_house;
    QComboBox *m_item;
    QLineEdit *m_amount;
    QLineEdit *m_name;
    QLineEdit *m_idNumber;
    QPlainTextEdit *m_remarks;
    bool m_stored = false; // a click that arrives after the refund was stored adds nothing
};
