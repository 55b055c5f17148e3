/*
 * Exercises the report pipeline from template to output: Report::expand turns bracketed
 * expressions into text from a Context, layout places a Template's views into pages, paintPage and
 * print render a Layout onto an image, a PDF writer or a printer, and preview hands a layout to a
 * prompt service. The helpers at the top build a single-band template and a context that answers
 * only source Q, so each test states just the views it needs. Results are checked by reading
 * pixels back from an image, or by extracting the text and page size from the written PDF through
 * PdfText.
 */
#include "PdfText.h"
#include "QtPrompts.h"
#include "Report.h"
#include "ReportPainter.h"
#include "ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

using namespace Report;

namespace {

// A fixed clock shared by every row context, so the [DATE] and [TIME] rows expand to known text.
const QDateTime Now(QDate(2024, 3, 5), QTime(14, 7, 9));

// Lookup answers only source Q with the two fields below; any other source or field yields
// nullopt, which expandRefusesUnknown expects to turn into an error.
Context rowContext()
{
    Context c;
    c.now = Now;
    c.values = [](const QString &source, const QString &field) -> std::optional<QString> {
        if (source != QStringLiteral("Q"))
            return std::nullopt;
        if (field == QStringLiteral("电费"))
            return QStringLiteral("12.5");
        if (field == QStringLiteral("房号"))
            return QStringLiteral("A-101");
        return std::nullopt;
    };
    return c;
}

// By default the view has no frame bits and both stretches and wraps, so callers pass flags only
// to drop stretching.
View view(const QString &name, double x, double y, double w, double h, const QString &text,
          int frame = 0, int flags = Stretch | WordWrap)
{
    View v;
    v.name = name;
    v.x = x;
    v.y = y;
    v.width = w;
    v.height = h;
    v.text = text;
    v.frame = frame;
    v.flags = flags;
    return v;
}

Template onePage(const QList<View> &views)
{
    Template t;
    // A single master data band; the fills test expects views at y 30 to 90 to be placed inside it
    // and one at y 400 to fall outside it.
    t.bands = {{QStringLiteral("Data"), BandType::MasterData, 20, 300, QStringLiteral("1")}};
    t.views = views;
    return t;
}

// The family that draws the first glyph of text in this font (after fallback), empty when the
// glyph is missing (it would print as a box).
QString drawingFamily(const QFont &font, const QString &text)
{
    // Laying the text out as one line makes glyphRuns report the raw font that fallback actually
    // chose for each run.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        // Glyph index 0 is the font's missing-glyph box, so a run that starts with it does not
        // count as drawn.
        if (!run.glyphIndexes().isEmpty() && run.glyphIndexes().first() != 0)
            return run.rawFont().familyName();
    }
    return QString();
}

bool dark(const QImage &image, int x, int y)
{
    // Below mid-gray counts as ink, so lighter antialiased edge pixels read as white.
    return qGray(image.pixel(x, y)) < 128;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void expand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        QTest::newRow("plain") << "收  据"
                               << "收  据";
        QTest::newRow("field") << "[Q.\"房号\"]"
                               << "A-101";
        QTest::newRow("blanks inside") << "[ Q . \"房号\" ]"
                                       << "A-101";
        // sum is not evaluated as a function: only the bracketed field inside it is replaced and
        // the rest prints verbatim.
        QTest::newRow("sum as written") << "电费:sum([Q.\"电费\"])"
                                        << "电费:sum(12.5)";
        // The page number comes from the third argument of expand, which this test passes as 1.
        QTest::newRow("page") << "第[PAGE#]页"
                              << "第1页";
        QTest::newRow("date time") << "[DATE]  [TIME]"
                                   << "2024-03-05  14:07:09";
        // An opening bracket without a closing one stays literal text instead of raising an error.
        QTest::newRow("unclosed") << "a [b"
                                  << "a [b";
        QTest::newRow("two fields") << "[Q.\"房号\"]/[Q.\"电费\"]"
                                    << "A-101/12.5";
    }
    void expand()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        // Every row gets a fresh rowContext and page 1.
        QCOMPARE(Report::expand(text, rowContext(), 1), printed);
    }

    void expandRefusesUnknown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("field") << "[Q.\"押金\"]";
        QTest::newRow("source") << "[R.\"房号\"]";
        QTest::newRow("word") << "[FOO]";
    }
    // An expression nobody can evaluate is a clear error, never a silent blank.
    void expandRefusesUnknown()
    {
        QFETCH(QString, text);
        try {
            Report::expand(text, rowContext(), 1);
            QFAIL("no error");
        } catch (const Report::Error &e) {
            // The test checks only that the message contains the whole input expression, not its
            // exact wording.
            QVERIFY(QString::fromUtf8(e.what()).contains(text));
        }
    }

    // The fill replaces the whole text and prints as it is; without a fill the design text's
    // expressions are evaluated; a view outside every band is not placed.
    void fills()
    {
        Template t = onePage({view("A", 10, 30, 200, 24, "[Q.\"房号\"]"),
                              view("B", 10, 60, 200, 24, "design [Q.\"房号\"]"),
                              view("C", 10, 90, 200, 24, "design"),
                              view("Outside", 10, 400, 200, 24, "never")});
        Context c = rowContext();
        // Returning nullopt means the design text is used; an empty string is a real fill that
        // blanks the view, as C shows.
        c.fill = [](const View &v) -> std::optional<QString> {
            if (v.name == QStringLiteral("A"))
                return QStringLiteral("[not an expression]");
            if (v.name == QStringLiteral("C"))
                return QString();
            return std::nullopt;
        };
        const Layout l = layout(t, c);
        QCOMPARE(l.pages.size(), 1);
        const Page &p = l.pages[0];
        // Three items, not four: Outside lies below the band, so layout drops it.
        QCOMPARE(p.items.size(), 3);
        QCOMPARE(p.item("A")->text, QStringLiteral("[not an expression]"));
        QCOMPARE(p.item("B")->text, QStringLiteral("design A-101"));
        QCOMPARE(p.item("C")->text, QString());
        QVERIFY(!p.item("Outside"));
        // A one-line text in a stretching view leaves the design rectangle unchanged.
        QCOMPARE(p.item("B")->rect, QRectF(10, 60, 200, 24));
    }

    // A stretching view grows to hold its wrapped text; one that does not stretch keeps its size.
    void stretch()
    {
        // Forty wide characters in a view 60 units wide wrap over many lines, so the stretched
        // height must exceed five times the design height of 24.
        const QString longText(40, QChar(u'收'));
        Template t = onePage({view("S", 10, 30, 60, 24, longText),
                              view("F", 100, 30, 60, 24, longText, 0, WordWrap),
                              view("Short", 200, 30, 300, 24, "房号:101")});
        // A default Context is enough, because none of these texts contains an expression.
        const Page p = layout(t, {}).pages[0];
        QVERIFY2(p.item("S")->rect.height() > 24 * 5,
                 qPrintable(QString::number(p.item("S")->rect.height())));
        // Stretching only grows the height; the width stays at the design 60.
        QCOMPARE(p.item("S")->rect.width(), 60.0);
        // F has WordWrap but no Stretch, so its height stays 24 even though the text overflows.
        QCOMPARE(p.item("F")->rect.height(), 24.0);
        QCOMPARE(p.item("Short")->rect.height(), 24.0);
    }

    // 宋体 prints with a Song face, Arial with a metric-compatible one; Chinese in either comes
    // from a CJK face, never a missing glyph.
    void fonts_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("latin");
        QTest::newRow("宋体") << "宋体"
                              << "AR PL UMing CN|SimSun|宋体";
        QTest::newRow("Arial") << "Arial"
                               << "Liberation Sans|Arial|Arimo";
    }
    void fonts()
    {
        QFETCH(QString, face);
        QFETCH(QString, latin);
        const QFont f = font(FontSpec{face, 12, false, false});
        const QStringList wanted = latin.split(u'|');
        // QFontInfo reports the family that was actually matched, which may be a substitute, so
        // any name in the list passes.
        QVERIFY2(wanted.contains(QFontInfo(f).family()), qPrintable(QFontInfo(f).family()));
        // drawingFamily then confirms that the Latin glyphs are really drawn by one of those
        // families and not by a fallback.
        QVERIFY(wanted.contains(drawingFamily(f, QStringLiteral("A1"))));
        // Chinese may fall back to another family, but it must be one of the listed CJK faces; an
        // empty result would mean a missing glyph.
        const QString cjk = drawingFamily(f, QStringLiteral("收款人"));
        QVERIFY2(
            QStringList({"AR PL UMing CN", "SimSun", "宋体", "WenQuanYi Zen Hei"}).contains(cjk),
            qPrintable(cjk));
    }

    void frames_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("sides"); // top right bottom left
        // Read from the rows: bit 1 is right, 2 bottom, 4 left, 8 top; 6 is 2 plus 4, 15 sets all
        // four, and 16 sets none of them.
        QTest::newRow("0") << 0 << "----";
        QTest::newRow("15 box") << 15 << "TRBL";
        QTest::newRow("1 right") << 1 << "-R--";
        QTest::newRow("2 bottom") << 2 << "--B-";
        QTest::newRow("4 left") << 4 << "---L";
        QTest::newRow("8 top") << 8 << "T---";
        QTest::newRow("6 bottom left") << 6 << "--BL";
        QTest::newRow("16 none of the sides") << 16 << "----";
    }
    // Each frame bit draws its side, 1 unit wide, in black.
    void frames()
    {
        QFETCH(int, frame);
        QFETCH(QString, sides);
        // The empty view keeps its design rectangle of 20,30 and 100 by 40, so only its frame
        // lines can darken pixels.
        const Layout l = layout(onePage({view("V", 20, 30, 100, 40, QString(), frame)}), {});
        const double dpi = UnitsPerInch * 4; // 4 pixels a unit
        QImage image(800, 800, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // With offset 0,0 each unit maps to 4 pixels from the image corner, so x 20 to 120 becomes
        // 80 to 480.
        paintPage(painter, l.pages[0], dpi, QPointF(0, 0));
        painter.end();
        // Middle of each side, in pixels: the view spans 80..480 by 120..280.
        QString seen;
        // Each probe sits on one side's line, at the midpoint of the other axis; for the top, x
        // 280 is the midpoint of 80 and 480, at y 120.
        seen += dark(image, 280, 120) ? u'T' : u'-';
        seen += dark(image, 480, 200) ? u'R' : u'-';
        seen += dark(image, 280, 280) ? u'B' : u'-';
        seen += dark(image, 80, 200) ? u'L' : u'-';
        QCOMPARE(seen, sides);
        // One unit wide: 4 pixels, not 8.
        if (sides.contains(u'T')) {
            // Row 121 lies inside a 4-pixel line at row 120, and row 125 lies outside it.
            QVERIFY(dark(image, 280, 121));
            QVERIFY(!dark(image, 280, 125));
        }
        QVERIFY(!dark(image, 280, 200)); // nothing inside
    }

    // A PDF of a layout: A4, the texts extract as laid out, on a QPdfWriter and on a QPrinter,
    // whatever page the device had before.
    void pdf_data()
    {
        QTest::addColumn<bool>("printer");
        QTest::newRow("QPdfWriter") << false;
        QTest::newRow("QPrinter") << true;
    }
    void pdf()
    {
        QFETCH(bool, printer);
        // QTemporaryDir removes the directory and the PDF when the test ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        Template t =
            onePage({view("A", 20, 30, 300, 24, "房号:[Q.\"房号\"]", 15),
                     view("B", 400, 30, 300, 24, "电费:sum([Q.\"电费\"]) 第[PAGE#]页", 6)});
        // Both views draw on the row context, so the PDF must contain the expanded field and page
        // number.
        const Layout l = layout(t, rowContext());
        if (printer) {
            QPrinter device(QPrinter::HighResolution);
            device.setOutputFormat(QPrinter::PdfFormat);
            device.setOutputFileName(path);
            // Starting the device on Letter here, and A5 below, shows that print sets A4 itself
            // whatever page the device held.
            device.setPageSize(QPageSize(QPageSize::Letter));
            QVERIFY(print(l, device));
        } else {
            QPdfWriter device(path);
            device.setPageSize(QPageSize(QPageSize::A5));
            QVERIFY(print(l, device));
        }
        QVERIFY(PdfText::pageSize(path).contains(QStringLiteral("(A4)")));
        // blanksFolded collapses runs of blanks, so the two views' texts compare as one line with
        // single spaces.
        QCOMPARE(PdfText::blanksFolded(PdfText::extract(path)),
                 QStringLiteral("房号:A-101 电费:sum(12.5) 第1页"));
    }

    // The preview goes through the prompt service with the layout's page and printer.
    void preview()
    {
        // ScriptedPrompts checks the calls it receives: expectPreview gives the title the preview
        // must carry and the file its pages are written to.
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.pdf"));
        prompts.expectPreview(QStringLiteral("收据"), path);
        Template t = onePage({view("A", 20, 30, 300, 24, "收  据")});
        t.printerName = QStringLiteral("EPSON ME 200");
        Report::preview(prompts, nullptr, QStringLiteral("收据"), layout(t, {}));
        // verify checks that the scripted expectations were met.
        QVERIFY(prompts.verify());
        QCOMPARE(PdfText::blanksFolded(PdfText::extract(path)), QStringLiteral("收 据"));
        QVERIFY(PdfText::pageSize(path).contains(QStringLiteral("(A4)")));
    }

    // The program's preview: opens on the report's page at the default zoom, offers printing and
    // saving as PDF; the saved file is the report.
    void realPreview()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("saved.pdf"));
        Template t = onePage({view("A", 20, 30, 300, 24, "房号:[Q.\"房号\"]", 15)});
        t.printerName = QStringLiteral("EPSON ME 200");
        QString seen;
        // A zero timer fires only once the preview's modal loop is running, so the lambda can
        // inspect and then close the real QPrintPreviewDialog; without it preview would block.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            // If no preview dialog is modal, seen stays empty and the final comparison fails.
            if (!dialog)
                return;
            seen = dialog->windowTitle();
            auto *widget = dialog->findChild<QPrintPreviewWidget *>();
            seen += QStringLiteral(" pages:%1").arg(widget ? widget->pageCount() : -1);
            // Zoom mode is recorded as an integer so it can be compared against FitInView.
            seen += QStringLiteral(" zoom:%1").arg(widget ? int(widget->zoomMode()) : -1);
            QAction *save = dialog->findChild<QAction *>(QStringLiteral("savePdf"));
            QAction *print = nullptr;
            for (QAction *a : dialog->findChildren<QAction *>()) {
                // The print action is found by its label in English or Chinese, because the label
                // depends on the translation in use.
                if (a->text().contains(QStringLiteral("Print"), Qt::CaseInsensitive) ||
                    a->text().contains(QStringLiteral("打印")))
                    print = a;
            }
            seen += print ? QStringLiteral(" print") : QStringLiteral(" no print");
            if (save) {
                // Saving opens its own modal file dialog, so a second zero timer is queued before
                // the trigger; it picks the target file and accepts it from inside that dialog's
                // loop.
                QTimer::singleShot(0, [&] {
                    if (auto *files =
                            qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                        files->selectFile(path);
                        static_cast<QDialog *>(files)->accept();
                    }
                });
                save->trigger();
                seen += QStringLiteral(" saved");
            }
            // Rejecting ends the preview, so Report::preview returns and the checks below run.
            dialog->reject();
        });
        // QtPrompts opens real Qt dialogs, unlike ScriptedPrompts.
        QtPrompts prompts;
        Report::preview(prompts, nullptr, QStringLiteral("收据"), layout(t, rowContext()));
        QCOMPARE(seen, QStringLiteral("收据 pages:1 zoom:%1 print saved")
                           .arg(int(QPrintPreviewWidget::FitInView)));
        QVERIFY(PdfText::pageSize(path).contains(QStringLiteral("(A4)")));
        QCOMPARE(PdfText::blanksFolded(PdfText::extract(path)), QStringLiteral("房号:A-101"));
    }
};

// QTEST_MAIN creates a QApplication, which fonts, painting and the dialogs need.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
