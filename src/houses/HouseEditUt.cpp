/*
 * Builds the house edit window on a grid layout and binds its boxes through a FieldBinding to the
 * query of the house register, found among the open windows when this window is constructed. If no
 * register is open, no binding exists and FormShow, 保存 and the row handling do nothing. FormShow
 * refills the kind, facing and state lists, puts the register's row into edit mode, shows its
 * values and records which text fields are null. 保存 writes the boxes into the row, turns recorded
 * nulls left empty back into nulls, and passes the row to Rules::saveHouseEdit. 关闭, Esc and the
 * frame cancel a pending edit.
 */
#include "HouseEditUt.h"
#include "FormWidgets.h"

#include "DbError.h"
#include "DigitsOnly.h"
#include "FieldBinding.h"
#include "HouseEdit.h"
#include "HouseManageUt.h"
#include "Query.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &text, QWidget *parent, bool bold)
{
    auto *l = new QLabel(text, parent);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace

THouseEditFm::THouseEditFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("HouseEditFm"), QStringLiteral("编辑房屋信息"), parent),
      m_scratch(new Query(ctx.connection, this))
{
    m_scratch->setObjectName(QStringLiteral("ADOQuery1"));

    m_houseNo = named<QLineEdit>(this, "DBEdit1");
    m_kind = named<QComboBox>(this, "DBComboBox1");
    m_kind->setEditable(true);
    m_kind->setInsertPolicy(QComboBox::NoInsert);
    auto *power = named<QLineEdit>(this, "DBEdit2");
    auto *water = named<QLineEdit>(this, "DBEdit3");
    auto *rent = named<QLineEdit>(this, "DBEdit4");
    // Only the rent box gets an input restriction in this window.
    DigitsOnly::installAmount(rent);
    m_facing = named<QComboBox>(this, "DBComboBox2");
    m_facing->setEditable(true);
    m_facing->setInsertPolicy(QComboBox::NoInsert);
    auto *facilities = named<QPlainTextEdit>(this, "DBMemo1");
    auto *remark = named<QPlainTextEdit>(this, "DBMemo2");
    facilities->setTabChangesFocus(true);
    remark->setTabChangesFocus(true);
    facilities->setFixedHeight(72);
    remark->setFixedHeight(72);
    auto *area = named<QLineEdit>(this, "DBEdit5");
    // The state can keep what it holds (a tenant's name) or become 待租, never anything typed:
    // the box shows the stored text read-only and offers 待租 as its one choice.
    m_state = named<QComboBox>(this, "DBComboBox3");
    m_state->setEditable(true);
    m_state->setInsertPolicy(QComboBox::NoInsert);
    // The read-only line keeps the stored state on view, while the dropdown still offers 待租.
    m_state->lineEdit()->setReadOnly(true);

    auto *form = new QGridLayout;
    // Each label and box pair takes two grid columns, so c = 1 puts the label in column 2 and the
    // box in column 3. The memo rows span columns 1 to 3.
    const auto row = [&](int r, int c, const char *text, bool bold, QWidget *w) {
        form->addWidget(label(QString::fromUtf8(text), this, bold), r, c * 2);
        form->addWidget(w, r, c * 2 + 1);
    };
    row(0, 0, "房号", true, m_houseNo);
    row(1, 0, "房屋类型", true, m_kind);
    row(2, 0, "电数", true, power);
    row(3, 0, "水数", true, water);
    row(4, 0, "房租", true, rent);
    row(0, 1, "朝向", false, m_facing);
    row(1, 1, "面积", false, area);
    row(2, 1, "状态", false, m_state);
    form->addWidget(label(QStringLiteral("配套设施"), this, false), 5, 0, Qt::AlignTop);
    form->addWidget(facilities, 5, 1, 1, 3);
    form->addWidget(label(QStringLiteral("备注"), this, false), 6, 0, Qt::AlignTop);
    form->addWidget(remark, 6, 1, 1, 3);
    form->setColumnMinimumWidth(1, 160);
    form->setColumnMinimumWidth(3, 160);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b :
         makeButtons<QPushButton, THouseEditFm>(this, buttons,
                                                {{"Button1", "保存", &THouseEditFm::Button1Click},
                                                 {"Button2", "关闭", &THouseEditFm::Button2Click}}))
        b->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The binding exists only if the register was open at construction. m_rows is the register's
    // own query, so edits here change the register's current row.
    if (THouseManageFm *houses = ctx.windows.find<THouseManageFm>()) {
        m_rows = houses->query();
        m_binding = new FieldBinding(*m_rows, this);
        m_binding->bind(m_houseNo, QStringLiteral("房号"));
        m_binding->bind(m_kind, QStringLiteral("房屋类型"));
        m_binding->bind(power, QStringLiteral("电数"));
        m_binding->bind(water, QStringLiteral("水数"));
        m_binding->bind(rent, QStringLiteral("房租"));
        m_binding->bind(m_facing, QStringLiteral("朝向"));
        m_binding->bind(facilities, QStringLiteral("配套设施"));
        m_binding->bind(remark, QStringLiteral("备注"));
        m_binding->bind(area, QStringLiteral("面积"));
        m_binding->bind(m_state, QStringLiteral("状态"));
    }
}

void THouseEditFm::FormShow()
{
    m_state->clear();
    m_state->addItem(QStringLiteral("待租"));
    m_state->setCurrentIndex(-1); // the stored state shows; 待租 is the choice one key away
    // The lists are filled before m_binding->show(): adding the first item to an empty combo
    // selects it, and show then replaces that text with the stored value.
    m_kind->clear();
    m_scratch->setSql(QStringLiteral("select * from 房屋类型"));
    m_scratch->open();
    for (int row = 0; row < m_scratch->rowCount(); ++row)
        m_kind->addItem(
            Query::displayText(m_scratch->value(row, m_scratch->columnIndex(u"房屋类型"))));
    m_facing->clear();
    m_scratch->setSql(QStringLiteral("select * from 朝向"));
    m_scratch->open();
    for (int row = 0; row < m_scratch->rowCount(); ++row)
        m_facing->addItem(
            Query::displayText(m_scratch->value(row, m_scratch->columnIndex(u"名称"))));
    m_scratch->close();
    if (!m_binding)
        return;
    // The row goes into edit mode before the values are shown, so it stays in editing for as long
    // as the window is open.
    m_rows->edit();
    m_binding->show();
    // Nulls are recorded before the user can change anything, and only for the six text fields
    // listed; the numeric fields are not tracked.
    m_nullTexts.clear();
    for (const QString &field :
         {QStringLiteral("房号"), QStringLiteral("房屋类型"), QStringLiteral("朝向"),
          QStringLiteral("配套设施"), QStringLiteral("备注"), QStringLiteral("状态")}) {
        if (m_rows->isNull(field))
            m_nullTexts << field;
    }
}

void THouseEditFm::Button1Click()
{
    if (!m_binding)
        return;
    // A store the database refuses is shown, and the row stays in editing to be put right or
    // given up with 关闭; only a stored change is logged.
    try {
        m_binding->write();
        // An empty box over a null text leaves the null: an untouched save changes nothing.
        for (const QString &field : std::as_const(m_nullTexts)) {
            if (m_rows->text(field).isEmpty())
                m_rows->setValue(field, QVariant());
        }
        Rules::saveHouseEdit(m_ctx.connection, *m_rows, m_ctx.session.curUser, m_houseNo->text());
    } catch (const DbError &e) {
        m_ctx.prompts.message(this, withReason(QStringLiteral("保存失败!"), e, "HouseEdit"));
        if (m_rows->state() != Query::State::Edit)
            m_rows->edit();
        return;
    }
    // close runs closeEvent, whose cancelPending cancels only while the row is still in Edit or
    // Insert.
    close();
}

void THouseEditFm::Button2Click()
{
    // m_rows is null when no register was open at construction.
    if (m_rows)
        m_rows->cancel();
    close();
}

void THouseEditFm::cancelPending()
{
    if (m_rows &&
        (m_rows->state() == Query::State::Edit || m_rows->state() == Query::State::Insert))
        m_rows->cancel();
}

void THouseEditFm::closeEvent(QCloseEvent *event)
{
    // Leaving by the frame gives up the edit too: the register must not keep a half-edited row.
    cancelPending();
    QDialog::closeEvent(event);
}

// Esc arrives through reject, so it cancels the edit here as well as through closeEvent.
void THouseEditFm::reject()
{
    cancelPending();
    QDialog::reject();
}
