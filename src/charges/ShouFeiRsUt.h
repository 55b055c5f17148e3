#pragma once

#include "TaskWindow.h"

#include <functional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class Query;

// 收费记录管理: the charges, paid and unpaid, searched by status, one column and a range of
// payment dates; prints the current row's receipt or the list, exports, collects an imported
// (unpaid) charge, removes an unpaid one, and opens the import of charges from a workbook.
//
// Widgets: GroupBox1 the top group with ComboBox1 the search column, Edit1 the value,
// CheckBox1 交费日期 with DateTimePicker1 and DateTimePicker2 (到), ComboBox2 the status;
// Button1 检索, Button2 打印收据, Button3 打印, Button4 删除, Button5 转Excel, Button6 退出,
// Button7 交费, Button8 导入Excel; DBGrid1 the list over ADOQuery1.
class TShouFeiRsFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TShouFeiRsFm(AppContext &ctx, QWidget *parent = nullptr);

    Query *query() const { return m_query; }
    DataGrid *grid() const { return m_grid; }

    // The statement a search composes from the controls as they stand.
    QString searchStatement() const;
    // Reopens the list with the statement in force (the import does so on 退出).
    void reload();

    // How 导入Excel opens the import window, which lives above this library (it reloads this
    // list on its way out); whoever creates this window hands it over.
    using ImportOpener = std::function<void(QWidget *parent)>;
    void setImportOpener(ImportOpener opener) { m_openImport = std::move(opener); }

    void FormShow() override;
    void Button1Click(); // 检索
    void Button2Click(); // 打印收据
    void Button3Click(); // 打印
    void Button4Click(); // 删除
    void Button5Click(); // 转Excel
    void Button6Click(); // 退出
    void Button7Click(); // 交费
    void Button8Click(); // 导入Excel

private:
    void load(const QString &statement);
    bool hasCurrent() const;

    Query *m_query;
    DataGrid *m_grid;
    QComboBox *m_column;
    QLineEdit *m_value;
    QCheckBox *m_byDate;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_status;
    ImportOpener m_openImport;
};
