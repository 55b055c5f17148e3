/*
 * Tests the main window's check for due tenancies when it first becomes active, run once for each
 * engine and dialect pair that initTestCase_data supplies. init builds a fresh database with two
 * connections: the program's, in the dialect under test, and the fixture's own "s" connection. It
 * then wires them into an AppContext together with the session, scripted prompts, ini file and
 * window registry. Tenancies are inserted through the fixture connection. makeMain swaps the
 * Remind opener for a counter, so each test reads m_reminders instead of looking for a window.
 */
#include "AppContext.h"
#include "Dates.h"
#include "MainUt.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// The main window's look for due tenancies when it first becomes active, on each engine and in
// each dialect's date literal.
class TestDueCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void due_data();
    void due();
    void offWhateverTheData();
    void onlyOnFirstActivation();
    void failureIsShownAndTheWindowStays();

private:
    void addTenancy(const QString &house, int daysFromToday);
    std::unique_ptr<TMainFm> makeMain();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_connection; // the program's, in the dialect under test
    std::unique_ptr<Connection> m_sql;        // the fixture's own
    QTemporaryDir m_dir;
    SessionValues m_session;
    ScriptedPrompts m_prompts;
    std::unique_ptr<IniFile> m_ini;
    WindowRegistry m_windows;
    std::unique_ptr<AppContext> m_ctx;
    // Counts calls of the Remind opener that makeMain installs, and is reset to zero in init.
    int m_reminders = 0;
};

void TestDueCheck::initTestCase_data()
{
    TestDatabase::engineDialectRows();
}

void TestDueCheck::init()
{
    QFETCH_GLOBAL(Engine, engine);
    QFETCH_GLOBAL(QString, dbKind);
    m_db = std::make_unique<TestDatabase>(engine);
    m_connection = m_db->connect(dbKind);
    m_sql = m_db->connect(QStringLiteral("s"));
    m_session = SessionValues();
    m_session.remindYN = true;
    m_ini = std::make_unique<IniFile>(m_dir.filePath(QStringLiteral("de.ini")));
    m_ctx = std::make_unique<AppContext>(
        AppContext{*m_connection, m_session, m_prompts, *m_ini, m_windows});
    m_reminders = 0;
}

void TestDueCheck::cleanup()
{
    m_prompts.verify();
    m_prompts.clear();
    // The context is dropped before the connection it was built on, and the connections before the
    // database that made them.
    m_ctx.reset();
    m_connection.reset();
    m_sql.reset();
    m_db.reset();
}

void TestDueCheck::addTenancy(const QString &house, int daysFromToday)
{
    const Dialect s(QStringLiteral("s"));
    // Setup always writes through the fixture's "s" dialect, so only the program's own query
    // depends on the dialect under test.
    m_sql->execute(QStringLiteral("insert into 出租表(房号,承租人,zDate) values(%1,%2,%3)")
                       .arg(s.str(house), s.str(QStringLiteral("张三")),
                            s.date(Dates::addDays(QDate::currentDate(), daysFromToday))));
}

std::unique_ptr<TMainFm> TestDueCheck::makeMain()
{
    auto main = std::make_unique<TMainFm>(*m_ctx);
    // The reminder window stands in for the one the program opens there.
    main->setOpener(TMainFm::Command::Remind, [this] { ++m_reminders; });
    return main;
}

void TestDueCheck::due_data()
{
    QTest::addColumn<int>("remindDays");
    QTest::addColumn<QList<int>>("zDates"); // days from today
    QTest::addColumn<bool>("due");

    QTest::newRow("none let") << 3 << QList<int>{} << false;
    // Together with the next row this marks the boundary: with RemindDays 3, a tenancy dated today
    // + 3 is due and one dated today + 4 is not.
    QTest::newRow("exactly today + RemindDays") << 3 << QList<int>{3} << true;
    QTest::newRow("one day later") << 3 << QList<int>{4} << false;
    QTest::newRow("long overdue") << 3 << QList<int>{-400} << true;
    QTest::newRow("one of several") << 3 << QList<int>{30, 2, 90} << true;
    QTest::newRow("RemindDays 0: today") << 0 << QList<int>{0} << true;
    QTest::newRow("RemindDays 0: tomorrow") << 0 << QList<int>{1} << false;
    QTest::newRow("across a year") << 400 << QList<int>{400} << true;
    // A negative lead moves the boundary into the past: with -2, today - 2 is due but today - 1 is
    // not.
    QTest::newRow("negative lead: before") << -2 << QList<int>{-2} << true;
    QTest::newRow("negative lead: after") << -2 << QList<int>{-1} << false;
}

void TestDueCheck::due()
{
    QFETCH(int, remindDays);
    QFETCH(QList<int>, zDates);
    QFETCH(bool, due);
    int n = 0;
    // Houses are numbered 101, 102 and so on, so every tenancy in a row gets its own house.
    for (int days : zDates)
        addTenancy(QStringLiteral("%1").arg(101 + n++), days);
    m_session.remindDays = remindDays;
    auto main = makeMain();
    main->FormActivate();
    QCOMPARE(m_reminders, due ? 1 : 0);
    // A successful check, due or not, raises no prompt of any kind.
    QVERIFY(m_prompts.log().isEmpty());
}

void TestDueCheck::offWhateverTheData()
{
    // No query at all: on a closed connection it would fail with a message.
    addTenancy(QStringLiteral("101"), -10);
    m_session.remindYN = false;
    // Because any query on the closed connection would raise a message, an empty prompt log proves
    // the check did no querying at all.
    m_connection->close();
    auto main = makeMain();
    main->FormActivate();
    QCOMPARE(m_reminders, 0);
    QVERIFY(m_prompts.log().isEmpty());
}

void TestDueCheck::onlyOnFirstActivation()
{
    addTenancy(QStringLiteral("101"), 0);
    auto main = makeMain();
    main->show();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    QTRY_COMPARE(m_reminders, 1);

    // Activated again (after a task window closed): no second look.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    // The short wait lets queued activation events run, and the direct FormActivate call that
    // follows must not trigger a second look either.
    QTest::qWait(20);
    main->FormActivate();
    QCOMPARE(m_reminders, 1);
}

void TestDueCheck::failureIsShownAndTheWindowStays()
{
    addTenancy(QStringLiteral("101"), 0);
    // With the table gone the program's query fails, and the message it shows must name that
    // table.
    m_sql->execute(QStringLiteral("drop table 出租表"));
    auto main = makeMain();
    main->show();
    m_prompts.expectMessage();
    main->FormActivate();
    QVERIFY(m_prompts.verify());
    QVERIFY(m_prompts.messages().value(0).contains(QStringLiteral("出租表")));
    QCOMPARE(m_reminders, 0);
    QVERIFY(main->isVisible());
}

QTEST_MAIN(TestDueCheck)
#include "tst_duecheck.moc"
