#pragma once

#include "TaskWindow.h"

class DataGrid;
class QComboBox;
class QLineEdit;
class Query;

// 出租管理: the current tenancies, searched by a column, or those due for renewal; from the
// current one it starts a payment, opens its details for correction, or checks the tenant out.
//
// Widgets: Panel1 the top panel with ComboBox1 the search column, Edit1 the search text and
// Button1 检索, Button2 已经到期该续租的记录, Button3 交费, Button4 详细信息, Button5 转Excel,
// Button6 删除, Button7 退出; DBGrid1 the list.
class TRentRsFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TRentRsFm(AppContext &ctx, QWidget *parent = nullptr);

    Query *query() const { return m_query; }
    DataGrid *grid() const { return m_grid; }

    void FormShow() override;
    void Button1Click(); // 检索
    void Button2Click(); // 已经到期该续租的记录
    void Button3Click(); // 交费
    void Button4Click(); // 详细信息
    void Button5Click(); // 转Excel
    void Button6Click(); // 删除 (check-out)
    void Button7Click(); // 退出

private:
    void load(const QString &statement);

    Query *m_query;
    DataGrid *m_grid;
    QComboBox *m_column;
    QLineEdit *m_text;
};
