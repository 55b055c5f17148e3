/*
 * Checks the database schema against the store's table definitions on each test engine, and the
 * external init tool's behaviour on SQLite files. Data-driven slots take their engine rows from
 * TestDatabase::engineRows(), and each row builds its own TestDatabase, so no row sees another's
 * writes. The schema checks compare Schema::table() definitions, the columns engines report,
 * seeded reference rows, type enforcement, generated keys and index repair. The tool checks start
 * the init binary as a child process, kill it or feed it empty or foreign files, then run it again
 * with --check to judge what was left.
 */
#include "Connection.h"
#include "DatabaseInit.h"
#include "DbError.h"
#include "Money.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestDatabase::engines(); }

    void endedTenanciesMatchTenancies()
    {
        // 出租表 and del出租表 must match column for column, in name, type and order, so a row can move
        // between them.
        const TableDef *rent = Schema::table(u"出租表");
        const TableDef *ended = Schema::table(u"del出租表");
        QVERIFY(rent && ended);
        QCOMPARE(ended->columns.size(), rent->columns.size());
        for (int i = 0; i < rent->columns.size(); ++i) {
            QCOMPARE(ended->columns[i].name, rent->columns[i].name);
            QCOMPARE(ended->columns[i].type, rent->columns[i].type);
        }
        // These lookup tables lead with a column named like the table itself.
        QCOMPARE(Schema::table(u"房屋类型")->columns.first().name, QStringLiteral("房屋类型"));
        QCOMPARE(Schema::table(u"付费类型")->columns.first().name, QStringLiteral("付费类型"));
        // Twelve tables in all; initTool expects the same count plus SQLite's own key table.
        QCOMPARE(Schema::tables().size(), 12);
    }

    // Shared by every slot whose data function forwards here, giving one row per engine.
    void engines_data() { TestDatabase::engineRows(); }

    // Columns come back in schema order, with the canonical spelling (qDate, not qdate).
    void columnsReadInSchemaOrder_data() { engines_data(); }
    void columnsReadInSchemaOrder()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect();
        for (const TableDef &t : Schema::tables()) {
            Query q(*c);
            // select * must return columns in the order the definition lists them, under the
            // definition's spelling.
            q.setSql(QStringLiteral("select * from ") + t.name);
            q.open();
            QCOMPARE(q.columnCount(), t.columns.size());
            for (int i = 0; i < t.columns.size(); ++i)
                QCOMPARE(q.columnName(i), t.columns[i].name);
            // A plain select over any one schema table must stay editable.
            QVERIFY(q.canModify());
        }
        Query q(*c);
        // Names typed in other case come back in the schema's spelling, whatever the engine folds
        // them to.
        q.setSql(QStringLiteral("select qdate, ZDATE from 出租表"));
        q.open();
        QCOMPARE(q.columnName(0), QStringLiteral("qDate"));
        QCOMPARE(q.columnName(1), QStringLiteral("zDate"));
    }

    // A new database holds each table's columns in the documented order: an export of a table
    // lists them so.
    void storedColumnOrder_data() { engines_data(); }
    void storedColumnOrder()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect();
        // Written out by hand, not taken from Schema, so a change to the definitions that reorders
        // stored columns fails here.
        const QList<QPair<QString, QStringList>> expected = {
            {"房屋表",
             {"房号", "房屋类型", "电数", "水数", "楼层", "朝向", "配套设施", "面积", "备注",
              "状态", "房租"}},
            {"房屋类型", {"房屋类型", "电费", "水费", "房租"}},
            {"出租表", {"房号",   "房屋类型", "房租",         "电数",         "水数",
                        "押金",   "供暖费",   "卫生费",       "停车费",       "付费类型",
                        "承租人", "负责人",   "性别",         "电话",         "工作单位",
                        "证件",   "证件号码", "住址",         "合同开始日期", "合同结束日期",
                        "qDate",  "zDate",    "最新交费日期", "备注",         "面积"}},
            {"收费表",
             {"id",     "房号",     "承租人",   "负责人",   "房屋类型", "项目",     "qDate",
              "zDate",  "交费日期", "上次电数", "本次电数", "上次水数", "本次水数", "电费",
              "水费",   "房租",     "其他费",   "供暖费",   "卫生费",   "停车费",   "合计",
              "登记人", "状态",     "备注",     "证件号"}},
            {"付费类型", {"付费类型", "天数", "月数"}},
            {"退款表",
             {"id", "项目", "房号", "姓名", "证件号码", "金额", "日期", "登记人", "备注"}},
            {"日志", {"事件", "日期", "管理员", "备注"}},
            {"admin",
             {"用户名", "密码", "管理员设置", "修改", "导入excel", "删除出租记录", "数据初始化"}},
        };
        for (const auto &[table, columns] : expected) {
            // What the engine itself reports, in its own spelling (PostgreSQL folds qDate).
            QSqlQuery q = c->runNative(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0")
                                           .arg(Schema::engineIdentifier(table, engine)));
            QStringList stored;
            for (int i = 0; i < q.record().count(); ++i)
                stored << Schema::canonicalColumn(q.record().fieldName(i));
            QCOMPARE(stored, columns);
        }
        QSqlQuery q = c->runNative(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0")
                                       .arg(Schema::engineIdentifier(u"del出租表", engine)));
        // del出租表 is only counted against 出租表's list, expected[2]; the name match is covered by
        // endedTenanciesMatchTenancies.
        QCOMPARE(q.record().count(), expected[2].second.size());
    }

    void referenceRows_data() { engines_data(); }
    void referenceRows()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect();
        Query q(*c);
        q.setSql(QStringLiteral("select * from 系统表"));
        q.open();
        // A new database is seeded with exactly one 系统表 row and one admin row.
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.value(u"提前天数").toLongLong(), 3);

        q.setSql(QStringLiteral("select * from admin"));
        q.open();
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.text(u"用户名"), QStringLiteral("qq"));
        QCOMPARE(q.text(u"密码"), QStringLiteral("6813"));
        // The seeded admin holds every right flag, each read back as a true boolean.
        for (const char16_t *right :
             {u"管理员设置", u"修改", u"导入excel", u"删除出租记录", u"数据初始化"})
            QCOMPARE(q.value(right), QVariant(true));

        q.setSql(QStringLiteral("select * from 付费类型"));
        q.open();
        QVERIFY(q.rowCount() >= 4);
        bool ordinary = false;
        for (q.first(); !q.eof(); q.next()) {
            const qlonglong days = q.value(u"天数").toLongLong(),
                            months = q.value(u"月数").toLongLong();
            // Each payment type's days must fit its months at 28 to 31 days each; for 普通, 30 lies
            // between 1 × 28 and 1 × 31.
            QVERIFY2(days >= months * 28 && days <= months * 31, qPrintable(q.text(u"付费类型")));
            if (q.text(u"付费类型") == u"普通") {
                ordinary = true;
                QCOMPARE(days, 30);
                QCOMPARE(months, 1);
            }
        }
        QVERIFY(ordinary);

        q.setSql(QStringLiteral("select * from 收费项目 where 项目='房租'"));
        // Switched between setSql and open; the test expects the single-quoted literal to be read
        // under the "s" dialect and find one row.
        c->setDialect(Dialect(QStringLiteral("s")));
        q.open();
        QCOMPARE(q.rowCount(), 1);

        q.setSql(QStringLiteral("select * from 朝向"));
        q.open();
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            names << q.text(u"名称");
        // Compared unsorted, so the seeded rows must also come back in this order.
        QCOMPARE(names,
                 QStringList({"东", "南", "西", "北", "东南", "东北", "西南", "西北", "南北"}));

        q.setSql(QStringLiteral("select * from 房屋类型"));
        q.open();
        QVERIFY(q.rowCount() >= 1);
        // Seeded amounts must exceed a default-constructed Money.
        QVERIFY(q.value(u"房租").value<Money>() > Money());
        QVERIFY(q.value(u"电费").value<Money>() > Money());
    }

    // A value the column's type cannot hold is refused, as a typed engine refuses it.
    void typesAreEnforced_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("accepted");
        // One row per engine and case, tagged with the engine name first so tags stay unique
        // across engines.
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e) + u' ';
            auto row = [&](const char *name, const char *sql, bool ok) {
                QTest::newRow(qPrintable(n + QString::fromUtf8(name)))
                    << e << QString::fromUtf8(sql) << ok;
            };
            row("text in integer", "insert into 房屋表(电数) values('abc')", false);
            row("fraction in integer", "insert into 房屋表(电数) values('7.5')", false);
            row("digits in integer", "insert into 房屋表(电数) values('75')", true);
            row("text in currency", "insert into 房屋表(房租) values('abc')", false);
            row("decimal in currency", "insert into 房屋表(房租) values('800.25')", true);
            row("text in number", "insert into 房屋表(面积) values('大')", false);
            row("impossible date", "insert into 出租表(qDate) values('2024-02-30')", false);
            // 2023 is not a leap year, so 29 February is refused there and accepted in 2024.
            row("not a leap year", "insert into 出租表(qDate) values('2023-02-29')", false);
            row("leap day", "insert into 出租表(qDate) values('2024-02-29')", true);
            row("text in date", "insert into 出租表(zDate) values('soon')", false);
            row("date time", "insert into 日志(日期) values('2024-03-05 09:05:03')", true);
            row("impossible time", "insert into 日志(日期) values('2024-03-05 25:05:03')", false);
            row("text in boolean", "insert into admin(修改) values('maybe')", false);
            row("boolean", "insert into admin(修改) values(true)", true);
            // SQLite keeps money as a binary double: only amounts it holds exactly are accepted,
            // and the server accepts the same range, so a value goes or fails alike on both.
            row("largest exact amount", "insert into 房屋表(房租) values('900719925474.0991')",
                true);
            // 900719925474.0991 × 10^4 = 9007199254740991, that is 2^53 − 1; one ten-thousandth
            // more is refused.
            row("largest exact debt", "insert into 房屋表(房租) values('-900719925474.0991')",
                true);
            row("amount past exact storage", "insert into 房屋表(房租) values('900719925474.0992')",
                false);
            row("amount of a trillion", "insert into 房屋表(房租) values('1000000000000')", false);
            // (2^63 − 1) / 10^4, the money type's top, lies far past the exact range and is
            // refused.
            row("largest amount of the money type",
                "insert into 出租表(押金) values('922337203685477.5807')", false);
            row("number past exact storage", "insert into 出租表(面积) values('-1000000000000')",
                false);
            // Integers hold what a 32-bit server integer holds, on both engines.
            row("largest integer", "insert into 房屋表(电数) values(2147483647)", true);
            row("smallest integer", "insert into 收费表(本次水数) values(-2147483648)", true);
            row("reading of 2^31", "insert into 房屋表(电数) values(2147483648)", false);
            row("below the smallest integer", "insert into 付费类型(天数) values(-2147483649)",
                false);
        }
    }
    void typesAreEnforced()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, statement);
        QFETCH(bool, accepted);
        TestDatabase db(engine);
        // Opened with the "s" dialect, so statements run as written in the rows.
        auto c = db.connect(QStringLiteral("s"));
        bool ok = true;
        try {
            c->execute(statement);
        } catch (const DbError &e) {
            ok = false;
            // A refusal must come as a DbError that carries a message.
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(ok, accepted);
    }

    void keysAreGenerated_data() { engines_data(); }
    void keysAreGenerated()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect(QStringLiteral("s"));
        // No id is given; the engine must fill it, and a later row gets a larger one.
        c->execute(QStringLiteral("insert into 收费表(房号) values('101')"));
        c->execute(QStringLiteral("insert into 收费表(房号) values('102')"));
        Query q(*c);
        q.setSql(QStringLiteral("select id, 房号 from 收费表 order by id"));
        q.open();
        QCOMPARE(q.rowCount(), 2);
        const qlonglong first = q.value(u"id").toLongLong();
        q.next();
        QVERIFY(q.value(u"id").toLongLong() > first);
    }

    // Init refuses a database that already has the tables, and changes nothing.
    void initRefusesExistingTables_data() { engines_data(); }
    void initRefusesExistingTables()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect(QStringLiteral("s"));
        // Nine directions are seeded; removing one leaves eight, so a refused init that reseeded
        // would show nine.
        c->execute(QStringLiteral("delete from 朝向 where 名称='东'"));
        QVERIFY_THROWS_EXCEPTION(DbError, DatabaseInit::initialize(*c));
        Query q(*c);
        q.setSql(QStringLiteral("select * from 朝向"));
        q.open();
        QCOMPARE(q.rowCount(), 8);

        // One table is enough to refuse.
        TestDatabase partial(engine, false);
        auto p = partial.connect(QStringLiteral("s"));
        // Only a foreign admin table exists; init must name it in its error and create no other
        // table.
        p->runNative(QStringLiteral("CREATE TABLE admin (x INTEGER)"));
        try {
            DatabaseInit::initialize(*p);
            QFAIL("init went on over an existing table");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(u"admin"));
        }
        QVERIFY(!p->database().tables().contains(QStringLiteral("房屋表")));
    }

    // A database made before an index joined the schema gets it; a table it lacks is not
    // indexed; nothing is added twice.
    void missingIndexesAdded_data() { engines_data(); }
    void missingIndexesAdded()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect(QStringLiteral("s"));
        QCOMPARE(DatabaseInit::missingIndexes(*c), QStringList());
        const QList<Schema::IndexDef> all = Schema::indexes();
        // Picks the first index on the table with that many columns; an empty IndexDef when none
        // matches, hence the isEmpty checks.
        const auto named = [&](const QString &table, int columns) {
            for (const Schema::IndexDef &ix : all) {
                if (ix.table == table && ix.columns.size() == columns)
                    return ix;
            }
            return Schema::IndexDef{};
        };
        const Schema::IndexDef summary = named(QStringLiteral("收费表"), 4);
        const Schema::IndexDef single = named(QStringLiteral("出租表"), 1);
        QVERIFY(!summary.table.isEmpty() && !single.table.isEmpty());
        for (const Schema::IndexDef &ix : {summary, single})
            c->runNative(QStringLiteral("DROP INDEX ") +
                         Schema::engineIdentifier(ix.name(), engine));
        // single is listed before summary though summary was dropped first, so the list does not
        // follow drop order.
        QCOMPARE(DatabaseInit::missingIndexes(*c), QStringList({single.name(), summary.name()}));

        // A table that is not there: its indexes are not missing, the others are added.
        const Schema::IndexDef houses = named(QStringLiteral("房屋表"), 1);
        QVERIFY(!houses.table.isEmpty());
        // With 房屋表 gone its index is not reported, and adding skips it.
        c->runNative(QStringLiteral("DROP TABLE ") +
                     Schema::engineIdentifier(houses.table, engine));
        // Returns only what it created; a second call finds and adds nothing.
        QCOMPARE(DatabaseInit::addMissingIndexes(*c), QStringList({single.name(), summary.name()}));
        QCOMPARE(DatabaseInit::missingIndexes(*c), QStringList());
        QCOMPARE(DatabaseInit::addMissingIndexes(*c), QStringList());

        // The summary reads by the index it got back.
        if (engine == Engine::SQLite) {
            QSqlQuery plan = c->runNative(
                QStringLiteral("EXPLAIN QUERY PLAN SELECT 交费日期, 项目, sum(合计) FROM 收费表 "
                               "WHERE 状态 = '已交费' GROUP BY 交费日期, 项目"));
            QString steps;
            while (plan.next())
                steps += plan.value(3).toString() + u'\n';
            QVERIFY2(steps.contains(summary.name()), qPrintable(steps));
        }
    }

    // Init builds beside the target and renames only a complete database into place: a killed
    // run leaves either no data.db or a complete one, and never a stray file the check takes.
    void initKilledLeavesNoHalfDatabase()
    {
        // The init tool, started as a separate process so it can be killed mid-run.
        const QString tool = QStringLiteral(QUENLOR_BIN_DIR "/quenlor-init");
        // Kills spread across the run; an early kill can come before any file is written.
        for (int delayMs : {0, 5, 15, 30, 60, 120}) {
            QTemporaryDir dir;
            const QString target = dir.filePath("data.db");
            const QString cs = QStringLiteral("Provider=SQLite;Data Source=%1").arg(target);
            QProcess p;
            p.start(tool, {cs});
            QVERIFY(p.waitForStarted());
            QTest::qSleep(delayMs);
            p.kill();
            p.waitForFinished();
            // No data.db at all is an accepted outcome.
            if (!QFileInfo::exists(target))
                continue;
            QProcess check;
            // Any data.db left behind must pass the tool's own check.
            check.start(tool, {"--check", cs});
            QVERIFY(check.waitForFinished());
            QVERIFY2(check.exitCode() == 0,
                     qPrintable(QStringLiteral("killed after %1 ms: %2")
                                    .arg(delayMs)
                                    .arg(QString::fromUtf8(check.readAllStandardError()))));
        }
    }

    // An empty file, as an interrupted init of an older version left, is replaced by a complete
    // database; the check names what a file lacks; a foreign file is refused unchanged.
    void initReplacesOnlyAnEmptyFile()
    {
        const QString tool = QStringLiteral(QUENLOR_BIN_DIR "/quenlor-init");
        QTemporaryDir dir;
        const QString target = dir.filePath("data.db");
        const QString cs = QStringLiteral("Provider=SQLite;Data Source=%1").arg(target);
        QFile empty(target);
        // A zero-byte file at the target.
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QProcess p;
        p.start(tool, {"--check", cs});
        QVERIFY(p.waitForFinished());
        // The check fails the empty file and names the tables it lacks.
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(u"缺少这些表"));

        p.start(tool, {cs});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        p.start(tool, {"--check", cs});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        // Only data.db is left, so the build beside it leaves no side file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"data.db"}));

        const QString other = dir.filePath("other.db");
        {
            // Scoped so this connection is closed before the tool opens the same file.
            Connection c;
            Connection::OpenOptions create;
            create.createFile = true;
            c.open(QStringLiteral("Provider=SQLite;Data Source=%1").arg(other), create);
            c.runNative("CREATE TABLE mine (x INTEGER)");
        }
        p.start(tool, {QStringLiteral("Provider=SQLite;Data Source=%1").arg(other)});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(u"不是本程序的数据库"));
        Connection c;
        c.open(QStringLiteral("Provider=SQLite;Data Source=%1").arg(other));
        // The refused file still holds only its own table.
        QCOMPARE(c.database().tables(), QStringList({"mine"}));
    }

    void initTool()
    {
        QTemporaryDir dir;
        const QString tool = QStringLiteral(QUENLOR_BIN_DIR "/quenlor-init");
        const QString cs =
            QStringLiteral("Provider=SQLite;Data Source=%1").arg(dir.filePath("data.db"));
        QProcess p;
        p.start(tool, {cs});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        // A second run on a finished database exits 1 and says the tables exist.
        p.start(tool, {cs});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(u"已经有"));
        // A provider the tool does not take is refused, and the error names it.
        p.start(tool, {QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=data.mdb")});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(u"Microsoft.Jet.OLEDB.4.0"));
        Connection c;
        c.open(cs);
        // The twelve schema tables plus sqlite_sequence, which SQLite adds for generated keys.
        QCOMPARE(c.database().tables().size(), 12 + 1); // and sqlite_sequence of the keys
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
