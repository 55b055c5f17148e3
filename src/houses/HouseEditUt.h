#pragma once

#include "TaskWindow.h"

#include <QStringList>

class FieldBinding;
class QComboBox;
class QLineEdit;
class Query;

// House edit: the boxes are the register's current row, put into edit mode while the window is
// shown. 保存 stores it and logs the change; 关闭 (or the frame) gives the edit up.
class THouseEditFm : public TaskWindow
{
    Q_OBJECT
public:
    // Works on the current row of the open house register.
    explicit THouseEditFm(AppContext &ctx, QWidget *parent = nullptr);

    void FormShow() override;
    void Button1Click(); // 保存
    void Button2Click(); // 关闭

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override; // Esc

private:
    void cancelPending();

    Query *m_rows = nullptr; // the register's result set
    Query *m_scratch;
    FieldBinding *m_binding = nullptr;
    QLineEdit *m_houseNo;
    QComboBox *m_kind;
    QComboBox *m_facing;
    QComboBox *m_state;
    QStringList m_nullTexts; // text fields the row held as null when the edit began
};
