/*
 * Builds the 退费 entry window and stores one refund from it. Pressing Enter in the house number box
 * runs FindRd, which looks up that house's tenancy in 出租表 and fills in the name and identity
 * number when exactly one row matches. 确定 collects every box into a Rules::RefundRequest and
 * checks the amount. It then hands the request to Rules::recordRefund and closes only after that
 * succeeds. The m_stored flag keeps a later click from storing the refund a second time.
 */
#include "RefundUt.h"
#include "FormWidgets.h"

#include "DbError.h"
#include "DigitsOnly.h"
#include "Query.h"
#include "Refund.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString CheckDeposit = QStringLiteral("出租管理 中 该用户的押金信息请注意核对!!");

// Bold marks the three boxes a refund needs, namely 房号, 项目 and 金额. Every other label keeps the
// widget's normal font.
QLabel *boxLabel(const QString &text, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    if (bold) { // what the refund is mainly about
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

} // namespace

TRefundFm::TRefundFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("RefundFm"), QStringLiteral("退费"), parent),
      m_query(new Query(ctx.connection, this))
{
    m_query->setObjectName(QStringLiteral("ADOQuery1"));

    m_house = named<QLineEdit>(this, "Edit1");
    m_house->setStyleSheet(QStringLiteral("QLineEdit { background-color: #ccffcc; }"));
    m_item = new QComboBox(this);
    m_item->setObjectName(QStringLiteral("ComboBox1"));
    m_item->setEditable(true);
    m_item->setInsertPolicy(QComboBox::NoInsert);
    // The deposit refund item comes from Rules and is listed first, and index 0 makes it the
    // choice each new window starts with.
    m_item->addItems(
        {Rules::depositRefundItem(), QStringLiteral("退租金"), QStringLiteral("其他")});
    m_item->setCurrentIndex(0);
    m_amount = named<QLineEdit>(this, "Edit2");
    // The amount box accepts digits and '.' only. Whether the text is a valid amount is checked
    // later, in Button1Click.
    DigitsOnly::installDigitsAndPoint(m_amount);
    m_name = named<QLineEdit>(this, "Edit3");
    m_idNumber = named<QLineEdit>(this, "Edit4");
    m_remarks = new QPlainTextEdit(this);
    m_remarks->setObjectName(QStringLiteral("Memo1"));
    // With this set, Tab moves on to the next box instead of typing a tab into the remarks.
    m_remarks->setTabChangesFocus(true);
    m_remarks->setFixedHeight(64);

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    const struct
    {
        const char *label;
        bool bold;
        QWidget *box;
    } rows[] = {{"房号[回车]", true, m_house},   {"项目", true, m_item},
                {"金额", true, m_amount},        {"姓名", false, m_name},
                {"证件号码", false, m_idNumber}, {"备注", false, m_remarks}};
    // Labels are named Label1 to Label6 in row order, which leaves Label7 for the hint.
    int row = 0;
    for (const auto &r : rows) {
        QLabel *label = boxLabel(QString::fromUtf8(r.label), r.bold, this);
        label->setObjectName(QStringLiteral("Label%1").arg(row + 1));
        label->setBuddy(r.box);
        form->addWidget(label, row, 0,
                        Qt::AlignRight | (r.box == m_remarks ? Qt::AlignTop : Qt::AlignVCenter));
        form->addWidget(r.box, row, 1);
        ++row;
    }
    form->setColumnStretch(1, 1);

    auto *hint =
        new QLabel(QStringLiteral("(提示:输入房号后回车,会自动显示出姓名和证件号码)"), this);
    hint->setObjectName(QStringLiteral("Label7"));
    hint->setWordWrap(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto made =
        makeButtons<QPushButton, TRefundFm>(this, buttons,
                                            {{"Button1", "确定", &TRefundFm::Button1Click},
                                             {"Button2", "取消", &TRefundFm::Button2Click}});
    // Enter belongs to the house number box: no button takes it as the default.
    for (QPushButton *b : made) {
        b->setAutoDefault(false);
        b->setMinimumSize(80, 28);
    }
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    resize(400, 330);

    connectGuarded(m_house, &QLineEdit::returnPressed, this, ctx.prompts, [this] { FindRd(); });
    // The tab order follows the form's rows, top to bottom.
    setTabOrder(m_house, m_item);
    setTabOrder(m_item, m_amount);
    setTabOrder(m_amount, m_name);
    setTabOrder(m_name, m_idNumber);
    setTabOrder(m_idNumber, m_remarks);
}

void TRefundFm::FindRd()
{
    m_query->close();
    // The house number is passed through the dialect's str() instead of being pasted into the SQL
    // as raw text.
    m_query->setSql(QStringLiteral("select * from 出租表 where 房号=") +
                    m_ctx.dialect().str(m_house->text()));
    m_query->open();
    // No row or several rows: nobody to name.
    if (m_query->rowCount() == 1) {
        m_query->first();
        // A tenancy without a tenant's name or number on record shows them empty.
        m_name->setText(m_query->text(u"承租人"));
        m_idNumber->setText(m_query->text(u"证件号码"));
    }
    // Focus moves to the amount whatever the lookup found, since the amount is the next box to
    // fill.
    m_amount->setFocus();
}

void TRefundFm::Button1Click()
{
    // Returns at once if the refund is already stored, because close() may not end the window
    // before another click arrives.
    if (m_stored)
        return;
    Rules::RefundRequest request;
    request.item = m_item->currentText();
    request.houseNo = m_house->text();
    request.name = m_name->text();
    request.idNumber = m_idNumber->text();
    request.amount = m_amount->text();
    request.remarks = m_remarks->toPlainText();
    // The refund is dated today and recorded under the logged-in user. Neither of these values can
    // be edited in this window.
    request.date = QDate::currentDate();
    request.recordedBy = m_ctx.session.curUser;
    // A bad amount is the operator's to put right: its own message, nothing written.
    Rules::refundAmount(request.amount);
    try {
        Rules::recordRefund(m_ctx.connection, request);
    } catch (const DbError &e) {
        // Nothing was stored: the boxes stay for another try, which stores one refund at most.
        m_ctx.prompts.message(this, withReason(CheckDeposit, e, "refund entry"), QString(),
                              Prompts::Icon::Warning);
        return;
    }
    // The flag is set before close(), so nothing that runs while closing can store the refund
    // again.
    m_stored = true;
    close();
}

void TRefundFm::Button2Click()
{
    close();
}
