/*
 * Builds the house entry window with fixed pixel geometry and runs its one scratch query. FormShow
 * resets every box and fills the kind and facing lists from 房屋类型 and 朝向, and picking a kind loads
 * that kind's rent. 保存 checks the bold fields, rewrites the rent in canonical form and passes a
 * Rules::NewHouse to Rules::addHouse. Ticking 自动编号 shows a panel whose 生成 sets the counter, and
 * each successful save then advances it into the house number box. After a save, or a save the
 * database refuses, the open house register is reopened; a duplicate number returns before that.
 */
#include "HouseAddUt.h"
#include "FormWidgets.h"

#include "DbError.h"
#include "DigitsOnly.h"
#include "ErrorGuard.h"
#include "HouseEntry.h"
#include "HouseManageUt.h"
#include "InputError.h"
#include "Money.h"
#include "Query.h"
#include "Schema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <limits>

namespace {

// Layout in pixels: labels start at LabelX and boxes at BoxX, so a label is BoxX - LabelX - 4 = 76
// pixels wide.
constexpr int Width = 620;
constexpr int LabelX = 16;
constexpr int BoxX = 96;
constexpr int BoxWidth = 200;
constexpr int RowHeight = 24;

// Bold marks the five fields that Button1Click requires: 房号, 房屋类型, 电数, 水数 and 房租.
QLabel *label(QWidget *parent, const QString &text, int x, int y, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->setGeometry(x, y, BoxX - LabelX - 4, RowHeight);
    return l;
}

// Creates a W with the given object name through named, then places it at the given rectangle.
template <class W> W *box(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *widget = named<W>(parent, name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

} // namespace

THouseAddFm::THouseAddFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("HouseAddFm"), QStringLiteral("添加房屋信息"), parent),
      m_scratch(new Query(ctx.connection, this))
{
    m_scratch->setObjectName(QStringLiteral("ADOQuery1"));

    // Rows are 32 pixels apart from y = 14, so row 6 sits at 206 and the rent row at 246 falls
    // below it.
    const auto rowY = [](int row) { return 14 + 32 * row; };
    label(this, QStringLiteral("房号"), LabelX, rowY(0), true);
    m_houseNo = box<QLineEdit>(this, "Edit1", BoxX, rowY(0), BoxWidth, RowHeight);
    label(this, QStringLiteral("房屋类型"), LabelX, rowY(1), true);
    m_kind = box<QComboBox>(this, "ComboBox1", BoxX, rowY(1), BoxWidth, RowHeight);
    label(this, QStringLiteral("电数"), LabelX, rowY(2), true);
    m_power = box<QLineEdit>(this, "Edit2", BoxX, rowY(2), BoxWidth, RowHeight);
    label(this, QStringLiteral("水数"), LabelX, rowY(3), true);
    m_water = box<QLineEdit>(this, "Edit3", BoxX, rowY(3), BoxWidth, RowHeight);
    label(this, QStringLiteral("楼层"), LabelX, rowY(4));
    m_floor = box<QLineEdit>(this, "Edit4", BoxX, rowY(4), BoxWidth, RowHeight);
    label(this, QStringLiteral("朝向"), LabelX, rowY(5));
    m_facing = box<QComboBox>(this, "ComboBox2", BoxX, rowY(5), BoxWidth, RowHeight);
    m_facing->setEditable(true);
    m_facing->setInsertPolicy(QComboBox::NoInsert);
    label(this, QStringLiteral("面积"), LabelX, rowY(6));
    m_area = box<QLineEdit>(this, "Edit5", BoxX, rowY(6), BoxWidth, RowHeight);

    constexpr int MemoLabelX = 320, MemoX = 392, MemoWidth = 210;
    label(this, QStringLiteral("配套设施"), MemoLabelX, rowY(0));
    m_facilities = box<QPlainTextEdit>(this, "Memo1", MemoX, rowY(0), MemoWidth, 88);
    label(this, QStringLiteral("备注"), MemoLabelX, rowY(3));
    m_remark = box<QPlainTextEdit>(this, "Memo2", MemoX, rowY(3), MemoWidth, 88);
    m_facilities->setTabChangesFocus(true);
    m_remark->setTabChangesFocus(true);

    // The rent row is 1.4 times larger in type and 32 pixels high. The label's geometry is set
    // again because label() gave it only RowHeight.
    auto *rentLabel = label(this, QStringLiteral("房租"), LabelX, 246, true);
    QFont large = rentLabel->font();
    large.setPointSizeF(large.pointSizeF() * 1.4);
    rentLabel->setFont(large);
    rentLabel->setGeometry(LabelX, 246, BoxX - LabelX - 4, 32);
    m_rent = box<QLineEdit>(this, "Edit6", BoxX, 246, BoxWidth, 32);
    m_rent->setFont(large);

    // No layout is passed, so both buttons are placed by hand on the rent row, under the
    // right-hand memo column.
    const QList<QPushButton *> buttons =
        makeButtons<QPushButton, THouseAddFm>(this, nullptr,
                                              {{"Button1", "保存", &THouseAddFm::Button1Click},
                                               {"Button2", "关闭", &THouseAddFm::Button2Click}});
    buttons[0]->setGeometry(MemoX, 246, 96, 32);
    buttons[1]->setGeometry(MemoX + MemoWidth - 96, 246, 96, 32);

    m_numbering = box<QCheckBox>(this, "CheckBox1", LabelX, 290, 120, RowHeight);
    m_numbering->setText(QStringLiteral("自动编号"));

    // The panel spans y 324 to 388. PlainHeight (326) cuts it off, and NumberingHeight (418) shows
    // it whole.
    auto *numberPanel = box<QFrame>(this, "Panel1", 8, 324, Width - 16, 64);
    numberPanel->setFrameShape(QFrame::StyledPanel);
    m_numberPanel = numberPanel;
    // The panel starts at x = 8, so its children are shifted 8 pixels left to line up with the
    // boxes above.
    label(m_numberPanel, QStringLiteral("起始值"), LabelX - 8, 20);
    m_start = box<QLineEdit>(m_numberPanel, "Edit7", BoxX - 8, 20, BoxWidth, RowHeight);
    auto *generate = makeButtons<QPushButton, THouseAddFm>(
                         m_numberPanel, nullptr, {{"Button3", "生成", &THouseAddFm::Button3Click}})
                         .first();
    generate->setGeometry(MemoX - 8, 16, 96, 32);
    // With auto-default off, Enter in a line edit presses none of 保存, 关闭 or 生成.
    for (QPushButton *b : buttons + QList<QPushButton *>{generate})
        b->setAutoDefault(false);
    m_numberPanel->hide();

    for (QLineEdit *digits : {m_power, m_water, m_start})
        DigitsOnly::install(digits);
    DigitsOnly::installAmount(m_rent);
    // The kind comes from the list only: no typed character reaches it (not even as a search).
    m_kind->installEventFilter(this);
    // Both boxes get the select-on-click handling in eventFilter.
    m_houseNo->installEventFilter(this);
    m_rent->installEventFilter(this);

    setFixedSize(Width, PlainHeight);

    Prompts &p = ctx.prompts;
    // activated fires only on a user's choice, so FormShow's setCurrentIndex does not run the rent
    // lookup a second time.
    connectGuarded(m_kind, &QComboBox::activated, this, p, [this] { ComboBox1Select(); });
    connectGuarded(m_numbering, &QCheckBox::toggled, this, p, [this] { CheckBox1Click(); });
}

bool THouseAddFm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_kind && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only printable keys are swallowed; arrows, Tab and other non-printing keys still move
        // through the list and the form.
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    // A click in the house number or rent box selects the whole text, ready to be replaced.
    if ((watched == m_houseNo || watched == m_rent) &&
        event->type() == QEvent::MouseButtonRelease) {
        auto *edit = static_cast<QLineEdit *>(watched);
        if (!edit->hasSelectedText())
            edit->selectAll();
    }
    // The mouse release still goes on to the box after the selection is made.
    return QDialog::eventFilter(watched, event);
}

// m_counter is not reset here. A save with 自动编号 ticked but 生成 never pressed advances from the
// counter's last value, which starts at 0.
void THouseAddFm::FormShow()
{
    m_houseNo->clear();
    m_power->setText(QStringLiteral("0"));
    m_water->setText(QStringLiteral("0"));
    m_floor->clear();
    m_area->clear();
    m_facilities->clear();
    m_remark->clear();
    m_start->setText(QStringLiteral("1"));
    // This emits toggled only if the box was checked, and that runs CheckBox1Click to hide the
    // panel and restore the plain height.
    m_numbering->setChecked(false);
    m_kind->clear();
    m_rent->clear();
    m_facing->clear();

    m_scratch->setSql(QStringLiteral("select * from 房屋类型"));
    m_scratch->open();
    for (int row = 0; row < m_scratch->rowCount(); ++row)
        m_kind->addItem(
            Query::displayText(m_scratch->value(row, m_scratch->columnIndex(u"房屋类型"))));
    // The first kind is selected and first() moves to its row, so its 房租 fills the rent box. With
    // no kinds, the rent stays empty and 保存 refuses.
    if (!m_scratch->isEmpty()) {
        m_scratch->first();
        m_kind->setCurrentIndex(0);
        m_rent->setText(m_scratch->text(u"房租"));
    }
    m_scratch->setSql(QStringLiteral("select * from 朝向"));
    m_scratch->open();
    for (int row = 0; row < m_scratch->rowCount(); ++row)
        m_facing->addItem(
            Query::displayText(m_scratch->value(row, m_scratch->columnIndex(u"名称"))));
    // The facing box is editable, so the first name is only a suggestion; with no names it starts
    // empty.
    m_facing->setEditText(m_scratch->isEmpty() ? QString() : m_facing->itemText(0));
    m_scratch->close();
}

void THouseAddFm::ComboBox1Select()
{
    // The chosen kind enters the statement through dialect().str. If no row matches, the rent box
    // keeps what it had.
    m_scratch->setSql(QStringLiteral("select * from 房屋类型 where 房屋类型=") +
                      m_ctx.dialect().str(m_kind->currentText()));
    m_scratch->open();
    if (!m_scratch->isEmpty())
        m_rent->setText(m_scratch->text(u"房租"));
    m_scratch->close();
}

void THouseAddFm::CheckBox1Click()
{
    const bool on = m_numbering->isChecked();
    m_numberPanel->setVisible(on);
    setFixedSize(Width, on ? NumberingHeight : PlainHeight);
}

// Example: "12" sets the counter to 12 and the house number to 12. "1a", or a value out of int
// range such as "99999999999", leaves ok false and throws InputError.
void THouseAddFm::Button3Click()
{
    m_start->setText(m_start->text().trimmed());
    if (m_start->text().isEmpty()) {
        m_ctx.prompts.message(this, QStringLiteral("请填写起始值!"));
        return;
    }
    bool ok = false;
    const int start = m_start->text().toInt(&ok);
    if (!ok)
        throw InputError(QStringLiteral("\"%1\" 不是有效的整数值").arg(m_start->text()));
    m_counter = start;
    m_houseNo->setText(QString::number(m_counter));
}

void THouseAddFm::Button1Click()
{
    m_rent->setText(m_rent->text().trimmed());
    m_houseNo->setText(m_houseNo->text().trimmed());
    // Empty area and floor become "0" rather than empty text. These boxes have no digit
    // restriction, so other text goes in as typed.
    if (m_area->text().trimmed().isEmpty())
        m_area->setText(QStringLiteral("0"));
    if (m_floor->text().trimmed().isEmpty())
        m_floor->setText(QStringLiteral("0"));
    // Only the bold fields are required; facing, facilities and remark may be empty.
    if (m_houseNo->text().isEmpty() || m_power->text().isEmpty() || m_water->text().isEmpty() ||
        m_kind->currentText().isEmpty() || m_rent->text().isEmpty()) {
        m_ctx.prompts.message(this, QStringLiteral("加粗项目为必须填写的项目,请填写完整!"));
        return;
    }
    // An empty optional means the text did not parse as an amount.
    const std::optional<Money> rent = Money::parse(m_rent->text());
    // Beyond what every engine stores exactly is no rent either.
    if (!rent || rent->units() > Schema::maxAmountUnits) {
        m_ctx.prompts.message(this, QStringLiteral("房租输入的不正确!"));
        return;
    }
    // The canonical text is also what goes into the statement: nothing typed goes there bare.
    const QString rentText = rent->toString();
    // The box shows the canonical form once parsing succeeds, even if the save then fails.
    m_rent->setText(rentText);

    const Rules::NewHouse house{m_houseNo->text(),
                                m_kind->currentText(),
                                m_power->text(),
                                m_water->text(),
                                m_floor->text(),
                                m_facing->currentText(),
                                m_facilities->toPlainText(),
                                m_area->text(),
                                m_remark->toPlainText(),
                                rentText};
    try {
        // A duplicate returns here, so the register is not reloaded. A DbError shows its reason
        // and then falls through to the reload.
        if (Rules::addHouse(m_ctx.connection, house) == Rules::HouseAdded::DuplicateNo) {
            m_ctx.prompts.message(this, QStringLiteral("保存失败,房号有重复,请换个新房号再保存!"));
            return;
        }
        m_ctx.prompts.message(this, QStringLiteral("成功!"));
        // Example: after saving house 12 the box shows 13, ready for the next 保存. Unticked, the
        // number stays, and saving again meets the duplicate test.
        if (m_numbering->isChecked()) {
            // At the top of the range the number stays, and the next save meets the duplicate test.
            if (m_counter < std::numeric_limits<int>::max())
                ++m_counter;
            m_houseNo->setText(QString::number(m_counter));
        }
    } catch (const DbError &e) {
        m_ctx.prompts.message(this, withReason(QStringLiteral("保存失败!"), e, "HouseAdd"));
    }
    // find returns null when the register is not open, and then nothing is reloaded.
    if (THouseManageFm *houses = m_ctx.windows.find<THouseManageFm>())
        houses->reopen();
}

void THouseAddFm::Button2Click()
{
    close();
}
