/*
 * Builds the 日结 window: a day picker and an operator list above a table and a net line.
 * Rules::dayTakings supplies the figures for the chosen day and operator. rows() turns them into
 * lines, and those same lines feed the table, the Excel export and the paged printout, so all
 * three match. Changing the day refills the operator list and reloads; picking an operator
 * reloads; FormShow does both on opening. Each load records the day and operator it used, and
 * printing and export work from that record and the stored takings rather than from the pickers.
 */
#include "DayTakingsUt.h"
#include "FormWidgets.h"
#include "SearchPanel.h"

#include "ExportToExcel.h"
#include "ReportPainter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("日结");
const QString All = QStringLiteral("全部");
// isTotal finds subtotal rows by this text in the item column and the net row by Net in the kind
// column, so rows() must write them exactly so.
const QString Subtotal = QStringLiteral("小计");
const QString Net = QStringLiteral("净收入");

// The printout's table: column x positions and widths in layout units (an A4 page is 757 wide).
struct PrintColumn
{
    double x, width;
};
// There is one entry per heading, in heading order, and layout() indexes it by column, so a fifth
// heading needs a fifth entry. The columns run from 60 to 700: 60+120=180, 180+250=430,
// 430+100=530, 530+170=700.
constexpr PrintColumn PrintColumns[] = {{60, 120}, {180, 250}, {430, 100}, {530, 170}};
constexpr double RowHeight = 24;
constexpr double TableTop = 150;
// Rows start one row below TableTop, at 174, so the 34th row begins at 174 + 33 × 24 = 966 and
// ends at 990, short of the footer at 1020.
constexpr int RowsPerPage = 34; // the last row ends above the footer line

QString cellText(const QVariant &v)
{
    // Money is formatted by its own toString; anything else goes through QVariant::toString, where
    // the net row's null count becomes an empty cell.
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString();
    return v.toString();
}

// A subtotal or the net: printed and shown in bold.
bool isTotal(const QVariantList &row)
{
    return row[1].toString() == Subtotal || row[0].toString() == Net;
}

Report::View view(const QString &name, double x, double y, double width, double height,
                  const QString &text, const Report::FontSpec &font, int frame = 0)
{
    // Flags are always 0; the frame defaults to none and is set to Report::FrameBox only for heads
    // and cells.
    return {.name = name,
            .x = x,
            .y = y,
            .width = width,
            .height = height,
            .font = font,
            .frame = frame,
            .flags = 0,
            .text = text};
}

} // namespace

TDayTakingsFm::TDayTakingsFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("DayTakingsFm"), Title, parent,
                 {.deleteOnClose = true, .maximizable = true})
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *dayLabel = new QLabel(QStringLiteral("日期"), panel);
    m_day = datePicker(panel, "DateTimePicker1");
    // The date is set before the dateChanged connection below exists, so building the window runs
    // no query; the first load waits for FormShow.
    m_day->setDate(QDate::currentDate());
    dayLabel->setBuddy(m_day);
    auto *operatorLabel = new QLabel(QStringLiteral("登记人"), panel);
    m_operator = new QComboBox(panel);
    m_operator->setObjectName(QStringLiteral("ComboBox1"));
    // This entry only fills the list until fillOperators rebuilds it with 全部 first again.
    m_operator->addItem(All);
    m_operator->setMinimumWidth(120);
    operatorLabel->setBuddy(m_operator);

    auto *row = new QHBoxLayout;
    row->addWidget(dayLabel);
    row->addWidget(m_day);
    row->addWidget(operatorLabel);
    row->addWidget(m_operator);
    row->addSpacing(12);
    const auto buttons = makeButtons<QPushButton, TDayTakingsFm>(
        panel, row,
        {{"Button1", "查询", &TDayTakingsFm::Button1Click},
         {"Button2", "打印", &TDayTakingsFm::Button2Click},
         {"Button3", "导出Excel", &TDayTakingsFm::Button3Click},
         {"Button4", "退出", &TDayTakingsFm::Button4Click}});
    SearchPanel::sizeButtons(buttons);
    row->addStretch(1);
    auto *top = new QVBoxLayout(panel);
    top->setContentsMargins(12, 8, 12, 8);
    top->addLayout(row);

    // The column count comes from headings(), which is the same list that rows() fills four values
    // per row against.
    m_table = new QTableWidget(0, int(headings().size()), this);
    m_table->setObjectName(QStringLiteral("Grid1"));
    m_table->setHorizontalHeaderLabels(headings());
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, 90);
    m_table->setColumnWidth(1, 200);
    m_table->setColumnWidth(2, 80);

    m_net = new QLabel(this);
    m_net->setObjectName(QStringLiteral("Label1"));
    QFont bold = m_net->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    m_net->setFont(bold);
    m_net->setContentsMargins(12, 8, 12, 8);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_net);
    resize(640, 480);

    // Another day brings its own operators and figures; another operator its own figures.
    connectGuarded(m_day, &QDateEdit::dateChanged, this, ctx.prompts, [this] {
        // The operators are refilled first: fillOperators may fall back to 全部 when the new day
        // lacks the chosen name, and the reload must see that.
        fillOperators();
        Button1Click();
    });
    connectGuarded(m_operator, &QComboBox::activated, this, ctx.prompts,
                   [this] { Button1Click(); });
}

QStringList TDayTakingsFm::headings()
{
    return {QStringLiteral("类别"), QStringLiteral("项目"), QStringLiteral("笔数"),
            QStringLiteral("金额")};
}

QList<QVariantList> TDayTakingsFm::rows(const Rules::Takings &t)
{
    QList<QVariantList> out;
    const auto part = [&out](const QString &kind, const QList<Rules::TakingsLine> &lines,
                             qint64 count, Money sum) {
        // Each fee line of the part becomes one row. The subtotal follows with the part's own
        // count and sum, so a part with no lines still yields its subtotal row.
        for (const Rules::TakingsLine &l : lines)
            out.append({kind, l.item, l.count, QVariant::fromValue(l.sum)});
        out.append({kind, Subtotal, count, QVariant::fromValue(sum)});
    };
    part(QStringLiteral("收费"), t.charges, t.chargeCount(), t.chargeSum());
    part(QStringLiteral("退费"), t.refunds, t.refundCount(), t.refundSum());
    // The net row always comes last, so rows() returns at least three rows (two subtotals and the
    // net) even for a day with nothing taken.
    out.append({Net, QStringLiteral("收费 - 退费"), QVariant(), QVariant::fromValue(t.net())});
    return out;
}

Report::Layout TDayTakingsFm::layout(const QDate &day, const QString &operatorText,
                                     const Rules::Takings &takings, const QDateTime &now)
{
    const Report::FontSpec titleFont{QStringLiteral("宋体"), 20, true, false};
    const Report::FontSpec body{QStringLiteral("宋体"), 11, false, false};
    const Report::FontSpec head{QStringLiteral("宋体"), 11, true, false};
    const QList<QVariantList> all = rows(takings);
    // This is a ceiling division: 8 rows give (8 + 33) / 34 = 1 page, and 35 rows give (35 + 33) /
    // 34 = 2. rows() never returns fewer than three rows, so there is always at least one page.
    const int pages = int((all.size() + RowsPerPage - 1) / RowsPerPage);

    Report::Layout result;
    // Texts print as they are: an item may hold brackets that are no expression.
    Report::Context context;
    context.fill = [](const Report::View &v) -> std::optional<QString> { return v.text; };
    context.now = now;
    // Each page is a template of its own, repeating the title, the day line and the headings
    // around its slice of rows.
    for (int page = 0; page < pages; ++page) {
        Report::Template t;
        t.name = Title;
        t.bands = {{QStringLiteral("MasterData1"), Report::BandType::MasterData, 0, 1100,
                    QStringLiteral("1")}};
        t.views.append(view(QStringLiteral("Title"), 60, 40, 640, 40, Title, titleFont));
        t.views.append(view(QStringLiteral("Day"), 60, 90, 640, 24,
                            QStringLiteral("日期: %1    登记人: %2")
                                .arg(day.toString(QStringLiteral("yyyy-MM-dd")), operatorText),
                            body));
        const QStringList heads = headings();
        for (int c = 0; c < heads.size(); ++c)
            t.views.append(view(QStringLiteral("Head%1").arg(c), PrintColumns[c].x, TableTop,
                                PrintColumns[c].width, RowHeight, heads[c], head,
                                Report::FrameBox));
        // mid stops at the end of the list, so the last page takes only what is left. With 35
        // rows, page 1 starts at index 34 and gets one row.
        const QList<QVariantList> mine = all.mid(page * RowsPerPage, RowsPerPage);
        double y = TableTop + RowHeight;
        for (int r = 0; r < mine.size(); ++r, y += RowHeight) {
            // Subtotals and the net use the bold heading font, matching the bold cells of the
            // on-screen table.
            const Report::FontSpec &font = isTotal(mine[r]) ? head : body;
            for (int c = 0; c < heads.size(); ++c)
                t.views.append(view(QStringLiteral("Cell%1_%2").arg(r).arg(c), PrintColumns[c].x, y,
                                    PrintColumns[c].width, RowHeight, cellText(mine[r][c]), font,
                                    Report::FrameBox));
        }
        // The footer shows the page number out of the total computed above, and the same time on
        // every page.
        t.views.append(view(QStringLiteral("Foot"), 60, 1020, 640, 24,
                            QStringLiteral("打印时间: %1    第 %2 页 / 共 %3 页")
                                .arg(now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                                .arg(page + 1)
                                .arg(pages),
                            body));
        // The pages are merged one by one: page counts add up, while result.page keeps the value
        // from the last page laid out.
        const Report::Layout one = Report::layout(t, context);
        result.page = one.page;
        result.pages += one.pages;
    }
    return result;
}

void TDayTakingsFm::FormShow()
{
    fillOperators();
    Button1Click();
}

void TDayTakingsFm::fillOperators()
{
    // The name is taken before clear() resets the selection.
    const QString kept = chosenOperator();
    const QStringList names = Rules::takingsOperators(m_ctx.connection, m_day->date());
    m_operator->clear();
    m_operator->addItem(All);
    m_operator->addItems(names);
    // An operator missing on the new day, or a previous choice of 全部, falls back to index 0, which
    // is 全部.
    const int at = kept.isEmpty() ? -1 : m_operator->findText(kept, Qt::MatchExactly);
    m_operator->setCurrentIndex(at > 0 ? at : 0);
}

QString TDayTakingsFm::chosenOperator() const
{
    // Index 0 is 全部 and -1 is an empty list; both mean all operators and yield the empty string
    // that Button1Click passes to Rules::dayTakings.
    return m_operator->currentIndex() > 0 ? m_operator->currentText() : QString();
}

QString TDayTakingsFm::title() const
{
    // The title is built from the day and operator last loaded, not from the pickers, so preview
    // and export are named after the figures they hold. The operator is left off for all.
    return Title + u' ' + m_shownDay.toString(QStringLiteral("yyyy-MM-dd")) +
           (m_shownOperator.isEmpty() ? QString() : u' ' + m_shownOperator);
}

void TDayTakingsFm::Button1Click()
{
    // These are recorded before the query, so print and export describe these figures even if the
    // pickers move afterwards.
    m_shownDay = m_day->date();
    m_shownOperator = chosenOperator();
    showTakings(Rules::dayTakings(m_ctx.connection, m_shownDay, m_shownOperator));
}

void TDayTakingsFm::showTakings(const Rules::Takings &takings)
{
    // The takings are kept for print and export, which rebuild their rows from them.
    m_takings = takings;
    const QList<QVariantList> all = rows(takings);
    m_table->setRowCount(int(all.size()));
    for (int r = 0; r < all.size(); ++r) {
        const bool total = isTotal(all[r]);
        for (int c = 0; c < all[r].size(); ++c) {
            auto *item = new QTableWidgetItem(cellText(all[r][c]));
            // 笔数 and 金额 (columns 2 and 3) align right, as figures.
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (total) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            // setItem hands the new item to the table; setRowCount above already dropped any rows
            // beyond the new count.
            m_table->setItem(r, c, item);
        }
    }
    // The last arg takes two strings at once, filling %4 and %5.
    m_net->setText(QStringLiteral("收费 %1 笔 %2 元,退费 %3 笔 %4 元,净收入 %5 元")
                       .arg(takings.chargeCount())
                       .arg(takings.chargeSum().toString())
                       .arg(takings.refundCount())
                       .arg(takings.refundSum().toString(), takings.net().toString()));
}

void TDayTakingsFm::Button2Click()
{
    // The printout names 全部, whereas title() simply leaves the operator out.
    const QString who = m_shownOperator.isEmpty() ? All : m_shownOperator;
    Report::preview(m_ctx.prompts, this, title(),
                    layout(m_shownDay, who, m_takings, QDateTime::currentDateTime()));
}

void TDayTakingsFm::Button3Click()
{
    // This exports the rows last shown, rebuilt from the stored takings without a new query.
    ExportToExcel(m_ctx.prompts, this, headings(), rows(m_takings), title());
}

void TDayTakingsFm::Button4Click()
{
    close();
}
