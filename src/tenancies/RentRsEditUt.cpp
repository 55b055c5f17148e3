/*
 * An edit dialog over the browser's current tenancy row. A FieldBinding ties each box to a field
 * of that shared Query, and the group stays disabled until 修改 puts the row into edit state.
 * FormShow fills the 房屋类型 choices from their own table before showing the bound values. 保存 checks
 * the required boxes, writes the widgets into the row, turns empty boxes over formerly null text
 * back into null, and passes the row to Rules::saveTenancy along with a log remark. 取消, Esc and
 * closing all cancel a row that is still in edit state.
 */
#include "RentRsEditUt.h"
#include "FormWidgets.h"

#include "EventLog.h"
#include "FieldBinding.h"
#include "Query.h"
#include "Tenancy.h"

#include <QCloseEvent>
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

// Returns the text of a line edit or a combo, and an empty string for any other widget. Every
// widget in m_required is one of these two types.
QString textOf(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line->text();
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->currentText();
    return QString();
}

} // namespace

TRentRsEditFm::TRentRsEditFm(AppContext &ctx, Query &tenancies, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("RentRsEditFm"), QStringLiteral("出租--修改"), parent),
      m_rows(tenancies), m_kinds(new Query(ctx.connection, this)),
      m_binding(new FieldBinding(tenancies, this))
{
    // CustomizeWindowHint with only WindowTitleHint keeps the title bar but drops the system
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_kinds->setObjectName(QStringLiteral("ADOQuery1"));

    m_group = named<QGroupBox>(this, "GroupBox1");
    auto *grid = new QGridLayout(m_group);
    // Puts the label in an even grid column and its box in the next odd one: col 1 gives label
    // column 2 and box column 3. bold marks a required field. setBuddy lets the label's mnemonic
    // focus the box. The binding overload is chosen by widget type, so a widget of any other type
    // is placed but left unbound.
    const auto place = [&](int row, int col, const char *text, bool bold, QWidget *box,
                           const char *field, int span = 1) {
        auto *l = new QLabel(QString::fromUtf8(text), m_group);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        l->setBuddy(box);
        grid->addWidget(l, row, col * 2, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(box, row, col * 2 + 1, 1, span);
        if (auto *line = qobject_cast<QLineEdit *>(box))
            m_binding->bind(line, QString::fromUtf8(field));
        else if (auto *combo = qobject_cast<QComboBox *>(box))
            m_binding->bind(combo, QString::fromUtf8(field));
        else if (auto *date = qobject_cast<QDateEdit *>(box))
            m_binding->bind(date, QString::fromUtf8(field));
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
            m_binding->bind(memo, QString::fromUtf8(field));
        return l;
    };
    // An editable combo with NoInsert keeps typed text as its current text without adding it to
    // the list.
    const auto combo = [this](const char *name) {
        auto *c = named<QComboBox>(m_group, name);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    const auto date = [this](const char *name) {
        auto *d = datePicker(m_group, name);
        // A tenancy without a date shows a blank box and keeps its null when saved.
        d->setMinimumDate(QDate(1900, 1, 1));
        d->setSpecialValueText(QStringLiteral(" "));
        return d;
    };
    // Tab moves the focus on instead of inserting a tab, so the memos can be tabbed through like
    // the other boxes.
    const auto memo = [this](const char *name) {
        auto *m = named<QPlainTextEdit>(m_group, name);
        m->setTabChangesFocus(true);
        m->setFixedHeight(44);
        return m;
    };

    m_houseNo = named<QLineEdit>(m_group, "DBEdit1");
    // 房号 is shown but cannot be changed here.
    m_houseNo->setReadOnly(true);
    m_tenant = named<QLineEdit>(m_group, "DBEdit2");
    auto *rent = named<QLineEdit>(m_group, "DBEdit5");
    auto *payType = combo("DBComboBox1");
    m_kind = combo("DBComboBox2");
    auto *deposit = named<QLineEdit>(m_group, "DBEdit6");
    auto *power = named<QLineEdit>(m_group, "DBEdit7");
    auto *water = named<QLineEdit>(m_group, "DBEdit8");

    place(0, 0, "房号", true, m_houseNo, "房号");
    place(1, 0, "承租人", true, m_tenant, "承租人");
    place(2, 0, "负责人", false, named<QLineEdit>(m_group, "DBEdit3"), "负责人");
    place(3, 0, "性别", false, named<QLineEdit>(m_group, "DBEdit4"), "性别");
    place(4, 0, "房租", true, rent, "房租");
    // The label is kept so it can be hidden together with its box.
    QLabel *payLabel = place(5, 0, "付费类型", true, payType, "付费类型");
    place(6, 0, "房屋类型", true, m_kind, "房屋类型");
    place(7, 0, "押金", true, deposit, "押金");
    place(8, 0, "电数", true, power, "电数");
    place(9, 0, "水数", true, water, "水数");
    place(10, 0, "面积", false, named<QLineEdit>(m_group, "DBEdit10"), "面积");
    place(0, 1, "证件", false, combo("DBComboBox3"), "证件");
    place(1, 1, "证件号码", false, named<QLineEdit>(m_group, "DBEdit9"), "证件号码");
    place(2, 1, "起期", false, date("DateTimePicker1"), "qDate");
    place(3, 1, "止期", false, date("DateTimePicker2"), "zDate");
    place(4, 1, "合同开始日期", false, date("DateTimePicker3"), "合同开始日期");
    place(5, 1, "合同结束日期", false, date("DateTimePicker4"), "合同结束日期");
    place(6, 1, "住址", false, memo("DBMemo1"), "住址");
    place(7, 1, "工作单位", false, memo("DBMemo2"), "工作单位");
    place(8, 1, "电话", false, memo("DBMemo3"), "电话");
    place(9, 1, "备注", false, memo("DBMemo4"), "备注");
    // Stretching row 11, just below the last used row 10, pushes the fields to the top.
    grid->setRowStretch(11, 1);
    // Columns 1 and 3 hold the boxes.
    grid->setColumnMinimumWidth(1, 150);
    grid->setColumnMinimumWidth(3, 180);
    // Hidden together with its label, but it stays bound to 付费类型 and stays in m_required.
    payType->hide();
    payLabel->hide();
    // The boxes 保存 requires to be non-blank; they are the ones with bold labels.
    m_required = {m_houseNo, m_tenant, rent, payType, m_kind, power, water, deposit};
    // Read-only until 修改.
    m_group->setEnabled(false);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    const auto buttons = makeButtons<QPushButton, TRentRsEditFm>(
        this, buttonRow,
        {{"Button1", "修改", &TRentRsEditFm::Button1Click},
         {"Button2", "保存", &TRentRsEditFm::Button2Click},
         {"Button3", "取消", &TRentRsEditFm::Button3Click}});
    for (QPushButton *b : buttons) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    m_modify = buttons[0];
    m_save = buttons[1];
    // 保存 stays disabled until 修改 has put the row into edit state.
    m_save->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_group, 1);
    layout->addLayout(buttonRow);
}

void TRentRsEditFm::FormShow()
{
    m_kinds->setSql(QStringLiteral("select * from 房屋类型"));
    m_kinds->open();
    // Appends each row's 房屋类型 in row order; only the texts are kept, so the query is closed
    // afterwards.
    for (int r = 0; r < m_kinds->rowCount(); ++r)
        m_kind->addItem(Query::displayText(m_kinds->value(r, m_kinds->columnIndex(u"房屋类型"))));
    m_kinds->close();
    // The bound values are shown only once the choices are filled.
    m_binding->show();
}

void TRentRsEditFm::Button1Click()
{
    // Without rightEdit the row is never put into edit state, and the form stays read-only.
    if (!m_ctx.session.rightEdit) {
        m_ctx.prompts.message(this, QStringLiteral("没有修改权限!"));
        return;
    }
    m_rows.edit();
    m_nullTexts.clear();
    // Records every Text or LongText column that is null before any widget is written back, so
    // that 保存 can tell a null from an empty string.
    for (int c = 0; c < m_rows.columnCount(); ++c) {
        const Query::Column &col = m_rows.column(c);
        const bool text = col.type == LogicalType::Text || col.type == LogicalType::LongText;
        if (text && m_rows.isNull(col.name))
            m_nullTexts << col.name;
    }
    m_group->setEnabled(true);
    m_modify->setEnabled(false);
    m_save->setEnabled(true);
    m_tenant->setFocus();
}

void TRentRsEditFm::Button2Click()
{
    // The first required box that is blank after trimming stops the save. Nothing has been written
    // to the row at that point, and the window stays in edit state.
    for (QWidget *box : std::as_const(m_required)) {
        if (textOf(box).trimmed().isEmpty()) {
            m_ctx.prompts.message(this, QStringLiteral("字体加重项目必须填写"));
            return;
        }
    }
    m_binding->write();
    // An empty box over a null text keeps the null: an untouched save changes nothing.
    for (const QString &field : std::as_const(m_nullTexts)) {
        // Example: if 备注 was null and its box is left empty, it is set back to null; if 备注 is
        // typed as "x", it is kept.
        if (m_rows.text(field).isEmpty())
            m_rows.setValue(field, QVariant());
    }
    // A refused store or log leaves everything as it was and the window editing.
    Rules::saveTenancy(m_ctx.connection, m_rows, m_ctx.session.curUser,
                       EventLog::tenancyRemark(m_houseNo->text(), m_tenant->text()));
    // Reached only when saveTenancy returns normally; a throw skips the close.
    close();
}

void TRentRsEditFm::Button3Click()
{
    cancelPending();
    close();
}

void TRentRsEditFm::cancelPending()
{
    // Cancels only in edit state, so closing a window that was never switched to editing leaves
    // the row alone.
    if (m_rows.state() == Query::State::Edit)
        m_rows.cancel();
}

void TRentRsEditFm::closeEvent(QCloseEvent *event)
{
    // Runs before the base close handling, so the close box path, a close() call and 保存's close
    // all go through it.
    cancelPending();
    TaskWindow::closeEvent(event);
}

void TRentRsEditFm::reject()
{
    cancelPending();
    TaskWindow::reject();
}
