#include "Connection.h"
#include "DbError.h"
#include "Dialect.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

// Several copies of the program write one database at once: no write may be lost, no copy may
// give up on a lock, and a copy never overwrites or deletes a row another copy changed since
// it was read.

namespace {

const Dialect server(QStringLiteral("s"));

// Every seventh write of a writer is a transaction; the write before it is always a plain one.
bool isTransactionStep(int i)
{
    return i % 7 == 6;
}

// The 备注 values a writer of `count` writes leaves behind, sorted.
QStringList expectedNotes(int count)
{
    QStringList notes;
    for (int i = 0; i < count; ++i) {
        if (isTransactionStep(i))
            notes << QStringLiteral("%1a").arg(i) << QStringLiteral("%1b").arg(i);
        else if (i + 1 < count && isTransactionStep(i + 1))
            notes << QStringLiteral("%1u").arg(i); // renamed by the transaction after it
        else
            notes << QString::number(i);
    }
    notes.sort();
    return notes;
}

// A transaction as a window runs one: read a row, add two rows and change the one read.
void writeTransaction(Connection &c, const QString &tag, int i)
{
    Transaction tx(c);
    Query q(c);
    q.setSql(QStringLiteral("select * from 收费表 where 房号=") + server.str(tag) +
             QStringLiteral(" and 备注=") + server.str(QString::number(i - 1)));
    q.open();
    if (q.rowCount() != 1)
        throw DbError(QStringLiteral("第 %1 次写入前的记录读到 %2 条。").arg(i).arg(q.rowCount()));
    for (const char *suffix : {"a", "b"}) {
        q.append();
        q.setValue(u"房号", tag);
        q.setValue(u"备注", QString::number(i) + QLatin1String(suffix));
        q.post();
    }
    q.moveTo(0);
    q.edit();
    q.setValue(u"备注", QStringLiteral("%1u").arg(i - 1));
    q.post();
    tx.commit();
}

// The child process: connect, say "ready", wait for "go" on stdin, then write.
int runWriter(const QString &connectionString, const QString &tag, int count)
{
    try {
        Connection c(server);
        c.open(connectionString);
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            throw DbError(QStringLiteral("没有收到开始信号。"));
        for (int i = 0; i < count; ++i) {
            if (isTransactionStep(i)) {
                writeTransaction(c, tag, i);
                continue;
            }
            const int changed =
                c.execute(QStringLiteral("insert into 收费表(房号,备注) values(") +
                          server.str(tag) + u',' + server.str(QString::number(i)) + u')');
            if (changed != 1)
                throw DbError(QStringLiteral("第 %1 次写入改动了 %2 条记录。").arg(i).arg(changed));
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

QStringList notesOf(Connection &c, const QString &tag)
{
    Query q(c);
    q.setSql(QStringLiteral("select 备注 from 收费表 where 房号=") + server.str(tag));
    q.open();
    QStringList notes;
    for (q.first(); !q.eof(); q.next())
        notes << q.text(u"备注");
    notes.sort();
    return notes;
}

// The houses table as "房号 备注 电数" lines, sorted.
QStringList houses(Connection &c)
{
    Query q(c);
    q.setSql(QStringLiteral("select * from 房屋表"));
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << q.text(u"房号") + u' ' + q.text(u"备注") + u' ' + q.text(u"电数");
    rows.sort();
    return rows;
}

} // namespace

class TestConcurrency : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestDatabase::engines(); }

    void engines_data() { TestDatabase::engineRows(); }

    // Two copies of the program write at the same time; each must finish all its writes.
    void twoWriters_data() { engines_data(); }
    void twoWriters()
    {
        QFETCH(Engine, engine);
        const int count = 600;
        TestDatabase db(engine);
        const QStringList tags = {QStringLiteral("w1"), QStringLiteral("w2")};
        QProcess writers[2];
        for (int k = 0; k < 2; ++k) {
            writers[k].start(QCoreApplication::applicationFilePath(),
                             {QStringLiteral("--writer"), db.connectionString(), tags[k],
                              QString::number(count)});
            QVERIFY2(writers[k].waitForStarted(), qPrintable(writers[k].errorString()));
        }
        // Both are connected before either writes, so the writes do overlap.
        for (QProcess &w : writers) {
            QByteArray out;
            while (!out.contains("ready\n") && w.state() == QProcess::Running) {
                w.waitForReadyRead(30000);
                out += w.readAllStandardOutput();
            }
            QVERIFY2(out.contains("ready\n"), w.readAllStandardError().constData());
        }
        // Flushed here: a QProcess only writes while it is being waited on.
        for (QProcess &w : writers) {
            w.write("go\n");
            QVERIFY(w.waitForBytesWritten(30000));
        }
        for (int k = 0; k < 2; ++k) {
            QProcess &w = writers[k];
            QVERIFY2(w.waitForFinished(240000),
                     qPrintable(tags[k] + QStringLiteral(" did not finish")));
            const QString err = QString::fromUtf8(w.readAllStandardError());
            QVERIFY2(w.exitStatus() == QProcess::NormalExit && w.exitCode() == 0,
                     qPrintable(tags[k] + QStringLiteral(": ") + err));
            QVERIFY2(!err.contains(QLatin1String("locked"), Qt::CaseInsensitive), qPrintable(err));
        }

        auto c = db.connect(QStringLiteral("s"));
        const QStringList expected = expectedNotes(count);
        QCOMPARE(expected.size(), count + count / 7);
        for (const QString &tag : tags)
            QCOMPARE(notesOf(*c, tag), expected);

        // Rows in key order: how often the writer changes shows how far the writes interleaved.
        // Only reported: SQLite's busy wait is not fair, so one writer may well get all its
        // writes in while the other waits for the lock, which is still a correct outcome.
        Query q(*c);
        q.setSql(QStringLiteral("select id, 房号 from 收费表 order by id"));
        q.open();
        int switches = 0;
        QString previous;
        for (q.first(); !q.eof(); q.next()) {
            if (!previous.isEmpty() && q.text(u"房号") != previous)
                ++switches;
            previous = q.text(u"房号");
        }
        qInfo("the writers took turns %d times", switches);
    }

    // Copy 1 read a row, copy 2 changed the data since. Copy 1's post or delete must change
    // nothing when its row is no longer what it read, and go through when only another row changed.
    void staleRow_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("other"); // what copy 2 does meanwhile
        QTest::addColumn<bool>("remove");   // copy 1 deletes instead of editing
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QStringList>("after"); // the table afterwards
        const QString updated =
            QStringLiteral("update 房屋表 set 备注='二号改的', 电数=80 where 房号='101'");
        const QString deleted = QStringLiteral("delete from 房屋表 where 房号='101'");
        const QString replaced =
            deleted + QStringLiteral(";insert into 房屋表(房号,备注,电数) values('101','新的',1)");
        const QString neighbour =
            QStringLiteral("update 房屋表 set 备注='二号改的' where 房号='102'");
        const QString other102 = QStringLiteral("102 旁边 ");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e) + u' ';
            auto row = [&](const char *name, const QString &other, bool remove, bool succeeds,
                           const QStringList &after) {
                QTest::newRow(qPrintable(n + QString::fromUtf8(name)))
                    << e << other << remove << succeeds << after;
            };
            row("edit after update", updated, false, false, {"101 二号改的 80", other102});
            row("remove after update", updated, true, false, {"101 二号改的 80", other102});
            row("edit after delete", deleted, false, false, {other102});
            row("remove after delete", deleted, true, false, {other102});
            // SQLite hands the freed row id to the next insert.
            row("edit after replace", replaced, false, false, {"101 新的 1", other102});
            row("remove after replace", replaced, true, false, {"101 新的 1", other102});
            row("edit beside update", neighbour, false, true, {"101 一号改的 75", "102 二号改的 "});
            row("remove beside update", neighbour, true, true, {"102 二号改的 "});
        }
    }
    void staleRow()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, other);
        QFETCH(bool, remove);
        QFETCH(bool, succeeds);
        QFETCH(QStringList, after);
        TestDatabase db(engine);
        auto c1 = db.connect(QStringLiteral("s"));
        auto c2 = db.connect(QStringLiteral("s"));
        c1->execute(QStringLiteral("insert into 房屋表(房号,备注) values('102','旁边')"));
        // Every kind of column the table has, so comparing what was read covers them all.
        c1->execute(QStringLiteral(
            "insert into 房屋表(房号,房屋类型,房租,状态,楼层,面积,朝向,电数,水数,配套设施,备注) "
            "values('101','单间',800.25,'空',3,12.3,'南',75,0,'床''桌\"椅','原来')"));

        Query q(*c1);
        q.setSql(QStringLiteral("select * from 房屋表 where 房号='101'"));
        q.open();
        QCOMPARE(q.rowCount(), 1);
        for (const QString &statement : other.split(u';'))
            QCOMPARE(c2->execute(statement), 1);

        bool ok = true;
        try {
            if (remove) {
                q.remove();
            } else {
                q.edit();
                q.setValue(u"备注", QStringLiteral("一号改的"));
                q.post();
            }
        } catch (const DbError &e) {
            ok = false;
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(ok, succeeds);
        QCOMPARE(houses(*c2), after);
    }

    // Rows with equal values are still separate rows: a post or delete touches exactly one.
    void identicalRows_data() { engines_data(); }
    void identicalRows()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect(QStringLiteral("s"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(c->execute(QStringLiteral(
                         "insert into 房屋表(房号,房租,电数,备注) values('201',500,7,'同样')")),
                     1);

        Query q(*c);
        q.setSql(QStringLiteral("select * from 房屋表 where 房号='201'"));
        q.open();
        QCOMPARE(q.rowCount(), 3);
        q.moveTo(1);
        q.edit();
        q.setValue(u"备注", QStringLiteral("改了"));
        q.post();
        QCOMPARE(houses(*c), QStringList({"201 同样 7", "201 同样 7", "201 改了 7"}));

        // The posted row is known by its new state: it can be changed again.
        q.edit();
        q.setValue(u"电数", 8);
        q.post();
        QCOMPARE(houses(*c), QStringList({"201 同样 7", "201 同样 7", "201 改了 8"}));

        q.moveTo(2);
        QCOMPARE(q.text(u"备注"), QStringLiteral("同样"));
        q.remove();
        QCOMPARE(q.rowCount(), 2);
        QCOMPARE(houses(*c), QStringList({"201 同样 7", "201 改了 8"}));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--writer"))
        return runWriter(args[2], args[3], args[4].toInt());
    TestConcurrency test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_concurrency.moc"
