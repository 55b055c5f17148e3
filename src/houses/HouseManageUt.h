#pragma once

#include "TaskWindow.h"

class DataGrid;
class QRadioButton;
class Query;

// The house register: every house with its letting state, narrowed by the 查看 choice. House
// entry reloads this list and house edit works on its current row, so both find it through
// the program's open windows.
class THouseManageFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit THouseManageFm(AppContext &ctx, QWidget *parent = nullptr);

    Query *query() const { return m_query; }
    DataGrid *grid() const { return m_grid; }

    // Closes the list and opens it again with the statement in force (the filter stays).
    void reopen();

    void FormShow() override;
    void Button1Click();      // 添加
    void Button2Click();      // 修改
    void Button3Click();      // 删除
    void Button4Click();      // Excel
    void Button5Click();      // 显示全部: every house, no value filter
    void Button6Click();      // 退出
    void RadioButton1Click(); // 全部
    void RadioButton2Click(); // 待租
    void RadioButton3Click(); // 已租

private:
    void load(const QString &statement);
    bool hasCurrentRow() const;

    Query *m_query;
    DataGrid *m_grid;
};
