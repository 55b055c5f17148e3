#include "SysInfoUt.h"

#include "AppContext.h"
#include "DigitsOnly.h"
#include "ErrorGuard.h"
#include "Query.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString iniSection = QStringLiteral("part1");

} // namespace

TSysInfoFm::TSysInfoFm(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("SysInfoFm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("系统设置"));

    m_remind = new QCheckBox(QStringLiteral("是否显示提醒"), this);
    m_remind->setObjectName(QStringLiteral("CheckBox1"));
    auto *before = new QLabel(QStringLiteral("提前几天提醒"), this);
    before->setObjectName(QStringLiteral("Label1"));
    m_days = new QLineEdit(this);
    m_days->setObjectName(QStringLiteral("Edit1"));
    m_days->setFixedWidth(m_days->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 6 + 16);
    DigitsOnly::install(m_days);
    auto *unit = new QLabel(QStringLiteral("天数"), this);
    unit->setObjectName(QStringLiteral("Label2"));
    m_printAfter = new QCheckBox(QStringLiteral("收费后打印"), this);
    m_printAfter->setObjectName(QStringLiteral("CheckBox2"));
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("Button1"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("Button2"));

    auto *daysRow = new QHBoxLayout;
    daysRow->setContentsMargins(22, 0, 0, 0); // under the reminder switch it belongs to
    daysRow->addWidget(before);
    daysRow->addWidget(m_days);
    daysRow->addWidget(unit);
    daysRow->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(m_remind);
    layout->addLayout(daysRow);
    layout->addWidget(m_printAfter);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_save->setDefault(true);
    connectGuarded(m_save, &QPushButton::clicked, this, ctx.prompts,
                   [this](bool) { Button1Click(); });
    connectGuarded(m_cancel, &QPushButton::clicked, this, ctx.prompts,
                   [this](bool) { Button2Click(); });
}

void TSysInfoFm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded(m_ctx.prompts, this, [this] { FormShow(); });
}

void TSysInfoFm::FormShow()
{
    Query q(m_ctx.connection);
    q.setSql(QStringLiteral("select * from  系统表"));
    q.open();
    m_days->setText(q.isEmpty() ? QString() : q.text(u"提前天数"));

    // The switches show what this run started with, not what de.ini holds by now.
    m_remind->setChecked(m_ctx.session.remindYN);
    m_printAfter->setChecked(m_ctx.session.shouFeiHouPrt);
}

void TSysInfoFm::Button1Click()
{
    const QString days = m_days->text();
    // Only the bare "0" is refused: "00" passes and stores 0.
    if (days.isEmpty() || days == QLatin1String("0")) {
        m_ctx.prompts.message(this, QStringLiteral("请填写提前的天数!"));
        return;
    }
    // The box holds digits only, so the text goes in unquoted as a number. Every row gets it.
    m_ctx.connection.execute(QStringLiteral("update 系统表 set 提前天数=%1").arg(days));

    m_ctx.ini.writeBool(iniSection, QStringLiteral("RemindYN"), m_remind->isChecked());
    m_ctx.ini.writeBool(iniSection, QStringLiteral("ShouFeiHouPrt"), m_printAfter->isChecked());
    m_ctx.prompts.message(this, QStringLiteral("成功,下次启动软件后生效!"));
    close();
}

void TSysInfoFm::Button2Click()
{
    close();
}
