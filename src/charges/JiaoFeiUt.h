#pragma once

#include "TaskWindow.h"

#include <QDate>
#include <QMap>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class Query;

// 交费: one payment against a current tenancy. The operator names a house (or the tenancy browser
// passes it), the tenancy and its kind's unit prices are read, the new readings turn into
// electricity and water charges, the amounts into the total, and 确定 moves the tenancy on and
// records the paid charge as one unit. One opening takes at most one payment: a save closes it.
//
// Widgets: Edit1 house number to look up (Enter or Button3 确定), Edit21 月数 (Enter applies);
// Edit12 房号, ComboBox1 项目, Edit2 承租人, Edit3 房屋类型, Edit15 电费(每度), Edit16 水费(每吨),
// Edit5 上次电表数, Edit13 上次水表数, Edit6 本次电表数, Edit14 本次水表数, Edit8 电费, Edit7 水费,
// Edit11 房租, Edit9 其他费, Edit17 供暖费, Edit18 卫生费, Edit20 网费, Edit19 停车费,
// DateTimePicker1 起期, DateTimePicker2 止期, Edit10 合计, DateTimePicker3 交费日期, Memo1 备注,
// CheckBox1 收费后打印; Button4 打印, Button1 确定 (save), Button2 取消.
class TJiaoFeiFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TJiaoFeiFm(AppContext &ctx, QWidget *parent = nullptr);

    // The house number the tenancy browser hands over, looked up as soon as the window shows.
    void setPassedHouseNo(const QString &houseNo);

    void FormShow() override;
    void FindRd();       // looks the typed house number up
    void SuanHj();       // the total of the eight amounts
    void Button3Click(); // 确定 beside the house number
    void Button1Click(); // 确定: save
    void Button2Click(); // 取消
    void Button4Click(); // 打印
    void Edit21Enter();  // 月数

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void powerChanged();
    void waterChanged();
    void printReceipt();
    QLineEdit *edit(const char *name);

    Query *m_query;
    QLineEdit *m_houseBox;
    QLineEdit *m_months;
    QComboBox *m_item;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QDateEdit *m_paidOn;
    QPlainTextEdit *m_remarks;
    QCheckBox *m_printAfter;
    QMap<QString, QLineEdit *> m_edits; // by objectName

    QString m_passedHouseNo;
    // The tenancy as looked up: the save lands only while it is still so.
    QString m_loadedHouseNo;
    QDate m_readPaidUntil;
    qint64 m_readPower = 0;
    qint64 m_readWater = 0;
};
