#include "ReceiptTemplates.h"

#include "AppContext.h"
#include "Money.h"
#include "Query.h"
#include "ReportPainter.h"

#include <QHash>
#include <stdexcept>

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

Report::Template receipt(double bandTop, QList<View> title, QList<View> cells)
{
    Report::Template t;
    t.printerName = QStringLiteral("EPSON ME 200");
    t.bands = {
        {QStringLiteral("MasterData1"), BandType::MasterData, bandTop, 195, QStringLiteral("1")}};
    t.views = title + cells;
    return t;
}

QString dateText(const QDate &date)
{
    return date.toString(DateFormat);
}

// A filled text from a table of view name -> text; other views keep their design.
Report::Fill fillFrom(QHash<QString, QString> texts)
{
    return [texts = std::move(texts)](const View &view) -> std::optional<QString> {
        const auto it = texts.constFind(view.name);
        if (it == texts.cend())
            return std::nullopt;
        return *it;
    };
}

QString amountText(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString();
    std::optional<Money> m = v.metaType().id() == QMetaType::QString
                                 ? Money::parse(v.toString())
                                 : Money::fromDouble(v.toDouble());
    return m ? m->toString() : Query::displayText(v);
}

QString wholeText(const QVariant &v)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return QString::number(ok ? n : qRound64(v.toDouble()));
}

QString dateOf(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QString ? v.toString() : dateText(v.toDate());
}

} // namespace

namespace Receipts {

Report::Template jiaoFeiReceipt()
{
    const FontSpec body{Song, 12, false, false};
    Report::Template t = receipt(
        28,
        views({{"Memo1", 280, 30, 136, 36, 0, "收  据"}}, FontSpec{Song, 26, true, true}) +
            views({{"Memo14", 488, 44, 212, 20, 0, "日期"}}, FontSpec{Song, 11, false, false}),
        views({{"Memo4", 22, 72, 186, 24, 15, "房号:"},
               {"Memo2", 208, 72, 505, 24, 15, "承租人:"},
               {"Memo3", 22, 96, 186, 24, 15, "项目:  "},
               {"Memo8", 208, 96, 297, 24, 15, "有效期"},
               {"Memo5", 505, 96, 208, 24, 15, "房租 "},
               {"Memo6", 22, 120, 186, 24, 15, "上电数"},
               {"Memo9", 208, 120, 297, 24, 15, "本电数  "},
               {"Memo10", 505, 120, 208, 24, 15, "电费"},
               {"Memo18", 22, 144, 186, 24, 15, "上水数"},
               {"Memo19", 208, 144, 297, 24, 15, "本水数"},
               {"Memo11", 505, 144, 208, 24, 15, "水费 "},
               {"Memo15", 22, 168, 186, 24, 15, "供暖费"},
               {"Memo16", 208, 168, 297, 24, 15, "卫生费"},
               {"Memo12", 505, 168, 208, 24, 15, "其他费"},
               {"Memo17", 22, 192, 186, 24, 15, "停车费"},
               {"Memo7", 208, 192, 297, 24, 15, "合计: "},
               {"Memo13", 505, 192, 208, 24, 15, "收款人:  "}},
              body));
    t.name = QStringLiteral("收据");
    return t;
}

Report::Template chargeReceipt()
{
    const FontSpec body{Song, 12, false, false};
    Report::Template t = receipt(
        16,
        views({{"Memo1", 280, 18, 172, 36, 0, "$收__据$"}}, FontSpec{Song, 26, true, true}) +
            views({{"Memo14", 492, 32, 212, 20, 0, "日期"}}, FontSpec{Song, 11, false, false}),
        views({{"Memo4", 26, 60, 218, 24, 15, "房号:"},
               {"Memo2", 244, 60, 473, 24, 15, "承租人:"},
               {"Memo3", 26, 84, 218, 24, 15, "项目:  "},
               {"Memo8", 244, 84, 265, 24, 15, "有效期"},
               {"Memo5", 509, 84, 208, 24, 15, "房租 "},
               {"Memo6", 26, 108, 218, 24, 15, "上次电数"},
               {"Memo9", 244, 108, 265, 24, 15, "本次电数  "},
               {"Memo10", 509, 108, 208, 24, 15, "电费"},
               {"Memo18", 26, 132, 218, 24, 15, "上次水数"},
               {"Memo19", 244, 132, 265, 24, 15, "本次水数"},
               {"Memo11", 509, 132, 208, 24, 15, "水费 "},
               {"Memo15", 26, 156, 218, 24, 15, "供暖费"},
               {"Memo16", 244, 156, 265, 24, 15, "卫生费"},
               {"Memo12", 509, 156, 208, 24, 15, "其他费"},
               {"Memo17", 26, 180, 218, 24, 15, "停车费"},
               {"Memo7", 244, 180, 265, 24, 15, "合计: "},
               {"Memo13", 509, 180, 208, 24, 15, "收款人:  "}},
              body));
    t.name = QStringLiteral("收据");
    return t;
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
    const QHash<QString, QString> texts{
        {QStringLiteral("Memo14"),
         QStringLiteral("日期:") + now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
        {QStringLiteral("Memo4"), QStringLiteral("房号:") + f.houseNo},
        {QStringLiteral("Memo2"), QStringLiteral("承租人:") + f.tenant.trimmed()},
        {QStringLiteral("Memo3"), QStringLiteral("项目:") + f.item.trimmed()},
        {QStringLiteral("Memo8"),
         QStringLiteral("起期: ") + dateText(f.from) + QStringLiteral("止期: ") + dateText(f.to)},
        {QStringLiteral("Memo5"), QStringLiteral("房租:") + f.rent.trimmed()},
        {QStringLiteral("Memo6"), QStringLiteral("上次电数:") + f.lastPower.trimmed()},
        {QStringLiteral("Memo9"), QStringLiteral("本次电数:") + f.power},
        {QStringLiteral("Memo10"), QStringLiteral("电费:") + f.powerFee},
        {QStringLiteral("Memo18"), QStringLiteral("上次水数:") + f.lastWater.trimmed()},
        {QStringLiteral("Memo19"), QStringLiteral("本次水数:") + f.water.trimmed()},
        {QStringLiteral("Memo11"), QStringLiteral("水费:") + f.waterFee},
        {QStringLiteral("Memo15"), QStringLiteral("供暖费:") + f.heating.trimmed()},
        {QStringLiteral("Memo16"), QStringLiteral("卫生费:") + f.sanitation.trimmed()},
        {QStringLiteral("Memo12"), QStringLiteral("其他费:") + f.other},
        {QStringLiteral("Memo17"), QStringLiteral("停车费:") + f.parking.trimmed()},
        {QStringLiteral("Memo7"), QStringLiteral("合计:") + f.total.trimmed()},
        {QStringLiteral("Memo13"), QStringLiteral("收款人:") + user}};
    Report::Context context;
    context.fill = fillFrom(texts);
    context.now = now;
    return Report::layout(jiaoFeiReceipt(), context);
}

Report::Layout chargeReceiptLayout(const Query &q)
{
    const QVariant houseNo = q.value(QStringLiteral("房号"));
    if (houseNo.isNull())
        throw Report::Error(QStringLiteral("当前收费记录没有房号,不能打印收据。"));

    enum Kind
    {
        Text,
        Date,
        Amount,
        Whole
    };
    struct Column
    {
        const char *view;
        const char *prefix;
        const char *column;
        Kind kind;
    };
    static const Column columns[] = {
        {"Memo14", "日期:", "交费日期", Date},      {"Memo2", "承租人:", "承租人", Text},
        {"Memo3", "项目:", "项目", Text},           {"Memo8", "zDate: ", "zDate", Date},
        {"Memo5", "房租:", "房租", Amount},         {"Memo6", "上次电数:", "上次电数", Whole},
        {"Memo9", "本次电数:", "本次电数", Whole},  {"Memo10", "电费:", "电费", Amount},
        {"Memo18", "上次水数:", "上次水数", Whole}, {"Memo19", "本次水数:", "本次水数", Whole},
        {"Memo11", "水费:", "水费", Amount},        {"Memo15", "供暖费:", "供暖费", Amount},
        {"Memo16", "卫生费:", "卫生费", Amount},    {"Memo12", "其他费:", "其他费", Amount},
        {"Memo17", "停车费:", "停车费", Amount},    {"Memo7", "合计:", "合计", Amount},
        {"Memo13", "收款人:", "登记人", Text}};

    QHash<QString, QString> texts{
        {QStringLiteral("Memo4"), QStringLiteral("房号:") + houseNo.toString()}};
    for (const Column &c : columns) {
        const QVariant v = q.value(QString::fromUtf8(c.column));
        if (v.isNull())
            continue; // prints the design text
        QString value;
        switch (c.kind) {
        case Text:
            value = Query::displayText(v);
            break;
        case Date:
            value = dateOf(v);
            break;
        case Amount:
            value = amountText(v);
            break;
        case Whole:
            value = wholeText(v);
            break;
        }
        texts.insert(QString::fromUtf8(c.view), QString::fromUtf8(c.prefix) + value);
    }
    Report::Context context;
    context.fill = fillFrom(texts);
    return Report::layout(chargeReceipt(), context);
}

Report::Layout chargeListLayout(const Query &q, const QDateTime &now)
{
    Report::Context context;
    context.now = now;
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
        if (v.metaType().id() == QMetaType::QDate)
            return dateText(v.toDate());
        return Query::displayText(v);
    };
    return Report::layout(chargeList(), context);
}

} // namespace Receipts

void printJiaoFeiReceipt(AppContext &ctx, QWidget *parent, const ReceiptFields &fields)
{
    const Report::Layout layout =
        Receipts::jiaoFeiReceiptLayout(fields, ctx.session.curUser, QDateTime::currentDateTime());
    Report::preview(ctx.prompts, parent, QStringLiteral("收据"), layout);
}

void printChargeReceipt(AppContext &ctx, QWidget *parent, const Query &charges)
{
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
