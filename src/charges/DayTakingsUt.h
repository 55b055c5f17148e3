#pragma once

#include "Report.h"
#include "Takings.h"
#include "TaskWindow.h"

#include <QDate>
#include <QVariantList>

class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;

// 日结: the cash count at closing. For a day (today to begin with) and one operator or all, the
// paid charges by fee item with counts and sums, the refunds, and what is left; printed and
// exported as shown. Frees itself on close.
//
// Widgets: Panel1 the top panel; DateTimePicker1 the day, ComboBox1 the operator ("全部" first),
// Button1 查询, Button2 打印, Button3 导出Excel, Button4 退出; Grid1 the figures; Label1 the net.
class TDayTakingsFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TDayTakingsFm(AppContext &ctx, QWidget *parent = nullptr);

    const Rules::Takings &takings() const { return m_takings; }
    QTableWidget *table() const { return m_table; }

    void FormShow() override;
    void Button1Click(); // 查询
    void Button2Click(); // 打印
    void Button3Click(); // 导出Excel
    void Button4Click(); // 退出

    // The figures as the window lists them: 类别, 项目, 笔数, 金额 (money), a subtotal after each
    // part and the net last.
    static QStringList headings();
    static QList<QVariantList> rows(const Rules::Takings &takings);
    // The printout: the day, the operator, the figures, the time it was made; as many pages as
    // the rows need.
    static Report::Layout layout(const QDate &day, const QString &operatorText,
                                 const Rules::Takings &takings, const QDateTime &now);

private:
    void fillOperators();
    QString chosenOperator() const; // empty for all
    QString title() const;
    void showTakings(const Rules::Takings &takings);

    QDateEdit *m_day;
    QComboBox *m_operator;
    QTableWidget *m_table;
    QLabel *m_net;
    Rules::Takings m_takings;
    QDate m_shownDay;
    QString m_shownOperator;
};
