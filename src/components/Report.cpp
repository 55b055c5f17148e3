/*
 * Lays a report template out as positioned text items, and supplies the font, text rectangle and
 * text flags that the painter reuses. layout walks the views in template order and drops any view
 * whose top lies outside every band. Each kept view gets its text from the context's fill hook, or
 * else by expanding its bracket expressions. A stretching view then grows to its measured text
 * height. Expressions resolve against the page number, the context's clock and its values
 * callback, and anything else throws Error. Measuring and painting share font(), textRect() and
 * textFlags(), so the text is drawn in the box that was measured for it.
 */
#include "Report.h"

#include <QFontMetricsF>
#include <QRegularExpression>

namespace Report {

namespace {

// Measuring at a multiple of the layout unit keeps rounding of glyph advances out of the result.
constexpr double MeasureScale = 8;
// Text keeps this distance from the view's edges (units).
constexpr double GapX = 2;
constexpr double GapY = 1;

QStringList cjkFaces()
{
    // Song faces first, as the templates were drawn with one; then any CJK face a system has.
    return {QStringLiteral("SimSun"),
            QStringLiteral("AR PL UMing CN"),
            QStringLiteral("Songti SC"),
            QStringLiteral("Noto Serif CJK SC"),
            QStringLiteral("Source Han Serif SC"),
            QStringLiteral("WenQuanYi Zen Hei"),
            QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Microsoft YaHei"),
            QStringLiteral("PingFang SC")};
}

// Builds the family fallback list. A face of 宋体 or SimSun (any case) starts the list with 宋体
// alone. Arial gets its metric-compatible faces, any other non-empty face starts the list with
// itself, and an empty face starts it empty. The CJK faces are then appended, skipping exact
// duplicates. Example: "Arial" gives Arial, Liberation Sans, Arimo, then all nine CJK faces;
// "SimSun" gives 宋体, then SimSun and the other eight, because the duplicate check is
// case-sensitive on the exact name.
QStringList families(const QString &face)
{
    QStringList list;
    const QString f = face.trimmed();
    if (f == QStringLiteral("宋体") ||
        f.compare(QStringLiteral("SimSun"), Qt::CaseInsensitive) == 0) {
        list = {QStringLiteral("宋体")};
    } else if (f.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0) {
        // Metric-compatible stand-ins keep the widths the template was designed with.
        list = {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                QStringLiteral("Arimo")};
    } else if (!f.isEmpty()) {
        list = {f};
    }
    for (const QString &cjk : cjkFaces()) {
        if (!list.contains(cjk))
            list.append(cjk);
    }
    return list;
}

QFont measuringFont(const FontSpec &spec)
{
    QFont f = font(spec);
    // One measured pixel is 1/MeasureScale of a layout unit. Example: 12 pt gives 12 / 72 ×
    // 91.6256 × 8 ≈ 122.2, so 122 pixels. qMax keeps a zero or negative size at 1 pixel.
    f.setPixelSize(qMax(1, qRound(spec.points / 72.0 * UnitsPerInch * MeasureScale)));
    return f;
}

double textHeight(const Item &item)
{
    const QFontMetricsF metrics(measuringFont(item.font));
    const QRectF inner = textRect(item.rect);
    // The width is scaled like the font. It is kept at least 1 unit, so a view narrower than its
    // two gaps still measures. The 1e6 height leaves wrapping unbounded, so the bounding rectangle
    // reports the full wrapped height, which is then scaled back to units.
    const QRectF box(0, 0, qMax(1.0, inner.width()) * MeasureScale, 1e6);
    return metrics.boundingRect(box, textFlags(item.flags), item.text).height() / MeasureScale;
}

const Band *bandOf(const Template &report, const View &view)
{
    // The first band in list order wins. A band covers its top but not its bottom edge: for top
    // 100 and height 50, a view at y 149.9 belongs to it, and a view at y 150 does not.
    for (const Band &b : report.bands) {
        if (view.y >= b.top && view.y < b.top + b.height)
            return &b;
    }
    return nullptr;
}

QString evaluate(const QString &expression, const Context &context, int page)
{
    // Keywords match case-insensitively after trimming, so "[ page# ]" prints the page number.
    const QString e = expression.trimmed();
    if (e.compare(QStringLiteral("PAGE#"), Qt::CaseInsensitive) == 0)
        return QString::number(page);
    if (e.compare(QStringLiteral("DATE"), Qt::CaseInsensitive) == 0)
        return context.now.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (e.compare(QStringLiteral("TIME"), Qt::CaseInsensitive) == 0)
        return context.now.time().toString(QStringLiteral("hh:mm:ss"));
    // Matches Source."field" with optional spaces around the dot. For Bill . "total", capture 1 is
    // Bill and capture 2 is total. The quoted name may contain anything except a quote.
    static const QRegularExpression field(QStringLiteral(R"re(^(\w+)\s*\.\s*"([^"]+)"$)re"));
    const QRegularExpressionMatch m = field.match(e);
    // With no values callback, or when the callback returns nothing, control falls through to the
    // throw. The message quotes the untrimmed expression.
    if (m.hasMatch() && context.values) {
        if (const std::optional<QString> v = context.values(m.captured(1), m.captured(2)))
            return *v;
    }
    throw Error(QStringLiteral("报表中的表达式无法计算: [%1]").arg(expression));
}

} // namespace

const View *Template::view(const QString &name) const
{
    for (const View &v : views) {
        if (v.name == name)
            return &v;
    }
    return nullptr;
}

const Item *Page::item(const QString &view) const
{
    for (const Item &i : items) {
        if (i.view == view)
            return &i;
    }
    return nullptr;
}

// Scans left to right, pairing each '[' with the next ']'. The text between them goes to evaluate,
// and any exception from evaluate leaves expand with no partial result. Example: "Page [PAGE#]"
// with page 1 gives "Page 1". "[a[b]" sends "a[b" as one expression. A lone ']' with no '[' before
// it is copied as written. "[]" sends an empty expression, which throws.
QString expand(const QString &text, const Context &context, int page)
{
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        if (close < 0) {
            // An unclosed bracket prints as written.
            out += text.mid(pos);
            break;
        }
        out += text.mid(pos, open - pos);
        out += evaluate(text.mid(open + 1, close - open - 1), context, page);
        pos = close + 1;
    }
    return out;
}

// Builds exactly one page, numbered 1. A fill text wins over the design text; a fill that returns
// nothing falls back to expanding the design text. An Error from expand leaves layout, so no
// partial layout is returned.
Layout layout(const Template &report, const Context &context)
{
    Layout result;
    result.page = report.page;
    result.printerName = report.printerName;
    Page page;
    const int pageNo = 1;
    for (const View &view : report.views) {
        if (!bandOf(report, view))
            continue; // a view outside every band never prints
        Item item;
        item.view = view.name;
        item.rect = QRectF(view.x, view.y, view.width, view.height);
        item.font = view.font;
        item.frame = view.frame;
        item.flags = view.flags;
        const std::optional<QString> filled = context.fill ? context.fill(view) : std::nullopt;
        item.text = filled ? *filled : expand(view.text, context, pageNo);
        // Height only grows, never shrinks, and the two vertical gaps are counted in. Example: a
        // view 20 units high whose text measures 30 needs 32, so its height becomes 32.
        if (view.flags & Stretch) {
            const double needed = textHeight(item) + 2 * GapY;
            if (needed > item.rect.height())
                item.rect.setHeight(needed);
        }
        page.items.append(item);
    }
    result.pages.append(page);
    return result;
}

QFont font(const FontSpec &spec)
{
    QFont f;
    f.setFamilies(families(spec.face));
    // Painting uses this point size; measuringFont replaces it with a pixel size for measurement.
    f.setPointSizeF(spec.points);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    // Outlines unhinted, so what the layout measured is what prints at any resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QRectF textRect(const QRectF &rect)
{
    // Example: the rectangle (0, 0, 100, 20) gives (2, 1, 96, 18).
    return rect.adjusted(GapX, GapY, -GapX, -GapY);
}

int textFlags(int viewFlags)
{
    // Text is always left- and top-aligned. Only the WordWrap bit adds anything; the Stretch bit
    // changes no flag.
    int flags = Qt::AlignLeft | Qt::AlignTop;
    if (viewFlags & WordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

} // namespace Report
