#pragma once

#include "TaskWindow.h"

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class Query;

// 退费记录: the refunds, narrowed by one column and a date range, exported to a workbook. The
// list's own delete (after "Delete record?") removes a refund row and nothing else. Frees
// itself on close.
//
// Widgets: Panel1 the top panel; ComboBox1 the column, ComboBox2 等于/包含, Edit1 the value,
// CheckBox1 日期从, DateTimePicker1 and DateTimePicker2 the dates, Button1 查询,
// Button2 导出Excel, Button3 退出; DBGrid1 the list.
class TRefundSearchFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TRefundSearchFm(AppContext &ctx, QWidget *parent = nullptr);

    Query *query() const { return m_query; }
    DataGrid *grid() const { return m_grid; }

    void FormShow() override;
    void CheckBox1Click();
    void Button1Click(); // 查询
    void Button2Click(); // 导出Excel
    void Button3Click(); // 退出

private:
    // Lists the refunds meeting the condition (all when empty) within the range (any date when
    // empty).
    void run(const QString &condition, const QString &range);

    Query *m_query;
    DataGrid *m_grid;
    QComboBox *m_column;
    QComboBox *m_match;
    QLineEdit *m_value;
    QCheckBox *m_dated;
    QDateEdit *m_from;
    QDateEdit *m_to;
    // The last search's column condition and date range: a match text that is neither 等于 nor
    // 包含 searches with them again.
    QString m_condition;
    QString m_range;
};
