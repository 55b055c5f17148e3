/*
 * Builds the report templates for the two payment receipts and the charge list, and the fills that
 * put values into them before preview. Both receipts come from one grid builder fed by a
 * ReceiptGrid. Both are filled through one table, ReceiptCells, which pairs each view with the
 * caption printed before its value. A value array in that table's order becomes a name-to-text
 * hash, and the layout's fill looks each view up in it. The fee collection receipt takes its
 * values from the window's fields, the charge records receipt from the current 收费表 row, and the
 * charge list binds ADOQuery1 fields to the query's current row through a value callback.
 */
#include "ReceiptTemplates.h"

#include "AppContext.h"
#include "Money.h"
#include "Query.h"
#include "ReportPainter.h"

#include <QHash>
#include <array>
#include <optional>
#include <stdexcept>
#include <utility>

using Report::Band;
using Report::BandType;
using Report::FontSpec;
using Report::View;

namespace {

const QString Song = QStringLiteral("宋体");
const QString Arial = QStringLiteral("Arial");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// One template row: name, x, y, width, height, frame, design text in the given font.
struct Row
{
    const char *name;
    double x, y, width, height;
    int frame;
    const char *text;
};

// Expands rows into report views and gives every one of them the same font; where fonts differ,
// the caller concatenates several lists, as chargeList does.
QList<View> views(std::initializer_list<Row> rows, const FontSpec &font)
{
    QList<View> list;
    for (const Row &r : rows) {
        View v;
        v.name = QString::fromUtf8(r.name);
        v.x = r.x;
        v.y = r.y;
        v.width = r.width;
        v.height = r.height;
        v.frame = r.frame;
        v.text = QString::fromUtf8(r.text);
        v.font = font;
        list.append(v);
    }
    return list;
}

// Where the two payment receipts differ: the title, the date, and the grid of framed cells below
// them (three columns of 24-point rows, the tenant spanning the last two; four meter captions).
struct ReceiptGrid
{
    double bandTop;
    Row title, date;
    double left, top;
    double widths[3];
    const char *meters[4]; // last power, power, last water, water
};

// Column x positions are running sums of the widths: with left 22 and widths 186, 297 and 208, the
// fee collection receipt puts its columns at 22, 208 and 505. Row r sits at top + 24·r, so row 5
// lands at 72 + 120 = 192.
Report::Template receipt(const ReceiptGrid &g)
{
    const double x[3] = {g.left, g.left + g.widths[0], g.left + g.widths[0] + g.widths[1]};
    const double w[3] = {g.widths[0], g.widths[1], g.widths[2]};
    // Row by row, column by column: view name and design text.
    const std::pair<const char *, const char *> cells[6][3] = {
        {{"Memo4", "房号:"}, {"Memo2", "承租人:"}, {nullptr, nullptr}},
        {{"Memo3", "项目:  "}, {"Memo8", "有效期"}, {"Memo5", "房租 "}},
        {{"Memo6", g.meters[0]}, {"Memo9", g.meters[1]}, {"Memo10", "电费"}},
        {{"Memo18", g.meters[2]}, {"Memo19", g.meters[3]}, {"Memo11", "水费 "}},
        {{"Memo15", "供暖费"}, {"Memo16", "卫生费"}, {"Memo12", "其他费"}},
        {{"Memo17", "停车费"}, {"Memo7", "合计: "}, {"Memo13", "收款人:  "}}};
    QList<View> grid;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 3; ++c) {
            const auto [name, text] = cells[r][c];
            // Only the 承租人 row leaves its third cell null, so that row yields two views instead of
            // three.
            if (!name)
                continue;
            // A middle cell whose right neighbour is null takes both widths: on the fee collection
            // receipt the 承租人 cell is 297 + 208 = 505 wide.
            const bool spans = c == 1 && !cells[r][2].first;
            grid += views({{name, x[c], g.top + 24 * r, spans ? w[1] + w[2] : w[c], 24, 15, text}},
                          FontSpec{Song, 12, false, false});
        }
    }
    Report::Template t;
    t.name = QStringLiteral("收据");
    t.printerName = QStringLiteral("EPSON ME 200");
    t.bands = {
        {QStringLiteral("MasterData1"), BandType::MasterData, g.bandTop, 195, QStringLiteral("1")}};
    // The title view uses the 26-point 宋体 font spec and the date view the 11-point one; both come
    // ahead of the grid cells in the view list.
    t.views = views({g.title}, FontSpec{Song, 26, true, true}) +
              views({g.date}, FontSpec{Song, 11, false, false}) + grid;
    return t;
}

// Every receipt and list date prints through this as yyyy-MM-dd.
QString dateText(const QDate &date)
{
    return date.toString(DateFormat);
}

// A filled text from a table of view name -> text; other views keep their design.
Report::Fill fillFrom(QHash<QString, QString> texts)
{
    // The hash is moved into the closure, so the returned fill owns its table. A view that is not
    // in the table gets nullopt and keeps its design text.
    return [texts = std::move(texts)](const View &view) -> std::optional<QString> {
        const auto it = texts.constFind(view.name);
        if (it == texts.cend())
            return std::nullopt;
        return *it;
    };
}

// A Money value is formatted directly. A string is parsed as Money, and any other type is
// converted from its double value. When that gives no Money, the query's display text is used
// instead.
QString amountText(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString();
    std::optional<Money> m = v.metaType().id() == QMetaType::QString
                                 ? Money::parse(v.toString())
                                 : Money::fromDouble(v.toDouble());
    return m ? m->toString() : Query::displayText(v);
}

// Counts print as whole numbers. A value that converts to a long long prints as it is; otherwise
// its double is rounded, so the string 12.6 prints as 13.
QString wholeText(const QVariant &v)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return QString::number(ok ? n : qRound64(v.toDouble()));
}

QString dateOf(const QVariant &v)
{
    // A date stored as a string passes through unchanged; any other type is converted to a date
    // and formatted.
    return v.metaType().id() == QMetaType::QString ? v.toString() : dateText(v.toDate());
}

// The payment receipts' filled cells, in one order for both: view and the caption printed before
// the value. The period's caption is each receipt's own, so its value carries it.
constexpr std::pair<const char *, const char *> ReceiptCells[] = {
    {"Memo14", "日期:"},   {"Memo4", "房号:"},      {"Memo2", "承租人:"},    {"Memo3", "项目:"},
    {"Memo8", ""},         {"Memo5", "房租:"},      {"Memo6", "上次电数:"},  {"Memo9", "本次电数:"},
    {"Memo10", "电费:"},   {"Memo18", "上次水数:"}, {"Memo19", "本次水数:"}, {"Memo11", "水费:"},
    {"Memo15", "供暖费:"}, {"Memo16", "卫生费:"},   {"Memo12", "其他费:"},   {"Memo17", "停车费:"},
    {"Memo7", "合计:"},    {"Memo13", "收款人:"}};
// This count, 18, sizes both CellValues and the column table in chargeReceiptLayout, which keeps
// them in step with ReceiptCells.
constexpr size_t CellCount = std::size(ReceiptCells);
// A value per cell; an empty one leaves the cell's design text.
using CellValues = std::array<std::optional<QString>, CellCount>;

Report::Layout receiptLayout(const Report::Template &t, const CellValues &values,
                             Report::Context context = {})
{
    QHash<QString, QString> texts;
    for (size_t i = 0; i < CellCount; ++i) {
        // Only cells that have a value go into the hash, with their caption in front: 房号 A101
        // becomes 房号:A101. The empty caption of Memo8 leaves the period value as it is.
        if (values[i])
            texts.insert(QString::fromUtf8(ReceiptCells[i].first),
                         QString::fromUtf8(ReceiptCells[i].second) + *values[i]);
    }
    // This fill replaces any fill already in the caller's context; the context's other settings,
    // such as the time, pass through.
    context.fill = fillFrom(std::move(texts));
    return Report::layout(t, context);
}

} // namespace

namespace Receipts {

Report::Template jiaoFeiReceipt()
{
    return receipt({28,
                    {"Memo1", 280, 30, 136, 36, 0, "收  据"},
                    {"Memo14", 488, 44, 212, 20, 0, "日期"},
                    22,
                    72,
                    {186, 297, 208},
                    {"上电数", "本电数  ", "上水数", "本水数"}});
}

Report::Template chargeReceipt()
{
    return receipt({16,
                    {"Memo1", 280, 18, 172, 36, 0, "$收__据$"},
                    {"Memo14", 492, 32, 212, 20, 0, "日期"},
                    26,
                    60,
                    {218, 265, 208},
                    {"上次电数", "本次电数  ", "上次水数", "本次水数"}});
}

Report::Template chargeList()
{
    const FontSpec arial{Arial, 10, false, false};
    Report::Template t;
    t.name = QStringLiteral("收费列表");
    t.printerName = QStringLiteral("EPSON ME 200");
    t.bands = {{QStringLiteral("MasterHeader1"), BandType::MasterHeader, 108, 40, QString()},
               {QStringLiteral("MasterData1"), BandType::MasterData, 168, 52, QStringLiteral("1")},
               {QStringLiteral("PageFooter1"), BandType::PageFooter, 224, 72, QString()}};
    t.views = views({{"Memo10", 12, 120, 84, 20, 16, "房号"},
                     {"Memo11", 96, 120, 88, 20, 16, "承租人"},
                     {"Memo12", 184, 120, 96, 20, 16, "有效期"},
                     {"Memo13", 280, 120, 76, 20, 16, "电费"},
                     {"Memo14", 356, 120, 72, 20, 16, "水费"},
                     {"Memo15", 428, 120, 68, 20, 16, "其他费"},
                     {"Memo17", 496, 120, 68, 20, 16, "押金"},
                     {"Memo16", 564, 120, 104, 20, 16, "合计"},
                     {"Memo18", 668, 120, 72, 20, 16, "状态"},
                     {"Memo1", 12, 184, 84, 20, 6, "[ADOQuery1.\"房号\"]"}},
                    arial) +
              views({{"Memo2", 96, 184, 88, 20, 6, "[ADOQuery1.\"承租人\"]"}},
                    FontSpec{Song, 9, false, false}) +
              views({{"Memo3", 184, 184, 96, 20, 6, "[ADOQuery1.\"zDate\"]"},
                     {"Memo4", 280, 184, 76, 20, 6, "[ADOQuery1.\"电费\"]"},
                     {"Memo5", 356, 184, 72, 20, 6, "[ADOQuery1.\"水费\"]"},
                     {"Memo6", 428, 184, 68, 20, 6, "[ADOQuery1.\"其他费\"]"},
                     {"Memo8", 496, 184, 68, 20, 6, "[ADOQuery1.\"押金\"]"},
                     {"Memo7", 564, 184, 104, 20, 6, "[ADOQuery1.\"合计\"]"},
                     {"Memo9", 668, 184, 72, 20, 6, "[ADOQuery1.\"状态\"]"},
                     {"Memo19", 16, 236, 104, 20, 6, "电费:sum([ADOQuery1.\"电费\"])"},
                     {"Memo20", 132, 236, 132, 20, 6, "水费:sum([ADOQuery1.\"水费\"])"},
                     {"Memo21", 280, 236, 120, 20, 6, "其他费:sum([ADOQuery1.\"其他费\"])"},
                     {"Memo23", 412, 236, 116, 20, 6, "押金:sum([ADOQuery1.\"押金\"])"},
                     {"Memo22", 564, 236, 172, 20, 6, "合计:sum([ADOQuery1.\"合计\"])"},
                     {"Memo25", 144, 264, 96, 20, 0, "[PAGE#]"},
                     {"Memo24", 412, 268, 248, 20, 0, "[DATE]  [TIME]"}},
                    arial);
    return t;
}

Report::Layout jiaoFeiReceiptLayout(const ReceiptFields &f, const QString &user,
                                    const QDateTime &now)
{
    Report::Context context;
    context.now = now;
    // The values follow the order of ReceiptCells. The print time, to the second, fills 日期; the
    // period carries both of its captions; the operator fills 收款人. Every cell gets a value here,
    // so none keeps its design text.
    return receiptLayout(
        jiaoFeiReceipt(),
        {now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), f.houseNo, f.tenant.trimmed(),
         f.item.trimmed(),
         QStringLiteral("起期: ") + dateText(f.from) + QStringLiteral("止期: ") + dateText(f.to),
         f.rent.trimmed(), f.lastPower.trimmed(), f.power, f.powerFee, f.lastWater.trimmed(),
         f.water.trimmed(), f.waterFee, f.heating.trimmed(), f.sanitation.trimmed(), f.other,
         f.parking.trimmed(), f.total.trimmed(), user},
        context);
}

Report::Layout chargeReceiptLayout(const Query &q)
{
    // A null 房号 throws before any cell is read, so the caller's handler shows the message instead
    // of a receipt.
    if (q.value(QStringLiteral("房号")).isNull())
        throw Report::Error(QStringLiteral("当前收费记录没有房号,不能打印收据。"));

    enum Kind
    {
        Plain,
        Text,
        Date,
        Period,
        Amount,
        Whole
    };
    // The 收费表 column behind each receipt cell, in the cells' order.
    static const std::pair<const char *, Kind> columns[CellCount] = {
        {"交费日期", Date}, {"房号", Plain},     {"承租人", Text},    {"项目", Text},
        {"zDate", Period},  {"房租", Amount},    {"上次电数", Whole}, {"本次电数", Whole},
        {"电费", Amount},   {"上次水数", Whole}, {"本次水数", Whole}, {"水费", Amount},
        {"供暖费", Amount}, {"卫生费", Amount},  {"其他费", Amount},  {"停车费", Amount},
        {"合计", Amount},   {"登记人", Text}};
    CellValues values;
    for (size_t i = 0; i < CellCount; ++i) {
        const QVariant v = q.value(QString::fromUtf8(columns[i].first));
        if (v.isNull())
            continue; // prints the design text
        switch (columns[i].second) {
        case Plain:
            values[i] = v.toString();
            break;
        case Text:
            values[i] = Query::displayText(v);
            break;
        case Date:
            values[i] = dateOf(v);
            break;
        case Period:
            // The period cell has no caption of its own, so the column name goes in front of the
            // date.
            values[i] = QStringLiteral("zDate: ") + dateOf(v);
            break;
        case Amount:
            values[i] = amountText(v);
            break;
        case Whole:
            values[i] = wholeText(v);
            break;
        }
    }
    return receiptLayout(chargeReceipt(), values);
}

Report::Layout chargeListLayout(const Query &q, const QDateTime &now)
{
    Report::Context context;
    context.now = now;
    // The callback holds the query by reference and reads its current row whenever the layout asks
    // for a field, so the query must outlive the layout call. It returns nullopt for any source
    // other than ADOQuery1 (compared without case) and for unknown fields other than 押金.
    context.values = [&q](const QString &source, const QString &field) -> std::optional<QString> {
        if (source.compare(QStringLiteral("ADOQuery1"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        if (q.columnIndex(field) < 0) {
            // The list binds 押金, which the charges table does not hold: it prints empty.
            if (field == QStringLiteral("押金"))
                return QString();
            return std::nullopt;
        }
        if (q.recNo() < 0)
            return QString(); // an empty list prints empty cells
        const QVariant v = q.value(field);
        // Date columns print as yyyy-MM-dd rather than through the display text.
        if (v.metaType().id() == QMetaType::QDate)
            return dateText(v.toDate());
        return Query::displayText(v);
    };
    return Report::layout(chargeList(), context);
}

} // namespace Receipts

void printJiaoFeiReceipt(AppContext &ctx, QWidget *parent, const ReceiptFields &fields)
{
    // The receipt is stamped with the current time, and the signed-in user fills 收款人.
    const Report::Layout layout =
        Receipts::jiaoFeiReceiptLayout(fields, ctx.session.curUser, QDateTime::currentDateTime());
    Report::preview(ctx.prompts, parent, QStringLiteral("收据"), layout);
}

void printChargeReceipt(AppContext &ctx, QWidget *parent, const Query &charges)
{
    // With no open query or no current row, the call returns and nothing is shown. A current row
    // with a null 房号 still throws from chargeReceiptLayout.
    if (!charges.isActive() || charges.recNo() < 0)
        return;
    Report::preview(ctx.prompts, parent, QStringLiteral("收据"),
                    Receipts::chargeReceiptLayout(charges));
}

void printChargeList(AppContext &ctx, QWidget *parent, const Query &charges)
{
    Report::preview(ctx.prompts, parent, QStringLiteral("收费列表"),
                    Receipts::chargeListLayout(charges, QDateTime::currentDateTime()));
}
