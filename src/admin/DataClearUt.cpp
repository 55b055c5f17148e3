/*
 * Builds the data-initialisation window: one unticked check box for each entry of
 * Rules::clearableTables(), plus two buttons. Button1Click asks for the password through prompts
 * and checks it with Rules::initPasswordAccepted. It then asks for confirmation, collects the
 * table names of the ticked boxes and passes them to Rules::clearTables in one call.
 */
#include "DataClearUt.h"

#include "DataClear.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TDataClearFm::TDataClearFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("DataClearFm"), QStringLiteral("数据初始化---请慎重使用"),
                 parent)
{
    auto *group = new QGroupBox(QStringLiteral("将删除所选择的表内的所有信息:"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(36);
    grid->setVerticalSpacing(14);
    for (const Rules::ClearableTable &t : Rules::clearableTables()) {
        const int i = int(m_boxes.size());
        auto *box = new QCheckBox(t.caption, group);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        box->setChecked(false);
        // Boxes fill two per row in list order: box index 3 goes to row 1, column 1, and box index
        // 4 to row 2, column 0.
        grid->addWidget(box, i / 2, i % 2);
        m_boxes.append(box);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const QList<QPushButton *> made =
        makeButtons<QPushButton, TDataClearFm>(group, buttons,
                                               {{"Button1", "清理", &TDataClearFm::Button1Click},
                                                {"Button2", "关闭", &TDataClearFm::Button2Click}});
    buttons->addStretch();
    // Enter never starts a clean-up; it takes a click.
    for (QPushButton *b : made)
        b->setAutoDefault(false);

    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(24, 16, 24, 14);
    groupLayout->setSpacing(20);
    groupLayout->addLayout(grid);
    groupLayout->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(group);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TDataClearFm::Button1Click()
{
    // A cancelled prompt returns the empty default, which is as wrong as a wrong password.
    const QString typed = m_ctx.prompts.passwordQuery(
        this, QStringLiteral("输入密码"), QStringLiteral("输入正确的密码后才能执行删除任务:"),
        QString(), u'*');
    if (!Rules::initPasswordAccepted(typed)) {
        m_ctx.prompts.message(this, QStringLiteral("密码错误!"));
        return;
    }
    if (!m_ctx.prompts.question(this, QStringLiteral("您是否真的要删除?")))
        return;

    QStringList tables;
    const QList<Rules::ClearableTable> all = Rules::clearableTables();
    // Box i stands for entry i of clearableTables(), as the constructor made them. The list is
    // read again here, so it has to come back in the same order for the ticks to pick the right
    // tables.
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i]->isChecked())
            tables << all[i].table;
    }
    // One unit: a refused delete leaves every table as it was, and the general error display
    // says why.
    Rules::clearTables(m_ctx.connection, tables);
    // Reached only when clearTables returns; the window then closes.
    m_ctx.prompts.message(this, QStringLiteral("清理完毕！"));
    close();
}

void TDataClearFm::Button2Click()
{
    close();
}
