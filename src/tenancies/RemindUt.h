#pragma once

#include "TaskWindow.h"

class DataGrid;
class QLabel;
class QPushButton;
class Query;

// The reminder window: tenancies whose next payment falls due within the lead time, and
// contracts ending within 35 days. Both lists have no lower bound: overdue ones stay listed.
class TRemindFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TRemindFm(AppContext &ctx, QWidget *parent = nullptr);

    // Loads both lists; runs when the window is shown.
    void FormActivate();
    void FormShow() override { FormActivate(); }
    void Button1Click(); // 打印 of the rent due list
    void Button2Click(); // 打印 of the contract list
    void Button3Click(); // 确定

private:
    Query *m_query1;
    Query *m_query2;
    DataGrid *m_grid1;
    DataGrid *m_grid2;
    QLabel *m_count1;
    QLabel *m_count2;
};
