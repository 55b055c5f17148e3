#include "DataClearUt.h"

#include "AppContext.h"
#include "ErrorGuard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct Target
{
    const char *caption;
    const char *table;
};

// Box order is delete order: the history before the tenancies it was copied from.
const Target targets[] = {
    {"历史出租表", "del出租表"}, {"出租表", "出租表"}, {"房屋表", "房屋表"}, {"日志", "日志"},
    {"收费表", "收费表"},        {"退款表", "退款表"},
};

// Built in, not configurable; compared exactly (case and blanks count).
const QString password = QStringLiteral("pilt");

} // namespace

TDataClearFm::TDataClearFm(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("DataClearFm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("数据初始化---请慎重使用"));

    auto *group = new QGroupBox(QStringLiteral("将删除所选择的表内的所有信息:"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(36);
    grid->setVerticalSpacing(14);
    int i = 0;
    for (const Target &t : targets) {
        auto *box = new QCheckBox(QString::fromUtf8(t.caption), group);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        box->setChecked(false);
        grid->addWidget(box, i / 2, i % 2);
        m_boxes.append(box);
        ++i;
    }

    m_clear = new QPushButton(QStringLiteral("清理"), group);
    m_clear->setObjectName(QStringLiteral("Button1"));
    m_close = new QPushButton(QStringLiteral("关闭"), group);
    m_close->setObjectName(QStringLiteral("Button2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_clear);
    buttons->addWidget(m_close);
    buttons->addStretch();

    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(24, 16, 24, 14);
    groupLayout->setSpacing(20);
    groupLayout->addLayout(grid);
    groupLayout->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(group);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter never starts a clean-up; it takes a click.
    m_clear->setAutoDefault(false);
    m_close->setAutoDefault(false);
    connectGuarded(m_clear, &QPushButton::clicked, this, ctx.prompts,
                   [this](bool) { Button1Click(); });
    connectGuarded(m_close, &QPushButton::clicked, this, ctx.prompts,
                   [this](bool) { Button2Click(); });
}

void TDataClearFm::Button1Click()
{
    // A cancelled prompt returns the empty default, which is as wrong as a wrong password.
    const QString typed = m_ctx.prompts.passwordQuery(
        this, QStringLiteral("输入密码"), QStringLiteral("输入正确的密码后才能执行删除任务:"),
        QString(), u'*');
    if (typed != password) {
        m_ctx.prompts.message(this, QStringLiteral("密码错误!"));
        return;
    }
    if (!m_ctx.prompts.question(this, QStringLiteral("您是否真的要删除?")))
        return;

    // Each delete stands alone: a failure stops here and leaves the tables already emptied.
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i]->isChecked())
            m_ctx.connection.execute(QStringLiteral("delete from ") +
                                     QString::fromUtf8(targets[i].table));
    }
    m_ctx.prompts.message(this, QStringLiteral("清理完毕！"));
    close();
}

void TDataClearFm::Button2Click()
{
    close();
}
