/*
 * Builds and runs the 出租 window that lets one free house to a tenant. FormShow resets the dates
 * and charges and refills 付费类型 from its table. Enter in 房号 runs FindRd, which accepts only a 待租
 * house, copies its stored figures into the form and records its number in m_held. 起期 and a chosen
 * payment type each move 止期 through setEndDate, and the m_filling flag keeps dates the window sets
 * itself from running the 起期 handler. 确定 checks the contract dates, the bold fields and that the
 * box still shows m_held, then hands a Rules::LetRequest to Rules::letHouse and closes unless the
 * house is reported not free.
 */
#include "RentUt.h"
#include "FormWidgets.h"

#include "Dates.h"
#include "DigitsOnly.h"
#include "Query.h"
#include "Tenancy.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by FindRd and Button1Click, so a house the lookup finds not free and one Rules::letHouse
// reports as taken give the same message.
const QString NotFree = QStringLiteral("该房屋状态不是待租,请选择其他房屋");

QLabel *label(const char *text, bool bold, QWidget *parent)
{
    // Captions are passed as UTF-8 bytes, so the Chinese labels in this file come through intact.
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    if (bold) { // bold marks what 确定 insists on
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QPlainTextEdit *memo(QWidget *parent, const char *name, int height)
{
    auto *m = named<QPlainTextEdit>(parent, name);
    // Tab moves to the next field instead of typing a tab character, so these multi-line fields
    // are tabbed through like the line edits.
    m->setTabChangesFocus(true);
    m->setFixedHeight(height);
    return m;
}

} // namespace

TRentFm::TRentFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("RentFm"), QStringLiteral("出租"), parent),
      m_query(new Query(ctx.connection, this))
{
    m_query->setObjectName(QStringLiteral("ADOQuery1"));

    auto *hint = named<QLabel>(this, "Label1");
    hint->setText(QStringLiteral("请先输入\"房号\" ,按回车键, 然后核对电表数,水费,押金,房租,合计 "
                                 "是否正确,然后输入租户姓名和证件号码,点击\"\"确定完成出租."));
    hint->setWordWrap(true);
    QPalette hintColours = hint->palette();
    hintColours.setColor(QPalette::WindowText, Qt::darkBlue);
    hint->setPalette(hintColours);

    // The house and its charges.
    auto *house = named<QGroupBox>(this, "GroupBox1");
    m_houseNo = named<QLineEdit>(house, "Edit1");
    // The coloured background marks 房号 as the field the operator starts from; FormShow also gives
    // it the focus.
    m_houseNo->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffc0; }"));
    m_kind = named<QLineEdit>(house, "Edit2");
    // Read-only for the operator: only FindRd fills it, from the house row.
    m_kind->setEnabled(false);
    m_power = named<QLineEdit>(house, "Edit3");
    m_water = named<QLineEdit>(house, "Edit4");
    m_rent = named<QLineEdit>(house, "Edit5");
    m_sanitation = named<QLineEdit>(house, "Edit6");
    m_payType = named<QComboBox>(house, "ComboBox1");
    // The operator may type a type, but NoInsert keeps typed text out of the list; ComboBox1Select
    // looks up whatever text is current.
    m_payType->setEditable(true);
    m_payType->setInsertPolicy(QComboBox::NoInsert);
    m_deposit = named<QLineEdit>(house, "Edit7");
    m_heating = named<QLineEdit>(house, "Edit8");
    m_parking = named<QLineEdit>(house, "Edit9");
    m_remark = memo(house, "Memo1", 48);
    m_start = datePicker(house, "DateTimePicker1");
    m_end = datePicker(house, "DateTimePicker2");
    DigitsOnly::install(m_power);
    DigitsOnly::install(m_water);
    for (QLineEdit *amount : {m_rent, m_sanitation, m_deposit, m_heating, m_parking})
        DigitsOnly::installAmount(amount);

    auto *left = new QGridLayout(house);
    // Each row puts a right-aligned caption in column 0 and its field in column 1.
    const auto row = [](QGridLayout *grid, int r, QLabel *l, QWidget *w) {
        grid->addWidget(l, r, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(w, r, 1);
    };
    row(left, 0, label("房号[回车]", true, house), m_houseNo);
    row(left, 1, label("房屋类型", false, house), m_kind);
    row(left, 2, label("电表数", true, house), m_power);
    row(left, 3, label("水表数", true, house), m_water);
    row(left, 4, label("房租", true, house), m_rent);
    row(left, 5, label("卫生费", true, house), m_sanitation);
    row(left, 6, label("付费类型", false, house), m_payType);
    row(left, 7, label("押金", true, house), m_deposit);
    row(left, 8, label("供暖费", true, house), m_heating);
    row(left, 9, label("停车费", true, house), m_parking);
    row(left, 10, label("备注", false, house), m_remark);
    row(left, 11, label("起期", false, house), m_start);
    row(left, 12, label("止期", false, house), m_end);

    // The tenant.
    auto *guest = named<QGroupBox>(this, "GroupBox2");
    guest->setTitle(QStringLiteral("客人信息"));
    m_tenant = named<QLineEdit>(guest, "Edit10");
    m_responsible = named<QLineEdit>(guest, "Edit11");
    m_sex = named<QComboBox>(guest, "ComboBox2");
    m_sex->setEditable(true);
    m_sex->setInsertPolicy(QComboBox::NoInsert);
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_phone = memo(guest, "Memo2", 40);
    m_employer = named<QLineEdit>(guest, "Edit12");
    m_idKind = named<QComboBox>(guest, "ComboBox3");
    m_idKind->setEditable(true);
    m_idKind->setInsertPolicy(QComboBox::NoInsert);
    m_idKind->addItems({QStringLiteral("身份证"), QStringLiteral("驾驶证"),
                        QStringLiteral("学生证"), QStringLiteral("军官证")});
    m_idNo = named<QLineEdit>(guest, "Edit13");
    m_address = memo(guest, "Memo3", 48);
    m_contractStart = datePicker(guest, "DateTimePicker3");
    m_contractEnd = datePicker(guest, "DateTimePicker4");

    auto *right = new QGridLayout(guest);
    row(right, 0, label("承租人", true, guest), m_tenant);
    row(right, 1, label("负责人", false, guest), m_responsible);
    row(right, 2, label("性别", false, guest), m_sex);
    row(right, 3, label("电话", false, guest), m_phone);
    row(right, 4, label("工作单位", false, guest), m_employer);
    row(right, 5, label("证件", false, guest), m_idKind);
    row(right, 6, label("证件号码", true, guest), m_idNo);
    row(right, 7, label("住址", false, guest), m_address);
    row(right, 8, label("合同开始日期", false, guest), m_contractStart);
    row(right, 9, label("合同结束日期", false, guest), m_contractEnd);
    // An empty stretching row below the last field keeps the tenant rows at the top when the group
    // is taller than its contents.
    right->setRowStretch(10, 1);

    auto *groups = new QHBoxLayout;
    groups->addWidget(house, 1);
    groups->addWidget(guest, 1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    const auto buttons = makeButtons<QPushButton, TRentFm>(
        this, buttonRow,
        {{"Button1", "确定", &TRentFm::Button1Click}, {"Button2", "取消", &TRentFm::Button2Click}});
    // Enter belongs to the house number lookup, never to a button.
    for (QPushButton *b : buttons) {
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(groups, 1);
    layout->addLayout(buttonRow);
    resize(640, 500);

    // Enter is the only way to run the house lookup, and 确定 refuses a number that has not passed
    // it.
    connectGuarded(m_houseNo, &QLineEdit::returnPressed, this, ctx.prompts, [this] { FindRd(); });
    connectGuarded(m_payType, &QComboBox::activated, this, ctx.prompts,
                   [this] { ComboBox1Select(); });
    connectGuarded(m_start, &QDateEdit::dateChanged, this, ctx.prompts, [this] {
        // Only the operator's changes to 起期 recompute 止期; FormShow sets 起期 with m_filling raised.
        if (!m_filling)
            DateTimePicker1Change();
    });
}

void TRentFm::setEndDate(const QDate &date)
{
    // Raised only while the date is set, so handlers can tell the window's own date settings from
    // the operator's.
    m_filling = true;
    m_end->setDate(date);
    m_filling = false;
}

void TRentFm::FormShow()
{
    // A day given through setToday before showing wins; otherwise the current date is taken once
    // and kept across later shows.
    if (!m_today.isValid())
        m_today = QDate::currentDate();
    // Setting 起期 here does not run DateTimePicker1Change; 止期 is set explicitly two lines below.
    m_filling = true;
    m_start->setDate(m_today);
    m_contractStart->setDate(m_today);
    // The contract covers 364 days from today.
    m_contractEnd->setDate(Dates::addDays(m_today, 364));
    m_filling = false;
    // The first period ends one month after today less a day; FindRd later extends it by that day.
    setEndDate(Dates::addDays(Dates::addMonths(m_today, 1), -1));
    // 电表数 is not reset here; FindRd fills it with the house's reading.
    m_water->setText(QStringLiteral("0"));
    for (QLineEdit *zero : {m_rent, m_sanitation, m_deposit, m_heating, m_parking})
        zero->setText(QStringLiteral("0"));

    // Rebuilt on every show, one entry per row of 付费类型 in the order the query returns.
    m_payType->clear();
    m_query->setSql(QStringLiteral("select * from 付费类型"));
    m_query->open();
    for (int r = 0; r < m_query->rowCount(); ++r)
        m_payType->addItem(
            Query::displayText(m_query->value(r, m_query->columnIndex(u"付费类型"))));
    // With no payment types nothing is selected (index -1).
    m_payType->setCurrentIndex(m_payType->count() > 0 ? 0 : -1);
    m_query->close();
    m_houseNo->setFocus();
}

void TRentFm::FindRd()
{
    const Dialect &d = m_ctx.dialect();
    m_query->setSql(QStringLiteral("select * from 房屋表 where 房号=") +
                    d.str(m_houseNo->text().trimmed()));
    m_query->open();
    // Nothing in the form changes and m_held keeps any earlier house, which 确定 then refuses
    // because the box no longer shows it.
    if (m_query->isEmpty()) {
        m_ctx.prompts.message(this, QStringLiteral("没有找到改房屋的出租信息!"));
        return;
    }
    // Only a 状态 of exactly 待租 passes; any other state stops here with the form untouched.
    if (m_query->text(u"状态") != u"待租") {
        m_ctx.prompts.message(this, NotFree);
        return;
    }
    // The number as stored, not as typed; 确定 compares the trimmed box text against it.
    m_held = m_query->text(u"房号");
    m_kind->setText(m_query->text(u"房屋类型"));
    m_power->setText(m_query->text(u"电数"));
    m_water->setText(m_query->text(u"水数"));
    m_rent->setText(m_query->text(u"房租"));
    // After a lookup 止期 is a full month from today, one day later than the FormShow default.
    setEndDate(Dates::addMonths(m_today, 1));
    m_query->setSql(QStringLiteral("select * from 付费类型 "));
    m_query->open();
    if (!m_query->isEmpty())
        m_payType->setCurrentText(m_query->text(u"付费类型"));
    m_query->close();
    // 押金 and 供暖费 are reset, while 卫生费, 停车费 and the tenant fields keep what the operator typed.
    m_heating->setText(QStringLiteral("0"));
    m_deposit->setText(QStringLiteral("0"));
}

void TRentFm::ComboBox1Select()
{
    // A payment type without a usable month count leaves 止期 as it is, silently.
    try {
        // A query of its own, so m_query is left untouched.
        Query months(m_ctx.connection);
        months.setSql(QStringLiteral("select * from 付费类型 where 付费类型=") +
                      m_ctx.dialect().str(m_payType->currentText()));
        months.open();
        // No matching row, as when the box holds typed text naming no type, or a null 月数, returns
        // before 止期 is touched.
        if (months.isEmpty() || months.isNull(u"月数"))
            return;
        // Counts from m_today, not from 起期: with 月数 3, 止期 becomes three months after today
        // whatever 起期 shows.
        setEndDate(Dates::addMonths(m_today, int(months.value(u"月数").toLongLong())));
    } catch (const std::exception &) {
    }
}

void TRentFm::DateTimePicker1Change()
{
    // 止期 becomes one month after the new 起期, dropping any length a payment type set.
    setEndDate(Dates::addMonths(m_start->date(), 1));
}

void TRentFm::Button1Click()
{
    // Checked before the required fields; equal start and end dates are accepted.
    if (m_contractEnd->date() < m_contractStart->date()) {
        m_ctx.prompts.message(this, QStringLiteral("合同时间设置逻辑错误!"));
        return;
    }
    // The bold fields except 停车费, which is set to 0 below when blank; a field holding only blanks
    // counts as empty.
    for (QLineEdit *required : {m_houseNo, m_water, m_power, m_deposit, m_sanitation, m_rent,
                                m_heating, m_tenant, m_idNo}) {
        if (required->text().trimmed().isEmpty()) {
            m_ctx.prompts.message(this, QStringLiteral("字体加黑的项目必须填写!"));
            return;
        }
    }
    // The house let is the one the lookup accepted; the box must still show it.
    if (m_held.isEmpty() || m_houseNo->text().trimmed() != m_held) {
        m_ctx.prompts.message(this, QStringLiteral("请先在房号框中输入房号并按回车键查找房屋,"
                                                   "然后再点击确定。"));
        return;
    }
    if (m_parking->text().trimmed().isEmpty())
        m_parking->setText(QStringLiteral("0"));

    Rules::LetRequest r;
    // The house is taken from m_held, and the charges go to Rules as the text typed.
    r.houseNo = m_held;
    r.kind = m_kind->text();
    r.rent = m_rent->text();
    r.payType = m_payType->currentText();
    r.tenant = m_tenant->text();
    r.responsible = m_responsible->text();
    r.sex = m_sex->currentText();
    r.phone = m_phone->toPlainText();
    r.employer = m_employer->text();
    r.idKind = m_idKind->currentText();
    r.idNo = m_idNo->text();
    r.address = m_address->toPlainText();
    r.remark = m_remark->toPlainText();
    r.power = m_power->text();
    r.water = m_water->text();
    r.deposit = m_deposit->text();
    r.sanitation = m_sanitation->text();
    r.heating = m_heating->text();
    r.parking = m_parking->text();
    r.contractStart = m_contractStart->date();
    r.contractEnd = m_contractEnd->date();
    r.periodStart = m_start->date();
    r.periodEnd = m_end->date();
    r.today = m_today;
    // Only the NotFree outcome keeps the window open; any other outcome reaches the ok message and
    // closes it.
    if (Rules::letHouse(m_ctx.connection, r) == Rules::LetOutcome::NotFree) {
        m_ctx.prompts.message(this, NotFree);
        return;
    }
    m_ctx.prompts.message(this, QStringLiteral("ok"));
    close();
}

void TRentFm::Button2Click()
{
    close();
}
