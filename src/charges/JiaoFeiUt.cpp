/*
 * Takes a payment for one tenancy. A house number, typed in or passed through setPassedHouseNo, is
 * looked up in 出租表 and 房屋类型. FindRd copies the tenancy, the unit prices and a one-month period
 * into the boxes, and keeps the paid-until date and meter readings it read. After that, the meter
 * boxes drive the power and water charges and the amount boxes drive the total, through
 * textChanged connections and a key event filter. 确定 hands the boxes and the kept readings to
 * Rules::pay as one request, and a receipt can be printed from what the boxes show.
 */
#include "JiaoFeiUt.h"
#include "FormWidgets.h"

#include "ReceiptTemplates.h"

#include "DbError.h"
#include "DigitsOnly.h"
#include "Fees.h"
#include "Payment.h"
#include "Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The amount boxes the total adds up, in its order: 水费 电费 其他费 房租 供暖费 卫生费 停车费
// 网费.
const char *const kAmounts[] = {"Edit7",  "Edit8",  "Edit9",  "Edit11",
                                "Edit17", "Edit18", "Edit19", "Edit20"};

// The columns of a tenancy the lookup fills the window from.
const char *const kTenancyColumns[] = {"房号", "承租人", "房屋类型", "电数",   "水数",
                                       "房租", "供暖费", "卫生费",   "停车费", "zDate"};

} // namespace

TJiaoFeiFm::TJiaoFeiFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("JiaoFeiFm"), QStringLiteral("交费"), parent),
      m_query(new Query(ctx.connection, this))
{
    m_query->setObjectName(QStringLiteral("ADOQuery1"));
    setFixedSize(554, 665);

    // The house number to look up, and the months of the next period.
    auto *top = new QGroupBox(this);
    top->setObjectName(QStringLiteral("GroupBox1"));
    top->setFixedHeight(81);
    auto *prompt = new QLabel(QStringLiteral("输入房号,然后按回车"), top);
    QFont bold = prompt->font();
    bold.setBold(true);
    prompt->setFont(bold);
    m_houseBox = new QLineEdit(top);
    m_houseBox->setObjectName(QStringLiteral("Edit1"));
    // One month is the default; only Enter in this box applies it to 止期.
    m_months = new QLineEdit(QStringLiteral("1"), top);
    m_months->setObjectName(QStringLiteral("Edit21"));
    m_months->setMaximumWidth(60);
    DigitsOnly::install(m_months);
    auto *topRow = new QHBoxLayout(top);
    topRow->addWidget(prompt);
    topRow->addWidget(m_houseBox, 1);
    QList<QPushButton *> lookup = makeButtons<QPushButton, TJiaoFeiFm>(
        top, topRow, {{"Button3", "确定", &TJiaoFeiFm::Button3Click}});
    topRow->addWidget(new QLabel(QStringLiteral("月数"), top));
    topRow->addWidget(m_months);

    auto *fields = new QGroupBox(this);
    fields->setObjectName(QStringLiteral("GroupBox2"));
    auto *grid = new QGridLayout(fields);
    m_item = new QComboBox(fields);
    m_item->setObjectName(QStringLiteral("ComboBox1"));
    // Chosen from the list only: the text shows, nothing typed reaches it.
    m_item->setEditable(true);
    m_item->setInsertPolicy(QComboBox::NoInsert);
    m_item->lineEdit()->setReadOnly(true);
    m_from = datePicker(fields, "DateTimePicker1");
    m_to = datePicker(fields, "DateTimePicker2");
    m_paidOn = datePicker(fields, "DateTimePicker3");
    m_paidOn->setDate(QDate::currentDate());

    // Each grid row holds two label-and-box pairs: side 0 uses columns 0 and 1, side 1 uses
    // columns 2 and 3.
    const auto field = [&](int row, int side, const char *caption, QWidget *box, bool grey = false,
                           bool strong = false) {
        auto *label = new QLabel(QString::fromUtf8(caption), fields);
        label->setEnabled(!grey);
        if (strong)
            label->setFont(bold);
        grid->addWidget(label, row, side * 2);
        grid->addWidget(box, row, side * 2 + 1);
    };
    const auto box = [&](int row, int side, const char *name, const char *caption,
                         bool grey = false, bool strong = false) {
        // Every box starts at 0 and is registered under its object name, which is the key edit()
        // looks up.
        auto *e = new QLineEdit(QStringLiteral("0"), fields);
        e->setObjectName(QLatin1String(name));
        m_edits.insert(QLatin1String(name), e);
        field(row, side, caption, e, grey, strong);
        return e;
    };
    // Only a lookup fills this box, and Button1Click refuses to pay while it is empty.
    box(0, 0, "Edit12", "房号", true)->setReadOnly(true);
    field(0, 1, "项目", m_item);
    box(1, 0, "Edit2", "承租人", true)->setEnabled(false);
    box(2, 0, "Edit3", "房屋类型", true)->setEnabled(false);
    box(3, 0, "Edit15", "电费(每度)", true)->setEnabled(false);
    box(3, 1, "Edit16", "水费(每吨)", true)->setEnabled(false);
    box(4, 0, "Edit5", "上次电表数", true)->setEnabled(false);
    box(4, 1, "Edit13", "上次水表数", true)->setEnabled(false);
    DigitsOnly::install(box(5, 0, "Edit6", "本次电表数"));
    box(5, 1, "Edit14", "本次水表数");
    box(6, 0, "Edit8", "电费");
    box(6, 1, "Edit7", "水费");
    box(7, 0, "Edit11", "房租");
    box(7, 1, "Edit9", "其他费");
    box(8, 0, "Edit17", "供暖费");
    box(8, 1, "Edit18", "卫生费");
    box(9, 0, "Edit20", "网费");
    box(9, 1, "Edit19", "停车费");
    field(10, 0, "起期", m_from);
    field(10, 1, "止期", m_to);
    // Only SuanHj writes 合计.
    box(11, 0, "Edit10", "合计", false, true)->setEnabled(false);
    field(11, 1, "交费日期", m_paidOn);
    m_remarks = new QPlainTextEdit(fields);
    m_remarks->setObjectName(QStringLiteral("Memo1"));
    m_remarks->setTabChangesFocus(true);
    grid->addWidget(new QLabel(QStringLiteral("备注"), fields), 12, 0, Qt::AlignTop);
    grid->addWidget(m_remarks, 12, 1, 1, 3);
    // Amounts may be corrected by hand, so they take a point and four decimals.
    for (const char *name : {"Edit8", "Edit7", "Edit11", "Edit9", "Edit17", "Edit20"})
        DigitsOnly::installAmount(edit(name));

    m_printAfter = new QCheckBox(QStringLiteral("收费后打印"), this);
    m_printAfter->setObjectName(QStringLiteral("CheckBox1"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_printAfter);
    bottom->addStretch(1);
    QList<QPushButton *> buttons =
        makeButtons<QPushButton, TJiaoFeiFm>(this, bottom,
                                             {{"Button4", "打印", &TJiaoFeiFm::Button4Click},
                                              {"Button1", "确定", &TJiaoFeiFm::Button1Click},
                                              {"Button2", "取消", &TJiaoFeiFm::Button2Click}});
    // Enter belongs to the boxes (lookup, months), never to a button.
    for (QPushButton *b : lookup + buttons) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(fields, 1);
    layout->addLayout(bottom);

    connectGuarded(m_houseBox, &QLineEdit::returnPressed, this, ctx.prompts, [this] { FindRd(); });
    connectGuarded(m_months, &QLineEdit::returnPressed, this, ctx.prompts,
                   [this] { Edit21Enter(); });
    // Typing a meter reading sets the charge box, whose own textChanged then reaches SuanHj: Edit6
    // goes to powerChanged, which sets Edit8, which calls SuanHj to update 合计.
    connectGuarded(edit("Edit6"), &QLineEdit::textChanged, this, ctx.prompts,
                   [this] { powerChanged(); });
    connectGuarded(edit("Edit14"), &QLineEdit::textChanged, this, ctx.prompts,
                   [this] { waterChanged(); });
    // Edit9 and Edit11 are not connected here; they update the total only through the key filter
    // below and the SuanHj call that ends FindRd.
    for (const char *name : {"Edit7", "Edit8", "Edit17", "Edit18", "Edit19", "Edit20"})
        connectGuarded(edit(name), &QLineEdit::textChanged, this, ctx.prompts,
                       [this] { SuanHj(); });
    for (const char *name : {"Edit7", "Edit8", "Edit9", "Edit11"})
        edit(name)->installEventFilter(this);
}

QLineEdit *TJiaoFeiFm::edit(const char *name)
{
    // A name that was never registered gives a null pointer.
    return m_edits.value(QLatin1String(name));
}

void TJiaoFeiFm::setPassedHouseNo(const QString &houseNo)
{
    // The number is only stored here; FormShow puts it in the house box and looks it up.
    m_passedHouseNo = houseNo;
}

bool TJiaoFeiFm::eventFilter(QObject *watched, QEvent *event)
{
    // A key released in 水费, 电费, 其他费 or 房租 recomputes the total; a key pressed in 水费 does
    // so before the key takes effect.
    const bool release = event->type() == QEvent::KeyRelease;
    const bool pressInWater = event->type() == QEvent::KeyPress && watched == edit("Edit7");
    // The cast is reached only for KeyPress or KeyRelease, which carry a QKeyEvent. A held key
    // recomputes once, on its final release.
    if ((release || pressInWater) && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
        guarded([this] { SuanHj(); });
    return TaskWindow::eventFilter(watched, event);
}

void TJiaoFeiFm::FormShow()
{
    // The checkbox starts from the session value on every show, not from the last choice made in
    // this window.
    m_printAfter->setChecked(m_ctx.session.shouFeiHouPrt);
    m_houseBox->clear();
    m_houseBox->setText(m_passedHouseNo);
    m_houseBox->setFocus();

    edit("Edit12")->clear();
    edit("Edit2")->clear();
    edit("Edit3")->clear();
    // These unit prices stay until a lookup finds the house kind.
    edit("Edit15")->setText(QStringLiteral("1"));
    edit("Edit16")->setText(QStringLiteral("4"));
    for (const char *name : {"Edit5", "Edit13", "Edit6", "Edit14", "Edit8", "Edit7", "Edit11",
                             "Edit9", "Edit17", "Edit18", "Edit20", "Edit19", "Edit10"})
        edit(name)->setText(QStringLiteral("0"));
    m_remarks->clear();
    // The field is cleared along with the boxes; FindRd sets it again.
    m_loadedHouseNo.clear();

    m_query->setSql(QStringLiteral("select * from 收费项目"));
    m_query->open();
    m_item->clear();
    // The item list is read fresh on each show, and the query is closed again so FindRd can reuse
    // it.
    for (int row = 0; row < m_query->rowCount(); ++row)
        m_item->addItem(Query::displayText(m_query->value(row, m_query->columnIndex(u"项目"))));
    m_query->close();
    m_item->setCurrentIndex(-1);
    // With no index chosen, the editable combo shows 房租 as its text, and currentText returns that
    // even if the list lacks it.
    m_item->setEditText(QStringLiteral("房租"));

    if (!m_passedHouseNo.isEmpty())
        FindRd();
}

void TJiaoFeiFm::Button3Click()
{
    FindRd();
}

void TJiaoFeiFm::FindRd()
{
    // The trimmed text is written back, so the box shows exactly what was searched for.
    m_houseBox->setText(m_houseBox->text().trimmed());
    const Dialect &d = m_ctx.dialect();
    m_query->setSql(QStringLiteral("select * from 出租表 where 房号=") + d.str(m_houseBox->text()));
    m_query->open();
    if (m_query->isEmpty()) {
        m_query->close();
        m_ctx.prompts.message(this, QStringLiteral("没有找到改房屋的出租信息!"));
        return;
    }
    m_query->first();
    // A tenancy with a hole in it fills nothing: half a new tenancy over half the old one would
    // be paid against.
    for (const char *column : kTenancyColumns) {
        if (m_query->isNull(QString::fromUtf8(column))) {
            m_query->close();
            m_ctx.prompts.message(this, QStringLiteral("该房屋出租信息中的“%1”是空的,无法交费。\n"
                                                       "请先在出租管理中补上,再来交费。")
                                            .arg(QString::fromUtf8(column)));
            return;
        }
    }
    // The values are copied out before the query is reused for 房屋类型 below, which replaces these
    // rows.
    QMap<QString, QString> t;
    for (const char *column : kTenancyColumns)
        t.insert(QString::fromUtf8(column), m_query->text(QString::fromUtf8(column)));
    const QDate paidUntil = m_query->value(u"zDate").toDate();
    const qint64 power = m_query->value(u"电数").toLongLong();
    const qint64 water = m_query->value(u"水数").toLongLong();

    // The unit prices of the house kind; a kind that is gone leaves those shown.
    QString powerPrice = edit("Edit15")->text();
    QString waterPrice = edit("Edit16")->text();
    m_query->setSql(QStringLiteral("select * from 房屋类型 where 房屋类型=") +
                    d.str(t.value("房屋类型")));
    m_query->open();
    if (!m_query->isEmpty()) {
        m_query->first();
        for (const QString &column : {QStringLiteral("电费"), QStringLiteral("水费")}) {
            if (m_query->isNull(column)) {
                m_query->close();
                m_ctx.prompts.message(this, QStringLiteral("房屋类型“%1”的“%2”是空的,无法交费。\n"
                                                           "请先在房屋类型中补上,再来交费。")
                                                .arg(t.value("房屋类型"), column));
                return;
            }
        }
        powerPrice = m_query->text(u"电费");
        waterPrice = m_query->text(u"水费");
    }
    m_query->close();

    // Nothing in the window changes until every check has passed, so a refused lookup leaves the
    // previous one standing.
    m_loadedHouseNo = t.value("房号");
    // The values as read are kept apart from the boxes and go into the payment request unchanged.
    m_readPaidUntil = paidUntil;
    m_readPower = power;
    m_readWater = water;
    edit("Edit12")->setText(t.value("房号"));
    edit("Edit2")->setText(t.value("承租人"));
    edit("Edit3")->setText(t.value("房屋类型"));
    edit("Edit5")->setText(t.value("电数"));
    // 本次电表数 starts equal to 上次电表数. Setting it raises textChanged when the text differs, which
    // reaches powerChanged.
    edit("Edit6")->setText(t.value("电数"));
    edit("Edit13")->setText(t.value("水数"));
    edit("Edit14")->setText(t.value("水数"));
    edit("Edit11")->setText(t.value("房租"));
    edit("Edit17")->setText(t.value("供暖费"));
    edit("Edit18")->setText(t.value("卫生费"));
    edit("Edit19")->setText(t.value("停车费"));
    // The lookup always proposes one month, whatever 月数 holds.
    m_from->setDate(Fees::periodStart(paidUntil));
    m_to->setDate(Fees::periodEnd(m_from->date(), 1));
    edit("Edit15")->setText(powerPrice);
    edit("Edit16")->setText(waterPrice);
    edit("Edit8")->setText(QStringLiteral("0"));
    edit("Edit9")->setText(QStringLiteral("0"));
    // Edit9 and Edit11 have no textChanged link, so the total is brought up to date here.
    SuanHj();
}

void TJiaoFeiFm::powerChanged()
{
    // When meterCharge gives no value, the charge box keeps what it holds.
    if (const auto charge =
            Fees::meterCharge(edit("Edit6")->text(), edit("Edit5")->text(), edit("Edit15")->text()))
        edit("Edit8")->setText(*charge);
}

void TJiaoFeiFm::waterChanged()
{
    if (const auto charge = Fees::meterCharge(edit("Edit14")->text(), edit("Edit13")->text(),
                                              edit("Edit16")->text()))
        edit("Edit7")->setText(*charge);
}

void TJiaoFeiFm::SuanHj()
{
    for (const char *name : kAmounts) {
        if (qstrcmp(name, "Edit11") == 0)
            continue; // an emptied rent stops the total instead
        QLineEdit *e = edit(name);
        const QString text = Fees::zeroIfBlank(e->text());
        // Only a changed text is written. setText on a connected box re-enters SuanHj, and that
        // call finds the text already normalized, writes nothing and ends the recursion after one
        // level.
        if (text != e->text())
            e->setText(text);
    }
    QList<QString> amounts;
    for (const char *name : kAmounts)
        amounts << edit(name)->text();
    // When Fees::total gives no value, 合计 keeps its last figure.
    if (const auto sum = Fees::total(amounts))
        edit("Edit10")->setText(*sum);
}

void TJiaoFeiFm::Edit21Enter()
{
    // Both the normalized text and the month count come from Fees::months. 起期 stays as it is; only
    // 止期 moves.
    const Fees::Months m = Fees::months(m_months->text());
    m_months->setText(m.text);
    m_to->setDate(Fees::periodEnd(m_from->date(), m.months));
}

void TJiaoFeiFm::Button1Click()
{
    // Only a lookup fills Edit12, and FormShow clears it, so an empty box means no lookup since
    // the window was shown.
    if (edit("Edit12")->text().isEmpty() || edit("Edit5")->text().isEmpty()) {
        m_ctx.prompts.message(
            this, QStringLiteral("请先输入房号后安回车键,确定出租信息,然后再输入实收租金!"));
        return;
    }
    const QString total = edit("Edit10")->text();
    // Only the bare text "0" is refused here.
    if (total.isEmpty() || total == QLatin1String("0")) {
        m_ctx.prompts.message(this, QStringLiteral("请输入实收租金!"));
        return;
    }
    const QString to = m_to->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (!m_ctx.prompts.question(this, QStringLiteral("下次交费日期(zDate)是(\"") + to +
                                          QStringLiteral("\") ,请您确认!")))
        return;

    Rules::PayRequest r;
    // The house number comes from the last lookup, not from the house box, which may have been
    // edited since.
    r.houseNo = m_loadedHouseNo;
    r.readPaidUntil = m_readPaidUntil;
    r.readPower = m_readPower;
    r.readWater = m_readWater;
    r.from = m_from->date();
    r.to = m_to->date();
    r.paidOn = m_paidOn->date();
    r.powerReading = edit("Edit6")->text();
    r.waterReading = edit("Edit14")->text();
    r.item = m_item->currentText();
    r.kind = edit("Edit3")->text();
    r.tenant = edit("Edit2")->text();
    r.previousPower = edit("Edit5")->text();
    r.waterCharge = edit("Edit7")->text();
    r.powerCharge = edit("Edit8")->text();
    r.rent = edit("Edit11")->text();
    r.other = edit("Edit9")->text();
    r.total = total;
    r.remarks = m_remarks->toPlainText();
    r.operatorName = m_ctx.session.curUser;
    try {
        Rules::pay(m_ctx.connection, r);
    } catch (const Rules::PaymentConflict &e) {
        m_ctx.prompts.message(this, e.message(), QString(), Prompts::Icon::Warning);
        return;
    } catch (const DbError &e) {
        m_ctx.prompts.message(
            this,
            withReason(QStringLiteral("交费没有保存,什么也没有改动。"), e, "fee collection save"),
            QString(), Prompts::Icon::Error);
        return;
    }
    m_ctx.prompts.message(this, QStringLiteral("完成!"));
    // Printing follows the saved payment and uses the boxes as they stand.
    if (m_printAfter->isChecked())
        printReceipt();
    close();
}

void TJiaoFeiFm::Button2Click()
{
    close();
}

void TJiaoFeiFm::Button4Click()
{
    printReceipt();
}

void TJiaoFeiFm::printReceipt()
{
    // The receipt shows what the fields hold now, saved or not.
    ReceiptFields f;
    f.houseNo = edit("Edit12")->text();
    f.tenant = edit("Edit2")->text();
    f.item = m_item->currentText();
    f.from = m_from->date();
    f.to = m_to->date();
    f.rent = edit("Edit11")->text();
    f.lastPower = edit("Edit5")->text();
    f.power = edit("Edit6")->text();
    f.powerFee = edit("Edit8")->text();
    f.lastWater = edit("Edit13")->text();
    f.water = edit("Edit14")->text();
    f.waterFee = edit("Edit7")->text();
    f.heating = edit("Edit17")->text();
    f.sanitation = edit("Edit18")->text();
    f.other = edit("Edit9")->text();
    f.parking = edit("Edit19")->text();
    f.total = edit("Edit10")->text();
    printJiaoFeiReceipt(m_ctx, this, f);
}
