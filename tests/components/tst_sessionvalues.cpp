/*
 * Checks SessionValues::fromIni against de.ini files written into a temporary directory. The tests
 * cover which keys it reads from the part1 section, how it copes with case, a BOM and CRLF, how
 * the two flags and the connection string are chosen, and the defaults when the file is absent.
 * readIni rewrites the same file for each case and reads it back through IniFile, so every test
 * controls the exact bytes on disk.
 */
#include "IniFile.h"
#include "SessionValues.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSessionValues : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryIniValue();
    void booleans_data();
    void booleans();
    void connection_data();
    void connection();
    void missingIniGivesDefaults();

private:
    // de.ini written with the content, then read.
    SessionValues readIni(const QByteArray &content);

    // Lives as long as the test object, so all cases share one directory; m_path must be declared
    // after m_dir because it is initialised from it.
    QTemporaryDir m_dir;
    QString m_path = m_dir.filePath(QStringLiteral("de.ini"));
};

SessionValues TestSessionValues::readIni(const QByteArray &content)
{
    QFile file(m_path);
    // Truncate so a shorter case leaves nothing behind from a longer earlier file; a short write
    // records a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        QTest::qFail("de.ini not written", __FILE__, __LINE__);
    file.close();
    // IniFile is built only after close, so it reads the flushed bytes.
    return SessionValues::fromIni(IniFile(m_path));
}

void TestSessionValues::readsEveryIniValue()
{
    // Spelled as users and older versions leave the file: other case, BOM, CRLF, extra keys.
    const SessionValues values =
        readIni("\xEF\xBB\xBF"
                "[Part1]\r\n"
                "SOFTNAME=房屋租赁管理系统\r\n"
                "Tel=0571-1234,5678\r\n"
                "company=某某物业有限公司\r\n"
                "memo=备注;第二句\r\n"
                "Web=http://example.com/a=b\r\n"
                "remindyn=2\r\n"
                "shoufeihouprt=-1\r\n"
                "ABC=a\r\n"
                "CSAccess=Provider=SQLite;Data Source=C:\\租赁\\data.db\r\n"
                "cs=Server=srv;Database=rent\r\n"
                "curuser=admin\r\n"
                "[part2]\r\n"
                "softname=other\r\n");
    // Section and key names match in any case: [Part1] and SOFTNAME are read, while the later
    // [part2] value is ignored.
    QCOMPARE(values.softName, QString::fromUtf8("房屋租赁管理系统"));
    QCOMPARE(values.tel, QStringLiteral("0571-1234,5678"));
    QCOMPARE(values.company, QString::fromUtf8("某某物业有限公司"));
    QCOMPARE(values.memo, QString::fromUtf8("备注;第二句"));
    // The value is everything after the first equals sign, so embedded = and ; survive.
    QCOMPARE(values.web, QStringLiteral("http://example.com/a=b"));
    // A nonzero number reads as true, both 2 and -1; the booleans test shows that words such as
    // yes read as false.
    QCOMPARE(values.remindYN, true);
    QCOMPARE(values.shouFeiHouPrt, true);
    // ABC becomes dbKind, and with a the connection string comes from CSAccess rather than cs.
    QCOMPARE(values.dbKind, QStringLiteral("a"));
    QCOMPARE(values.connStr, QString::fromUtf8("Provider=SQLite;Data Source=C:\\租赁\\data.db"));

    // Filled later in the run, never from the file.
    QCOMPARE(values.curUser, QString());
    QCOMPARE(values.remindDays, 0);
    QVERIFY(!values.rightAdmin);
    QVERIFY(!values.rightExcel);
    QVERIFY(!values.rightEdit);
    QVERIFY(!values.rightDelRent);
    QVERIFY(!values.rightInit);
}

void TestSessionValues::booleans_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("remindYN");
    QTest::addColumn<bool>("shouFeiHouPrt");

    // Each flag is read on its own: 1 and -1 are true and 0 is false.
    QTest::newRow("only remind") << QByteArray("RemindYN=1\nShouFeiHouPrt=0\n") << true << false;
    QTest::newRow("only print") << QByteArray("RemindYN=0\nShouFeiHouPrt=-1\n") << false << true;
    QTest::newRow("text is false")
        << QByteArray("RemindYN=yes\nShouFeiHouPrt=true\n") << false << false;
    // A missing key reads as false.
    QTest::newRow("missing") << QByteArray("tel=1\n") << false << false;
}

void TestSessionValues::booleans()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, remindYN);
    QFETCH(bool, shouFeiHouPrt);

    // The section header is lower case here while the keys are mixed case, which also exercises
    // case-insensitive matching.
    const SessionValues values = readIni("[part1]\n" + lines);
    QCOMPARE(values.remindYN, remindYN);
    QCOMPARE(values.shouFeiHouPrt, shouFeiHouPrt);
}

void TestSessionValues::connection_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("dbKind");
    QTest::addColumn<QString>("connStr");

    const QByteArray both("csaccess=Data Source=data.db\ncs=Server=srv;Database=rent\n");
    // Only a lower-case s, after trimming blanks, selects cs; an upper-case S and any other text
    // select csaccess.
    QTest::newRow("s uses cs") << "abc=s\n" + both << "s"
                               << "Server=srv;Database=rent";
    QTest::newRow("s with blanks uses cs") << "abc = s \n" + both << "s"
                                           << "Server=srv;Database=rent";
    QTest::newRow("S upper case uses csaccess") << "abc=S\n" + both << "S"
                                                << "Data Source=data.db";
    QTest::newRow("a uses csaccess") << "abc=a\n" + both << "a"
                                     << "Data Source=data.db";
    QTest::newRow("0 uses csaccess") << "abc=0\n" + both << "0"
                                     << "Data Source=data.db";
    QTest::newRow("other text uses csaccess") << "abc=sql\n" + both << "sql"
                                              << "Data Source=data.db";
    // Without abc, dbKind defaults to 0 and csaccess is used.
    QTest::newRow("missing abc uses csaccess") << both << "0"
                                               << "Data Source=data.db";
    // When the chosen key is missing the result is 0, but a key that is present and empty gives an
    // empty string.
    QTest::newRow("s without cs gives 0")
        << QByteArray("abc=s\ncsaccess=Data Source=data.db\n") << "s"
        << "0";
    QTest::newRow("s with empty cs gives empty")
        << QByteArray("abc=s\ncsaccess=Data Source=data.db\ncs=\n") << "s"
        << "";
    QTest::newRow("a without csaccess gives 0") << QByteArray("abc=a\ncs=Server=srv\n") << "a"
                                                << "0";
}

void TestSessionValues::connection()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, dbKind);
    QFETCH(QString, connStr);

    // A decoy section first: only part1 counts.
    const SessionValues values =
        readIni("[part0]\nabc=s\ncs=wrong\ncsaccess=wrong\n[part1]\n" + lines);
    QCOMPARE(values.dbKind, dbKind);
    QCOMPARE(values.connStr, connStr);
}

void TestSessionValues::missingIniGivesDefaults()
{
    // Removes the file left by earlier cases; remove is tried only when it exists.
    QVERIFY(!QFile::exists(m_path) || QFile::remove(m_path));
    const SessionValues values = SessionValues::fromIni(IniFile(m_path));
    const QString zero = QStringLiteral("0");
    // Each text value defaults to the string 0, not to empty.
    QCOMPARE(values.softName, zero);
    QCOMPARE(values.tel, zero);
    QCOMPARE(values.company, zero);
    QCOMPARE(values.memo, zero);
    QCOMPARE(values.web, zero);
    QCOMPARE(values.dbKind, zero);
    QCOMPARE(values.connStr, zero);
    QVERIFY(!values.remindYN);
    QVERIFY(!values.shouFeiHouPrt);
    // Reading a missing file must not create it.
    QVERIFY(!QFile::exists(m_path));
}

QTEST_GUILESS_MAIN(TestSessionValues)
#include "tst_sessionvalues.moc"
