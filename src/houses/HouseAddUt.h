#pragma once

#include "TaskWindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Query;

// House entry: one house per 保存, every new house to let ("待租"). With 自动编号 ticked the
// house number box advances after each successful save, so a run of numbered houses can be
// entered by pressing 保存 again and again.
class THouseAddFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit THouseAddFm(AppContext &ctx, QWidget *parent = nullptr);

    static constexpr int PlainHeight = 326;
    static constexpr int NumberingHeight = 418;

    int counter() const { return m_counter; }

    void FormShow() override;
    void ComboBox1Select(); // a kind chosen: its rent
    void CheckBox1Click();  // 自动编号
    void Button3Click();    // 生成
    void Button1Click();    // 保存
    void Button2Click();    // 关闭

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Query *m_scratch;
    QLineEdit *m_houseNo;
    QComboBox *m_kind;
    QLineEdit *m_power;
    QLineEdit *m_water;
    QLineEdit *m_floor;
    QComboBox *m_facing;
    QLineEdit *m_area;
    QPlainTextEdit *m_facilities;
    QPlainTextEdit *m_remark;
    QLineEdit *m_rent;
    QCheckBox *m_numbering;
    QWidget *m_numberPanel;
    QLineEdit *m_start;
    int m_counter = 0;
};
