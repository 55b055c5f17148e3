#include "SysInfoUt.h"

#include "DigitsOnly.h"
#include "Query.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <limits>

namespace {

const QString iniSection = QStringLiteral("part1");

} // namespace

TSysInfoFm::TSysInfoFm(AppContext &ctx, QWidget *parent)
    : SaveCancelWindow(ctx, QStringLiteral("SysInfoFm"), QStringLiteral("系统设置"), parent)
{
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

    auto *daysRow = new QHBoxLayout;
    daysRow->setContentsMargins(22, 0, 0, 0); // under the reminder switch it belongs to
    daysRow->addWidget(before);
    daysRow->addWidget(m_days);
    daysRow->addWidget(unit);
    daysRow->addStretch();

    auto *body = new QVBoxLayout;
    body->setSpacing(12);
    body->addWidget(m_remind);
    body->addLayout(daysRow);
    body->addWidget(m_printAfter);
    setBody(body, 20);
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
    // The box holds digits only; the column holds what an int does. The login reads it so.
    bool fits = false;
    days.toInt(&fits);
    if (!fits) {
        m_ctx.prompts.message(
            this, QStringLiteral("提前的天数太大,最多%1天!").arg(std::numeric_limits<int>::max()));
        return;
    }
    // Every row gets it.
    m_ctx.connection.execute(QStringLiteral("update 系统表 set 提前天数=%1").arg(days));

    m_ctx.ini.writeBool(iniSection, QStringLiteral("RemindYN"), m_remind->isChecked());
    m_ctx.ini.writeBool(iniSection, QStringLiteral("ShouFeiHouPrt"), m_printAfter->isChecked());
    m_ctx.prompts.message(this, QStringLiteral("成功,下次启动软件后生效!"));
    close();
}
