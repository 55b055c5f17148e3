#pragma once

#include "TaskWindow.h"

class DataGrid;
class QComboBox;
class QDateEdit;
class Query;

// 操作日志: the rows of 日志, newest first, within a date range (the last 30 days to begin
// with) and narrowed to one event and one operator when chosen; printed and exported as listed.
// Read-only. Frees itself on close.
//
// Widgets: Panel1 the top panel; DateTimePicker1 and DateTimePicker2 the dates, ComboBox1 the
// event and ComboBox2 the operator ("全部" first), Button1 查询, Button2 打印, Button3 导出Excel,
// Button4 退出; DBGrid1 the list.
class TOpLogFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TOpLogFm(AppContext &ctx, QWidget *parent = nullptr);

    Query *query() const { return m_query; }
    DataGrid *grid() const { return m_grid; }

    void FormShow() override;
    void Button1Click(); // 查询
    void Button2Click(); // 打印
    void Button3Click(); // 导出Excel
    void Button4Click(); // 退出

    // The select for the chosen range, event and operator (empty: any), in the dialect given.
    static QString statement(const Dialect &dialect, const QDate &from, const QDate &to,
                             const QString &event, const QString &user);

private:
    // The choices of a drop-down: "全部" and the distinct values of the column; the choice
    // made stays when it is still offered.
    void fillChoices(QComboBox *box, const QString &column);
    QString chosen(const QComboBox *box) const; // empty for "全部"

    Query *m_query;
    DataGrid *m_grid;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_event;
    QComboBox *m_user;
};
