/*
 * Checks the operation-log window. fill() seeds seven log rows dated relative to today, and the
 * tests filter them by date range, event and operator on every engine and dialect. They also drive
 * the static statement() builder with hostile values directly, refuse a reversed range, and
 * compare the printed PDF and the exported workbook with the list. listed() turns whatever the
 * grid shows into its remarks joined by blanks, so each expectation is one string in display
 * order, such as "r2 r1".
 */
#include "ListWindow.h"
#include "OpLogUt.h"
#include "PdfText.h"
#include "Query.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTest>

using namespace ListWindow;

namespace {

// Holds both quote characters and '#', so filtering on this operator exercises the dialect's
// quoting.
const QString Odd = QStringLiteral("王\"五'#");
const QString OddEvent = QStringLiteral("改\"名'#");

struct Entry
{
    // Counted back from today; -1 puts the entry tomorrow.
    int daysAgo;
    const char *time;
    QString event;
    QString user;
    const char *remark;
};

// Around the default range of the last 30 days: its first and last second, and just outside.
const QList<Entry> &entries()
{
    // With the default range of today minus 29 days through today, r3 sits on the first second and
    // r2 on the last. r4 (30 days back) and r5 (tomorrow) fall just outside. That gives "r2 r1 r7
    // r6 r3", newest first.
    static const QList<Entry> all{
        {0, "10:00:00", QStringLiteral("房屋管理修改"), QStringLiteral("qq"), "r1"},
        {0, "23:59:59", QStringLiteral("删除收费记录"), Odd, "r2"},
        {29, "00:00:00", QStringLiteral("出租管理修改"), QStringLiteral("qq"), "r3"},
        {30, "23:59:59", QStringLiteral("删除出租记录"), QStringLiteral("qq"), "r4"},
        {-1, "00:00:00", QStringLiteral("房屋管理修改"), QStringLiteral("qq"), "r5"},
        {3, "08:30:00", OddEvent, Odd, "r6"},
        {3, "08:30:01", QStringLiteral("房屋管理修改"), Odd, "r7"},
    };
    return all;
}

void fill(TestContext &t)
{
    // The date column is written as ISO date, a blank and the time, e.g. three days back with
    // "08:30:00".
    const QDate today = QDate::currentDate();
    for (const Entry &e : entries())
        Query::insertRow(*t.connection, u"日志",
                         {{QStringLiteral("事件"), e.event},
                          {QStringLiteral("日期"), today.addDays(-e.daysAgo).toString(Qt::ISODate) +
                                                       u' ' + QLatin1String(e.time)},
                          {QStringLiteral("管理员"), e.user},
                          {QStringLiteral("备注"), QString::fromLatin1(e.remark)}});
}

// The remarks in the order the list shows them.
QString listed(TOpLogFm *w)
{
    QStringList out;
    Query *q = w->query();
    // listedRows() gives the rows in the order the grid shows them, so the joined remarks also
    // check sorting.
    for (int row : w->grid()->listedRows())
        out << Query::displayText(q->value(row, q->columnIndex(u"备注")));
    return out.join(u' ');
}

void choose(TOpLogFm *w, const char *box, const QString &text)
{
    auto *combo = child<QComboBox>(w, box);
    // Exact matching keeps an event that is only a prefix of another from being picked.
    const int at = combo->findText(text, Qt::MatchExactly);
    QVERIFY2(at >= 0, qPrintable(text));
    combo->setCurrentIndex(at);
}

} // namespace

// The operation log window: range, filters and order on both engines and dialects.
class TestOpLog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase() { keepExportsIn(m_home); }

    void filters_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<int>("fromDaysAgo"); // -100: as the window opened
        QTest::addColumn<int>("toDaysAgo");
        QTest::addColumn<QString>("event"); // empty: 全部
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("remarks");
        for (Engine e : TestDatabase::engines()) {
            for (const char *kind : {"a", "s"}) {
                const QString n = TestDatabase::engineName(e) + u' ' + QLatin1String(kind);
                // Returns a pointer to the new row after engine and kind are streamed, so each
                // case line below carries on with its remaining columns through the dereference.
                const auto row = [&](const char *name) {
                    return &(QTest::newRow(qPrintable(n + u' ' + QLatin1String(name)))
                             << e << kind);
                };
                *row("last 30 days") << -100 << -100 << ""
                                     << ""
                                     << "r2 r1 r7 r6 r3";
                *row("one day whole") << 0 << 0 << ""
                                      << ""
                                      << "r2 r1";
                *row("wider") << 31 << -1 << ""
                              << ""
                              << "r5 r2 r1 r7 r6 r3 r4";
                *row("event") << 31 << -1 << "房屋管理修改"
                              << ""
                              << "r5 r1 r7";
                *row("operator with delimiters") << 31 << -1 << "" << Odd << "r2 r7 r6";
                *row("event with delimiters") << 31 << -1 << OddEvent << Odd << "r6";
                *row("both, nothing") << 31 << -1 << "出租管理修改" << Odd << "";
            }
        }
    }
    void filters()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(int, fromDaysAgo);
        QFETCH(int, toDaysAgo);
        QFETCH(QString, event);
        QFETCH(QString, user);
        QFETCH(QString, remarks);
        TestContext t(engine, dbKind);
        fill(t);
        Shown<TOpLogFm> w(new TOpLogFm(t.ctx));
        const QDate today = QDate::currentDate();
        // The default range starts 29 days back, making 30 whole days including today.
        QCOMPARE(w.child<QDateEdit>("DateTimePicker1")->date(), today.addDays(-29));
        QCOMPARE(w.child<QDateEdit>("DateTimePicker2")->date(), today);
        // Every event and operator of the log is offered, whatever the range.
        auto *users = w.child<QComboBox>("ComboBox2");
        QStringList offered;
        for (int i = 0; i < users->count(); ++i)
            offered << users->itemText(i);
        // Operators offered are 全部 plus the two distinct names. The event box holds 全部 plus five
        // distinct events, six in all, including those only outside the range.
        QCOMPARE(offered, QStringList({QStringLiteral("全部"), QStringLiteral("qq"), Odd}));
        QCOMPARE(w.child<QComboBox>("ComboBox1")->count(), 6);

        // The sentinel leaves both pickers at their defaults.
        if (fromDaysAgo != -100) {
            w.child<QDateEdit>("DateTimePicker1")->setDate(today.addDays(-fromDaysAgo));
            w.child<QDateEdit>("DateTimePicker2")->setDate(today.addDays(-toDaysAgo));
        }
        if (!event.isEmpty())
            choose(w.get(), "ComboBox1", event);
        if (!user.isEmpty())
            choose(w.get(), "ComboBox2", user);
        // The list changes only on this click, so the filters set above take effect here.
        w.click("Button1");
        QCOMPARE(listed(w.get()), remarks);
        QVERIFY(t.prompts.verify());
    }

    // Statements composed for values that hold every delimiter keep them as values.
    void statement_data() { engineDialectRows(); }
    void statement()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        // Holds both quotes, a comment marker, a #-delimited date and brackets.
        const QString nasty = QStringLiteral("x\"' or 1=1 -- #2020-01-01# [y]");
        Query::insertRow(*t.connection, u"日志",
                         {{QStringLiteral("事件"), nasty},
                          {QStringLiteral("日期"), QStringLiteral("2020-01-01 12:00:00")},
                          {QStringLiteral("管理员"), nasty},
                          {QStringLiteral("备注"), QStringLiteral("hit")}});
        const QDate day(2020, 1, 1);
        const auto remarks = [&](const QString &event, const QString &user) {
            // statement() is called directly with the context's dialect, bypassing the window, and
            // its result is run as is.
            return t.column(TOpLogFm::statement(t.ctx.dialect(), day, day, event, user),
                            QStringLiteral("备注"));
        };
        QCOMPARE(remarks(nasty, nasty), QStringList{QStringLiteral("hit")});
        // The first three characters alone find nothing, so the event is compared whole, not as a
        // prefix.
        QCOMPARE(remarks(nasty.left(3), QString()), QStringList());
        // "x" is only nasty's first character, so the operator is compared whole as well.
        QCOMPARE(remarks(QString(), QStringLiteral("x")), QStringList());
    }

    // A start after the end is refused with a message; the list stays as it was.
    void reversedRange()
    {
        TestContext t(Engine::SQLite);
        fill(t);
        Shown<TOpLogFm> w(new TOpLogFm(t.ctx));
        // Snapshot before the refused query, to show the list is left untouched.
        const QString before = listed(w.get());
        // Tomorrow as the start puts it after the default end of today.
        w.child<QDateEdit>("DateTimePicker1")->setDate(QDate::currentDate().addDays(1));
        t.prompts.expectMessage(QStringLiteral("开始日期不能晚于结束日期!"));
        w.click("Button1");
        QVERIFY(t.prompts.verify());
        QCOMPARE(listed(w.get()), before);
    }

    void printAndExport_data() { engineDialectRows(); }
    // The printout and the workbook hold the rows listed, in the list's order.
    void printAndExport()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        fill(t);
        Shown<TOpLogFm> w(new TOpLogFm(t.ctx));
        choose(w.get(), "ComboBox2", Odd);
        w.click("Button1");
        // Operator Odd in the default range matches r2, r7 and r6, newest first.
        QCOMPARE(listed(w.get()), QStringLiteral("r2 r7 r6"));

        const QString pdf = t.dir.filePath("log.pdf");
        // The preview prompt is expected with this title and is written to the given PDF path.
        t.prompts.expectPreview(QStringLiteral("操作日志"), pdf);
        w.click("Button2");
        QVERIFY(t.prompts.verify());
        const QString text = PdfText::blanksFolded(PdfText::extract(pdf));
        QVERIFY2(!text.isEmpty(), "pdftotext gave nothing");
        const qsizetype r2 = text.indexOf(u"r2"), r7 = text.indexOf(u"r7"),
                        r6 = text.indexOf(u"r6");
        // Positions in the extracted text must follow the list order r2, r7, r6.
        QVERIFY2(r2 >= 0 && r2 < r7 && r7 < r6, qPrintable(text));
        QVERIFY(!text.contains(u"r1"));
        QVERIFY(text.contains(OddEvent));

        t.prompts.expectOpenDocument(true);
        w.click("Button3");
        QVERIFY(t.prompts.verify());
        const QStringList rows = sheetRows(t.prompts.lastOpenedDocument());
        // Header plus the three listed rows.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], QStringLiteral("事件|日期|管理员|备注"));
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        // The r2 row written out: event, ISO date with time, operator and remark, joined by '|'.
        QCOMPARE(rows[1], QStringLiteral("删除收费记录|%1 23:59:59|%2|r2").arg(day, Odd));
        QVERIFY(rows[2].endsWith(u"|r7"));
        QVERIFY(rows[3].startsWith(OddEvent + u'|'));
        QVERIFY(rows[3].endsWith(u"|r6"));
    }
};

// QTEST_MAIN creates the application object and runs the private slots in declaration order.
QTEST_MAIN(TestOpLog)
#include "tst_oplog.moc"
