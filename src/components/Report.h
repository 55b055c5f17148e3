#pragma once

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

// The banded report renderer: a template is plain data, laid out without widgets into positioned
// items, which a painter (ReportPainter.h) draws on any paged device.
//
// Positions and sizes are layout units of 1/91.6256 inch; an A4 page is 757 units wide.
namespace Report {

constexpr double UnitsPerInch = 91.6256;

enum class BandType
{
    ReportTitle,
    PageHeader,
    MasterHeader,
    MasterData,
    MasterFooter,
    PageFooter
};

struct Band
{
    QString name;
    BandType type = BandType::MasterData;
    double top = 0;
    double height = 0;
    QString source; // a data band's source; "1" is one record, so the band prints once
};

// Sides of a view's frame, drawn 1 unit wide in black.
enum FrameSide
{
    FrameRight = 1,
    FrameBottom = 2,
    FrameLeft = 4,
    FrameTop = 8,
    FrameBox = 15
};

enum ViewFlag
{
    Stretch = 1,
    WordWrap = 2
};

struct FontSpec
{
    QString face = QStringLiteral("宋体");
    double points = 12;
    bool bold = false;
    bool italic = false;
};

struct View
{
    QString name;
    double x = 0, y = 0, width = 0, height = 0; // on the page
    FontSpec font;
    int frame = 0; // FrameSide bits; other bits draw nothing
    int flags = Stretch | WordWrap;
    QString text; // design text, square-bracket expressions evaluated
};

struct Template
{
    QString name;
    QPageLayout page{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter};
    QString printerName; // used when a printer of that name is installed
    QList<Band> bands;
    QList<View> views;

    const View *view(const QString &name) const;
};

// One text placed on a page: the rectangle in layout units, the text as printed.
struct Item
{
    QString view;
    QRectF rect;
    QString text;
    FontSpec font;
    int frame = 0;
    int flags = 0;
};

struct Page
{
    QList<Item> items;
    const Item *item(const QString &view) const;
};

struct Layout
{
    QPageLayout page;
    QString printerName;
    QList<Page> pages;
};

// Called once for each view just before it is placed: a text replaces the view's whole text
// and prints as it is; nothing leaves the design text, whose expressions are then evaluated.
using Fill = std::function<std::optional<QString>(const View &view)>;
// The value of a field expression [Source."field"] in the source's current row; nothing when
// the source or field is unknown (the layout then fails with a clear message).
using Values = std::function<std::optional<QString>(const QString &source, const QString &field)>;

struct Context
{
    Fill fill;
    Values values;
    QDateTime now = QDateTime::currentDateTime();
};

// An expression the report cannot evaluate.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Evaluates the square-bracket expressions of a text: [Source."field"], [PAGE#], [DATE] and
// [TIME]; everything outside brackets prints as written. Throws Error on an unknown expression.
QString expand(const QString &text, const Context &context, int page);

// Places every view of the template: one page; each band once (the data bands of these
// templates have one-record sources). A stretching view grows downwards to fit its text.
Layout layout(const Template &report, const Context &context);

// The installed face a template's face prints with, falling back to CJK faces for Chinese.
QFont font(const FontSpec &spec);
// The text rectangle inside a view: a small gap from its frame.
QRectF textRect(const QRectF &rect);
int textFlags(int viewFlags);

} // namespace Report
