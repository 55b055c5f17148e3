#pragma once

#include "TaskWindow.h"

#include <QStringList>

class FieldBinding;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class Query;

// 出租--修改: every detail of the tenancy current in the browser, read-only until 修改 (which
// needs the right to edit). 保存 stores the row and logs it as one unit; 取消 gives the edit up.
// No close box: the buttons are the ways out.
//
// Widgets: GroupBox1 holds DBEdit1 房号 (read-only), DBEdit2 承租人, DBEdit3 负责人, DBEdit4 性别,
// DBEdit5 房租, DBComboBox1 付费类型 (hidden with its label), DBComboBox2 房屋类型, DBEdit6 押金,
// DBEdit7 电数, DBEdit8 水数, DBComboBox3 证件, DBEdit9 证件号码, DateTimePicker1 起期,
// DateTimePicker2 止期, DBMemo1 住址, DBMemo2 工作单位, DBMemo3 电话, DateTimePicker3 合同开始日期,
// DateTimePicker4 合同结束日期, DBEdit10 面积, DBMemo4 备注; Button1 修改, Button2 保存, Button3
// 取消.
class TRentRsEditFm : public TaskWindow
{
    Q_OBJECT
public:
    // Works on the current row of the browser's result set.
    TRentRsEditFm(AppContext &ctx, Query &tenancies, QWidget *parent = nullptr);

    void FormShow() override;
    void Button1Click(); // 修改
    void Button2Click(); // 保存
    void Button3Click(); // 取消

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override; // Esc gives the edit up as 取消 does

private:
    void cancelPending();

    Query &m_rows;
    Query *m_kinds;
    FieldBinding *m_binding;
    QGroupBox *m_group;
    QLineEdit *m_houseNo, *m_tenant;
    QComboBox *m_kind;
    QList<QWidget *> m_required;
    QStringList m_nullTexts; // text fields the row held as null when the edit began
    QPushButton *m_modify, *m_save;
};
