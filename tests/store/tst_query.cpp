#include "Connection.h"
#include "DbError.h"
#include "Money.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

class TestQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabase::engines(); }

    void engines_data() { TestDatabase::engineRows(); }

    // Each logical type reads back typed; money stays exact on both engines.
    void typedValues_data() { engines_data(); }
    void typedValues()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("a");
        c->execute("insert into 出租表(房号,房租,押金,电数,qDate,面积) "
                   "values(\"1\",\"1234567.8901\",\"0.1\",\"42\",#2024-02-29#,\"85.5\")");
        c->execute("insert into 日志(事件,日期) values(\"e\",\"2008-03-05 09:05:03\")");
        Query q(*c);
        q.setSql("select * from 出租表");
        q.open();
        QCOMPARE(q.value(u"房号"), QVariant(QStringLiteral("1")));
        QCOMPARE(q.value(u"房租").value<Money>(), Money::fromUnits(12345678901));
        QCOMPARE(q.text(u"房租"), QStringLiteral("1234567.8901"));
        QCOMPARE(q.text(u"押金"), QStringLiteral("0.1"));
        QCOMPARE(q.value(u"电数"), QVariant(qlonglong(42)));
        QCOMPARE(q.value(u"qDate"), QVariant(QDate(2024, 2, 29)));
        QCOMPARE(q.text(u"QDATE"), QStringLiteral("2024-02-29"));
        QCOMPARE(q.text(u"面积"), QStringLiteral("85.5"));
        QVERIFY(q.isNull(u"zDate"));
        QCOMPARE(q.text(u"zDate"), QString());
        QVERIFY(q.isNull(u"承租人"));
        q.setSql("select * from 日志");
        q.open();
        QCOMPARE(q.value(u"日期"), QVariant(QDateTime(QDate(2008, 3, 5), QTime(9, 5, 3))));
        q.setSql("select * from admin");
        q.open();
        QCOMPARE(q.value(u"修改"), QVariant(true));
        QVERIFY_THROWS_EXCEPTION(DbError, q.value(u"没有"));
    }

    // Whole lists on PostgreSQL are read from the client library's buffers, bypassing the
    // driver's values: every row and column must come out as the ordinary read gives them,
    // including the cells that fall back to it (a type read otherwise, a date out of range).
    void listCellsAsRead_data() { engines_data(); }
    void listCellsAsRead()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("a");
        c->execute("insert into 出租表(房号,承租人,备注,电数,房租,qDate,面积) values(\"1\","
                   "\"张三😀\",\"\",\"-2147483648\",\"-0.0001\",#1900-01-01#,\"0\")");
        c->execute("insert into 出租表(房号,承租人,备注,电数,房租,qDate,面积) values(\"2\","
                   "null,\"it's\",\"2147483647\",\"900719925474.0991\",#2024-02-29#,\"12.5\")");
        c->execute("insert into 出租表(房号) values(\"3\")");
        Query q(*c);
        q.setSql("select * from 出租表 order by 房号");
        q.open();
        QCOMPARE(q.rowCount(), 3);
        const auto row = [&](int r, const QVariantList &expected) {
            const char16_t *columns[] = {u"房号", u"承租人", u"备注", u"电数",
                                         u"房租", u"qDate",  u"面积"};
            for (int i = 0; i < expected.size(); ++i) {
                const QVariant v = q.value(r, q.columnIndex(columns[i]));
                QVERIFY2(v == expected[i] && v.metaType() == expected[i].metaType(),
                         qPrintable(QStringLiteral("row %1 %2: %3")
                                        .arg(r)
                                        .arg(QStringView(columns[i]))
                                        .arg(Query::displayText(v))));
            }
        };
        const auto money = [](qint64 units) {
            return QVariant::fromValue(Money::fromUnits(units));
        };
        row(0, {QStringLiteral("1"), QStringLiteral("张三😀"), QStringLiteral(""),
                qlonglong(-2147483648LL), money(-1), QDate(1900, 1, 1), money(0)});
        row(1, {QStringLiteral("2"), QVariant(), QStringLiteral("it's"), qlonglong(2147483647),
                money(9007199254740991), QDate(2024, 2, 29), money(125000)});
        row(2, {QStringLiteral("3"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                QVariant()});
        QVERIFY(!q.value(0, q.columnIndex(u"备注")).isNull()); // empty text is not null

        // A column of another server type within the same rows: read the ordinary way.
        q.setSql("select 房号, cast(电数 as varchar(20)) as 电数, 房租 from 出租表 order by 房号");
        q.open();
        QCOMPARE(q.value(1, q.columnIndex(u"电数")), QVariant(qlonglong(2147483647)));
        QCOMPARE(q.value(1, q.columnIndex(u"房租")), money(9007199254740991));
        if (engine != Engine::PostgreSQL)
            return;
        // A date the plain form does not cover.
        const auto id = [](const char *name) {
            return Schema::engineIdentifier(QString::fromUtf8(name), Engine::PostgreSQL);
        };
        c->runNative(QStringLiteral("update %1 set %2 = 'infinity' where %3 = '3'")
                         .arg(id("出租表"), id("qDate"), id("房号")));
        q.setSql("select 房号, qDate from 出租表 order by 房号");
        q.open();
        QCOMPARE(q.value(1, q.columnIndex(u"qDate")), QVariant(QDate(2024, 2, 29)));
        const QVariant infinity = q.value(2, q.columnIndex(u"qDate"));
        QCOMPARE(infinity.metaType(), QMetaType::fromType<QDate>()); // as the driver reads it
        QVERIFY(!infinity.toDate().isValid());
    }

    // A list shares the equal texts of a column: many distinct texts in a mixed order (more
    // than it keeps at hand, some long, and on SQLite a stray byte) read exactly as the driver
    // reads each cell.
    void textsAsDriverReads_data() { engines_data(); }
    void textsAsDriverReads()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("a");
        const auto id = [engine](const char *name) {
            return Schema::engineIdentifier(QString::fromUtf8(name), engine);
        };
        const QString insert = QStringLiteral("INSERT INTO %1(%2,%3) VALUES (?,?)")
                                   .arg(id("出租表"), id("房号"), id("承租人"));
        {
            Transaction t(*c);
            for (int i = 0; i < 3000; ++i) {
                const QString text = QStringLiteral("张%1").arg((i * 7919) % 1500) +
                                     (i % 10 == 0 ? QString(30, u'长') : QString());
                c->runPrepared(insert, {QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                                        i % 97 == 0 ? QVariant() : QVariant(text)});
            }
            t.commit();
        }
        if (engine == Engine::SQLite) {
            c->runNative(QStringLiteral("INSERT INTO %1(%2,%3) VALUES ('99999', "
                                        "CAST(X'80E5BCA0C0' AS TEXT))")
                             .arg(id("出租表"), id("房号"), id("承租人")));
        }
        Query q(*c);
        q.setSql("select 房号, 承租人 from 出租表 order by 房号");
        q.open();
        QSqlQuery plain(c->database());
        QVERIFY(plain.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                               .arg(id("承租人"), id("出租表"), id("房号"))));
        int row = 0;
        const int column = q.columnIndex(u"承租人");
        while (plain.next()) {
            const QVariant read = plain.value(0);
            const QVariant ours = q.value(row, column);
            if (read.isNull())
                QVERIFY2(ours.isNull(), qPrintable(QString::number(row)));
            else
                QVERIFY2(ours == read && ours.metaType() == read.metaType(),
                         qPrintable(QStringLiteral("row %1: %2 for %3")
                                        .arg(row)
                                        .arg(ours.toString(), read.toString())));
            ++row;
        }
        QCOMPARE(row, q.rowCount());
        QCOMPARE(row, engine == Engine::SQLite ? 3001 : 3000);
    }

    // A damaged file that breaks a list's read off part way: the operator is told, and the
    // rows already listed stay as they were rather than a shorter list passing for the whole.
    void brokenReadKeepsRows()
    {
        TestDatabase db(Engine::SQLite);
        auto c = db.connect("a");
        // Far more pages than the connection caches, so a refresh reads them from the file.
        c->runNative(QStringLiteral("CREATE TABLE t(n INTEGER, s TEXT)"));
        constexpr int Rows = 40000;
        {
            Transaction t(*c);
            for (int i = 0; i < Rows; ++i) {
                c->runPrepared(QStringLiteral("INSERT INTO t VALUES(?, ?)"),
                               {i, QStringLiteral("行%1 ").arg(i).repeated(8)});
            }
            t.commit();
        }
        c->runNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        Query q(*c);
        q.setSql("select * from t");
        q.open();
        QCOMPARE(q.rowCount(), Rows);
        q.moveTo(Rows - 1);

        QSqlQuery size = c->runNative(QStringLiteral("PRAGMA page_size"));
        QVERIFY(size.next());
        const qint64 page = size.value(0).toLongLong();
        QFile file(c->database().databaseName());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 pages = file.size() / page;
        QVERIFY(pages > 600); // the cache holds about 500
        QVERIFY(file.seek(page * (pages / 2)));
        QCOMPARE(file.write(QByteArray(int(page), '\xff')), page);
        file.close();

        try {
            q.refresh();
            QFAIL("a damaged page read as the end of the list");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("已经损坏")), qPrintable(e.message()));
        }
        QCOMPARE(q.rowCount(), Rows);
        QCOMPARE(q.recNo(), Rows - 1);
        QCOMPARE(q.value(u"n"), QVariant(qlonglong(Rows - 1)));
        QCOMPARE(q.value(Rows / 2, 1).toString(),
                 QStringLiteral("行%1 ").arg(Rows / 2).repeated(8));
    }

    // Values written from text are converted to the column's type; what cannot convert is refused
    // with a message naming the column, and the buffer keeps its value.
    void writeFromText_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("stored"); // invalid: refused
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e) + u' ';
            auto row = [&](const char *name, const char *col, const QString &text,
                           const QVariant &v) {
                QTest::newRow(qPrintable(n + QString::fromUtf8(name)))
                    << e << QString::fromUtf8(col) << text << v;
            };
            row("money", "房租", " 800.50 ", QVariant::fromValue(Money::fromUnits(8005000)));
            row("money letters", "房租", "80O", QVariant());
            row("money grouping", "房租", "1,000", QVariant());
            row("integer", "电数", "17", QVariant(qlonglong(17)));
            row("integer fraction", "电数", "1.5", QVariant());
            row("date", "qDate", "2024-01-31", QVariant(QDate(2024, 1, 31)));
            row("impossible date", "qDate", "2024-02-30", QVariant());
            row("loose date", "qDate", "2024-1-31", QVariant());
            row("text stays text", "备注", "  x  ", QVariant(QStringLiteral("  x  ")));
            row("number", "面积", "12.25", QVariant::fromValue(Money::fromUnits(122500)));
        }
    }
    void writeFromText()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QVariant, stored);
        TestDatabase db(engine);
        auto c = db.connect("s");
        Query q(*c);
        q.setSql("select top 1 * from 出租表");
        q.open();
        q.append();
        q.setValue(u"房号", QStringLiteral("9"));
        if (!stored.isValid()) {
            try {
                q.setValue(column, text);
                QFAIL("converted");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(column), qPrintable(e.message()));
            }
            QVERIFY(q.isNull(column));
            return;
        }
        q.setValue(column, text);
        q.post();
        QCOMPARE(q.state(), Query::State::Browse);
        Query r(*c);
        r.setSql("select * from 出租表 where 房号='9'");
        r.open();
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(column), stored);
    }

    // Empty text into a non-text column stores null; into a text column, empty text.
    void emptyText_data() { engines_data(); }
    void emptyText()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        c->execute("insert into 房屋表(房号,房租,电数,备注) values('1','5','6','x')");
        Query q(*c);
        q.setSql("select * from 房屋表");
        q.open();
        q.edit();
        for (const char16_t *col : {u"房租", u"电数", u"楼层"})
            q.setValue(col, QString());
        q.setValue(u"备注", QString(""));
        q.post();
        QCOMPARE(
            TestDatabase::rowCount(
                *c, "select * from 房屋表 where 房租 is null and 电数 is null and 楼层 is null"),
            1);
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 房屋表 where 备注 = ''"), 1);
    }

    // Appending to "select top 1" inserts a row and leaves the row read unchanged.
    void appendToTemplate_data() { engines_data(); }
    void appendToTemplate()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        c->execute("insert into 收费表(房号,合计) values('100','1')");
        Query q(*c);
        q.setSql("select top 1 * from 收费表");
        q.open();
        QCOMPARE(q.rowCount(), 1);
        QSignalSpy states(&q, &Query::stateChanged);
        q.append();
        QCOMPARE(q.state(), Query::State::Insert);
        q.setValue(u"房号", QStringLiteral("101"));
        q.setValue(u"合计", QVariant::fromValue(Money::parse(u"10.4").value()));
        q.setValue(u"交费日期", QDate(2024, 3, 5));
        q.setValue(u"状态", QStringLiteral("已交费"));
        QVERIFY_THROWS_EXCEPTION(DbError, q.setValue(u"id", 5));
        q.post();
        QCOMPARE(q.state(), Query::State::Browse);
        QCOMPARE(states.count(), 2);
        QVERIFY(q.value(u"id").toLongLong() > 0); // the engine's key is read back
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 收费表 where 房号='100' and 合计=1"), 1);
        QCOMPARE(
            TestDatabase::rowCount(
                *c,
                "select * from 收费表 where 房号='101' and 合计=10.4 and 交费日期='2024-03-05'"),
            1);
    }

    void cancelRestores_data() { engines_data(); }
    void cancelRestores()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        Query q(*c);
        q.setSql("select * from 朝向");
        q.open();
        const int rows = q.rowCount();
        q.moveTo(2);
        q.edit();
        q.setValue(u"名称", QStringLiteral("上"));
        q.cancel();
        QCOMPARE(q.text(u"名称"), QStringLiteral("西"));
        q.append();
        QCOMPARE(q.rowCount(), rows + 1);
        q.cancel();
        QCOMPARE(q.rowCount(), rows);
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 朝向"), rows);
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 朝向 where 名称='上'"), 0);
    }

    // Moving off a row being edited stores it first; a refused store keeps the edit open.
    void postFailureKeepsEditing_data() { engines_data(); }
    void postFailureKeepsEditing()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        Query q(*c);
        q.setSql("select * from 房屋类型");
        q.open();
        q.edit();
        q.setValue(u"房屋类型", QStringLiteral("大间"));
        q.next();
        QCOMPARE(q.state(), Query::State::Browse);
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 房屋类型 where 房屋类型='大间'"), 1);

        // Another copy deletes the row meanwhile: the store is refused and the edit stays open.
        q.first();
        q.edit();
        q.setValue(u"房租", QStringLiteral("1"));
        db.connect("s")->execute("delete from 房屋类型 where 房屋类型='大间'");
        QVERIFY_THROWS_EXCEPTION(DbError, q.post());
        QCOMPARE(q.state(), Query::State::Edit);
        q.cancel();
        QCOMPARE(q.state(), Query::State::Browse);
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 房屋类型 where 房租=1"), 0);
    }

    void navigation_data() { engines_data(); }
    void navigation()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        Query q(*c);
        q.setSql("select * from 朝向 where 名称='无'");
        q.open();
        QVERIFY(q.eof() && q.bof() && q.isEmpty());
        QCOMPARE(q.recNo(), -1);
        QVERIFY_THROWS_EXCEPTION(DbError, q.value(u"名称"));
        QVERIFY_THROWS_EXCEPTION(DbError, q.edit());
        q.setSql("select * from 朝向");
        q.open();
        QStringList seen;
        for (q.first(); !q.eof(); q.next())
            seen << q.text(u"名称");
        QCOMPARE(seen.size(), 9);
        QCOMPARE(q.recNo(), 8);
        q.last();
        q.prior();
        QCOMPARE(q.text(u"名称"), QStringLiteral("西北"));
        q.remove();
        QCOMPARE(q.rowCount(), 8);
        QCOMPARE(q.text(u"名称"), QStringLiteral("南北"));
        c->execute("insert into 朝向(名称) values('中')");
        q.refresh();
        QCOMPARE(q.rowCount(), 9);
        QCOMPARE(q.text(u"名称"), QStringLiteral("南北")); // the current row survives a refresh
    }

    // Reading a whole list tells the busy observer around the read, and only then; a failed
    // read ends what it started.
    void busyWhileReading_data() { engines_data(); }
    void busyWhileReading()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        QList<bool> told;
        c->setBusyObserver([&](bool busy) { told << busy; });
        Query q(*c);
        q.setSql("select * from 朝向");
        q.open();
        QCOMPARE(told, QList<bool>({true, false}));
        told.clear();
        q.refresh();
        QCOMPARE(told, QList<bool>({true, false}));
        told.clear();
        c->execute("insert into 朝向(名称) values('中')");
        q.next();
        QVERIFY(told.isEmpty());
        c->runNative("DROP TABLE " + Schema::engineIdentifier(u"朝向", engine));
        QVERIFY_THROWS_EXCEPTION(DbError, q.refresh());
        QCOMPARE(told, QList<bool>({true, false}));
    }

    // Contains searches behave alike on both engines: any case, a backslash is just a character.
    void likeSearch_data() { engines_data(); }
    void likeSearch()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        c->execute("insert into 退款表(房号) values('A-1\\2')");
        c->execute("insert into 退款表(房号) values('b-102')");
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 退款表 where 房号 like '%a-1\\%'"), 1);
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 退款表 where 房号 like '%\\2'"), 1);
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 退款表 where 房号 like '_-1%'"), 2);
        QCOMPARE(TestDatabase::rowCount(*c, "select * from 退款表 where 房号 not like '%B%'"), 1);
    }

    // Results that are not rows of one stored table cannot be written back.
    void readOnlyResults_data() { engines_data(); }
    void readOnlyResults()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        Query q(*c);
        q.setSql("select count(*) as n, sum(房租) as s from 房屋类型");
        q.open();
        QVERIFY(!q.canModify());
        QCOMPARE(q.text(u"n"), QStringLiteral("4"));
        QCOMPARE(q.text(u"s"), QStringLiteral("4500"));
        QVERIFY_THROWS_EXCEPTION(DbError, q.edit());
        QVERIFY_THROWS_EXCEPTION(DbError, q.append());
        QVERIFY_THROWS_EXCEPTION(DbError, q.remove());
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
