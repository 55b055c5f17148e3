#pragma once

#include "TaskWindow.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// 导入: unpaid charges from a workbook into 收费表, one per data row, the sheet's columns
// mapped by position onto the sixteen fields listed in ListBox2. Opened from the charge
// records, whose list it reloads on 退出.
//
// Widgets: Label1 the title, Label2 the intro, Label3 the row count, Label4 the column count,
// ListBox1 the sheet's first row, ListBox2 the field names, Memo1 the rows that failed,
// ProgressBar1, Label5 the instruction; Button1 选择Excel, Button2 开始导入, Button3 清空list,
// Button4 退出.
class TInExcelRdFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TInExcelRdFm(AppContext &ctx, QWidget *parent = nullptr);

    // Rows between two looks at the clock; the progress bar moves and events are handled once
    // StepMilliseconds have passed (a repaint per hundred rows would cost more than the rows).
    static constexpr int RowsPerStep = 100;
    static constexpr int StepMilliseconds = 40;
    // Rows committed together; each row has a savepoint of its own.
    static constexpr int RowsPerCommit = 500;

    QString fileName() const { return m_fileName; }
    QProgressBar *progressBar() const { return m_progress; }

    void FormShow() override;
    void Button1Click(); // 选择Excel
    void Button2Click(); // 开始导入
    void Button3Click(); // 清空list
    void Button4Click(); // 退出

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void setBusy(bool busy);

    QString m_fileName;
    bool m_importing = false;
    QLabel *m_rows;
    QLabel *m_columns;
    QListWidget *m_firstRow;
    QListWidget *m_fields;
    QPlainTextEdit *m_memo;
    QProgressBar *m_progress;
    QList<QPushButton *> m_buttons;
};

// 导入Excel of the charge records: the import window, modal, created when absent.
void openChargeImport(AppContext &ctx, QWidget *parent);
