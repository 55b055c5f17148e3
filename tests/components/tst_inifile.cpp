/*
 * Tests for IniFile, which reads and writes one settings file on disk. Each test gets a fresh
 * temporary directory from init, writes raw bytes with writeBytes, drives IniFile, and compares
 * readBytes against exact expected bytes, so the BOM, line ends, comments and encoding are checked
 * byte for byte. The same executable also serves as a child writer: main switches to runWriter
 * when started with --writer, and twoCopiesLoseNoKey uses that to run two processes against one
 * file. Failure cases check both that IniError is thrown and that no new file or leftover
 * temporary remains in the directory.
 */
#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// UTF-8 byte order mark. Rows put it in front of file content to check that reads skip it and
// writes keep it.
const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");

#ifdef Q_OS_WIN
// The line end IniFile is expected to use when it builds a file from nothing;
// writeCreatesMissingFile compares against it.
const QByteArray nativeEol = QByteArrayLiteral("\r\n");
#else
const QByteArray nativeEol = QByteArrayLiteral("\n");
#endif

// Writes in binary mode with no text translation, so CR, LF and the BOM reach the disk exactly as
// given; any earlier content is truncated.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Returns the raw bytes, or an empty array when the file cannot be opened.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Encodes text with the named codec. This builds UTF-16 and GB18030 files byte for byte; the
// encoder adds no BOM of its own.
QByteArray encoded(const char *name, const QString &text)
{
    QStringEncoder encoder(name);
    return encoder.encode(text);
}

// A second copy of the program: writes its keys one at a time, each a read-modify-write.
int runWriter(const QString &path, const QString &tag, int count)
{
    // The IniFile is opened once, but each writeString in the loop is its own read-modify-write,
    // so the other process's writes can fall between them. Keys are tag plus index and the value
    // is the index: tag w1_ with i = 3 writes w1_3=3, which twoCopiesLoseNoKey then looks for.
    IniFile ini(path);
    try {
        for (int i = 0; i < count; ++i)
            ini.writeString(QStringLiteral("part1"), tag + QString::number(i), QString::number(i));
    } catch (const IniError &e) {
        // Any IniError ends the writer with exit code 1 and its message on stderr, which the
        // parent test shows as its failure text.
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

// Qt Test calls init before each slot, so every test starts with its own empty temporary
// directory.
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readString_data();
    void readString();
    void readMissingFileGivesDefault();
    void readBool_data();
    void readBool();
    void readSeesEveryChangeOnDisk();

    void writeString_data();
    void writeString();
    void writeCreatesMissingFile();
    void writeBool();
    void writeRefusesWhatCannotReadBack_data();
    void writeRefusesWhatCannotReadBack();
    void writeIntoMissingDirectoryThrowsAndLeavesNothing();
    void writeFailureKeepsOldFile();

    void besideExecutableIgnoresWorkingDirectory();

    void windowsFiles_data();
    void windowsFiles();
    void writeStringsIsOneWrite();
    void twoCopiesLoseNoKey();

private:
    // Every test uses the same file name inside its own directory; besideExecutable is also
    // expected to yield this name.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("de.ini")); }

    // Replaced in init before each test. The previous QTemporaryDir is destroyed then, and it
    // removes its directory and contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestIniFile::readString_data()
{
    // Each row gives the raw file bytes, the section and key to look up, and the expected
    // readString result with the default argument left out. Rows whose lookup fails therefore
    // expect the string 0.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Everything after the first equals sign is the value, including later equals signs,
    // semicolons, commas and backslashes.
    QTest::newRow("connection string read whole")
        << QByteArray("[part1]\ncsaccess=Provider=SQLite;Data Source=C:\\租赁\\data.db;Pwd=a,b\n")
        << "part1"
        << "csaccess" << QString::fromUtf8("Provider=SQLite;Data Source=C:\\租赁\\data.db;Pwd=a,b");
    QTest::newRow("chinese value") << QByteArray("[part1]\nsoftname=房屋租赁管理\n") << "part1"
                                   << "softname" << QString::fromUtf8("房屋租赁管理");
    QTest::newRow("chinese section and key")
        << QByteArray("[参数]\n名称=值\n") << QString::fromUtf8("参数") << QString::fromUtf8("名称")
        << QString::fromUtf8("值");
    QTest::newRow("bom before first header") << bom + "[part1]\nabc=s\n"
                                             << "part1"
                                             << "abc"
                                             << "s";
    QTest::newRow("bom and crlf") << bom + "[part1]\r\nabc=s\r\ncs=x;y\r\n"
                                  << "part1"
                                  << "abc"
                                  << "s";
    QTest::newRow("crlf value has no cr") << QByteArray("[part1]\r\ncs=x;y\r\n") << "part1"
                                          << "cs"
                                          << "x;y";
    // Section and key are matched without regard to case, in the file and in the arguments.
    QTest::newRow("section and key ignore case") << QByteArray("[PART1]\nCsAccess=x\n") << "Part1"
                                                 << "CSACCESS"
                                                 << "x";
    // Blanks and tabs around header names, keys and values are trimmed, and so are the section and
    // key arguments; blanks inside the value stay.
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ part1 ]\t\n \tabc \t=  s  x \t\n") << " part1"
        << "abc "
        << "s  x";
    QTest::newRow("comment lines skipped")
        << QByteArray("[part1]\n;abc=c1\n  # abc=c2\nabc=real\n") << "part1"
        << "abc"
        << "real";
    // A leading ; makes the whole line a comment even when it looks like a header, so part1 never
    // opens and abc stays in part2.
    QTest::newRow("commented header is no header")
        << QByteArray("[part2]\n;[part1]\nabc=no\n") << "part1"
        << "abc"
        << "0";
    QTest::newRow("first duplicate key wins")
        << QByteArray("[part1]\nabc=first\nabc=second\n") << "part1"
        << "abc"
        << "first";
    // When a section name repeats, lookup walks the occurrences in order and stops at the first
    // one that holds the key. The first part1 has only tel, so the second part1's later wins over
    // the third's last.
    QTest::newRow("duplicate section, first holding key wins")
        << QByteArray("[part1]\ntel=1\n[part2]\nabc=other\n[part1]\nabc=later\n[part1]\nabc=last\n")
        << "part1"
        << "abc"
        << "later";
    QTest::newRow("duplicate section, first one wins")
        << QByteArray("[part1]\nabc=one\n[part1]\nabc=two\n") << "part1"
        << "abc"
        << "one";
    QTest::newRow("key only in another section") << QByteArray("[part2]\nabc=x\n") << "part1"
                                                 << "abc"
                                                 << "0";
    QTest::newRow("missing key") << QByteArray("[part1]\ntel=1\n") << "part1"
                                 << "abc"
                                 << "0";
    QTest::newRow("missing section") << QByteArray("[part2]\ntel=1\n") << "part1"
                                     << "tel"
                                     << "0";
    // Keys above the first header belong to no section.
    QTest::newRow("key before any section") << QByteArray("abc=x\n[part1]\n") << "part1"
                                            << "abc"
                                            << "0";
    // Names must match in full: part10 is not part1, and neither abcd nor ab is abc.
    QTest::newRow("prefixes do not match")
        << QByteArray("[part10]\nabc=x\n[part1]\nabcd=x\nab=y\n") << "part1"
        << "abc"
        << "0";
    QTest::newRow("line without equals is no key") << QByteArray("[part1]\nabc\n") << "part1"
                                                   << "abc"
                                                   << "0";
    // A key with nothing after the equals sign yields an empty string, not the default.
    QTest::newRow("empty value is not the default") << QByteArray("[part1]\nabc=\n") << "part1"
                                                    << "abc"
                                                    << "";
    // The last line is still parsed when the file ends without a line end.
    QTest::newRow("last line without line end") << QByteArray("[part1]\nabc=s") << "part1"
                                                << "abc"
                                                << "s";
}

void TestIniFile::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    writeBytes(iniPath(), content);
    const IniFile ini(iniPath());
    QCOMPARE(ini.readString(section, key), expected);
}

// Reading never creates the file, and readBool falls back to its default the same way. After the
// file appears on disk, the same object sees it, and a missing key in an existing file still gives
// the caller's default.
void TestIniFile::readMissingFileGivesDefault()
{
    const IniFile ini(iniPath());
    QCOMPARE(ini.path(), iniPath());
    QCOMPARE(ini.readString("part1", "abc"), QStringLiteral("0"));
    QCOMPARE(ini.readString("part1", "abc", QStringLiteral("x")), QStringLiteral("x"));
    QCOMPARE(ini.readBool("part1", "abc"), false);
    QCOMPARE(ini.readBool("part1", "abc", true), true);
    QVERIFY(!QFileInfo::exists(iniPath()));

    writeBytes(iniPath(), "[part1]\ntel=1\n");
    QCOMPARE(ini.readString("part1", "abc", QStringLiteral("x")), QStringLiteral("x"));
}

void TestIniFile::readBool_data()
{
    // When present is false the flag line is left out, so the default is used. Otherwise value is
    // written verbatim after flag=.
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    // Any integer other than zero reads as true, whether signed, padded with blanks or tabs,
    // written with leading zeros, or too large for 64 bits.
    QTest::newRow("1") << true << QByteArray("1") << false << true;
    QTest::newRow("2") << true << QByteArray("2") << false << true;
    QTest::newRow("-1") << true << QByteArray("-1") << false << true;
    QTest::newRow("+3") << true << QByteArray("+3") << false << true;
    QTest::newRow("blanks around 1") << true << QByteArray(" 1 ") << false << true;
    QTest::newRow("tabs around 1") << true << QByteArray("\t1\t") << false << true;
    QTest::newRow("leading zeros") << true << QByteArray("007") << false << true;
    QTest::newRow("beyond 64 bits") << true << QByteArray("99999999999999999999") << false << true;
    // Zero in any spelling, and anything that is not a whole integer, reads as false even when the
    // default is true, because the key exists.
    QTest::newRow("0") << true << QByteArray("0") << true << false;
    QTest::newRow("-0") << true << QByteArray("-0") << true << false;
    QTest::newRow("00") << true << QByteArray("00") << true << false;
    QTest::newRow("yes") << true << QByteArray("yes") << true << false;
    QTest::newRow("true") << true << QByteArray("true") << true << false;
    QTest::newRow("empty") << true << QByteArray("") << true << false;
    QTest::newRow("1x") << true << QByteArray("1x") << true << false;
    QTest::newRow("1.0") << true << QByteArray("1.0") << true << false;
    QTest::newRow("sign alone") << true << QByteArray("-") << true << false;
    QTest::newRow("blank after sign") << true << QByteArray("- 1") << true << false;
    QTest::newRow("missing, default false") << false << QByteArray() << false << false;
    QTest::newRow("missing, default true") << false << QByteArray() << true << true;
}

void TestIniFile::readBool()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, value);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);

    // other=1 keeps the section present, so the missing rows test an absent key in a present
    // section.
    writeBytes(iniPath(), "[part1]\nother=1\n" + (present ? "flag=" + value + "\n" : QByteArray()));
    const IniFile ini(iniPath());
    QCOMPARE(ini.readBool("part1", "flag", defaultValue), expected);
}

// Two objects on one path share nothing in memory. second sees an outside write, a write made
// through first, and the file's removal, each on its very next read.
void TestIniFile::readSeesEveryChangeOnDisk()
{
    writeBytes(iniPath(), "[part1]\nabc=a\n");
    IniFile first(iniPath());
    const IniFile second(iniPath());
    QCOMPARE(second.readString("part1", "abc"), QStringLiteral("a"));

    writeBytes(iniPath(), "[part1]\nabc=s\n");
    QCOMPARE(second.readString("part1", "abc"), QStringLiteral("s"));

    first.writeString("part1", "abc", "x");
    QCOMPARE(second.readString("part1", "abc"), QStringLiteral("x"));

    QVERIFY(QFile::remove(iniPath()));
    QCOMPARE(second.readString("part1", "abc"), QStringLiteral("0"));
}

void TestIniFile::writeString_data()
{
    // expected is the exact file after one writeString call. The rows fall into three groups:
    // replacing an existing key, adding a key to an existing section, and appending a new section.
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    // Only the value part of the matched line changes. The BOM, CRLF endings, comment lines, blank
    // lines, other sections and the spacing around the equals sign all stay as they were.
    QTest::newRow("replace keeps bom, crlf, comments and blank lines")
        << bom + "; 租赁 settings\r\n[part1]\r\nsoftname=旧\r\n\r\n# note\r\ncsaccess = old;x\r\n"
                 "[part2]\r\ncsaccess=other\r\n"
        << "part1"
        << "csaccess" << QString::fromUtf8("Provider=SQLite;Data Source=C:\\租\\d.db,1")
        << bom + "; 租赁 settings\r\n[part1]\r\nsoftname=旧\r\n\r\n# note\r\n"
                 "csaccess = Provider=SQLite;Data Source=C:\\租\\d.db,1\r\n"
                 "[part2]\r\ncsaccess=other\r\n";
    // The key keeps its spelling and indentation from the file, and so do the blanks after the
    // equals sign, while the old value's trailing blanks go away: the line "  CsAccess\t=  old  "
    // becomes "  CsAccess\t=  new".
    QTest::newRow("replace keeps spelling of the key")
        << QByteArray("[Part1]\n  CsAccess\t=  old  \n") << "PART1"
        << " csaccess "
        << "new" << QByteArray("[Part1]\n  CsAccess\t=  new\n");
    // Only the first of two duplicate keys is rewritten, matching the one readString returns.
    QTest::newRow("replace first of two duplicates")
        << QByteArray("[part1]\nabc=a\nabc=b\n") << "part1"
        << "abc"
        << "s" << QByteArray("[part1]\nabc=s\nabc=b\n");
    QTest::newRow("replace in the section occurrence holding the key")
        << QByteArray("[part1]\ntel=1\n[part2]\nabc=x\n[part1]\nabc=a\n") << "part1"
        << "abc"
        << "s" << QByteArray("[part1]\ntel=1\n[part2]\nabc=x\n[part1]\nabc=s\n");
    // A last line with no line end stays without one after its value is replaced.
    QTest::newRow("replace last line without line end") << QByteArray("[part1]\r\nabc=a") << "part1"
                                                        << "abc"
                                                        << "s" << QByteArray("[part1]\r\nabc=s");
    QTest::newRow("replace with empty value") << QByteArray("[part1]\nabc=a\ntel=1\n") << "part1"
                                              << "abc"
                                              << "" << QByteArray("[part1]\nabc=\ntel=1\n");
    QTest::newRow("chinese section and key")
        << QByteArray("[参数]\n名称=旧\n") << QString::fromUtf8("参数") << QString::fromUtf8("名称")
        << QString::fromUtf8("新值") << QByteArray("[参数]\n名称=新值\n");
    // Bytes that are not valid UTF-8 on other lines pass through the rewrite unchanged.
    QTest::newRow("bytes that are not utf-8 kept")
        << QByteArray("[part1]\nx=\xff\xfe\nabc=a\n") << "part1"
        << "abc"
        << "s" << QByteArray("[part1]\nx=\xff\xfe\nabc=s\n");

    // A new key goes after the section's last non-blank line, so blank and whitespace-only lines
    // before the next header stay between the sections.
    QTest::newRow("add key before trailing blank lines")
        << QByteArray("[part1]\ntel=1\n\n \t\n[part2]\nabc=x\n") << "part1"
        << "abc"
        << "s" << QByteArray("[part1]\ntel=1\nabc=s\n\n \t\n[part2]\nabc=x\n");
    // The new key goes into the first part1, where readString finds it first.
    QTest::newRow("add key to first of two section occurrences")
        << QByteArray("[part1]\ntel=1\n\n[part1]\nweb=w\n") << "part1"
        << "abc"
        << "s" << QByteArray("[part1]\ntel=1\nabc=s\n\n[part1]\nweb=w\n");
    QTest::newRow("add key to empty section") << QByteArray("[part1]\n[part2]\n") << "part1"
                                              << "abc"
                                              << "s" << QByteArray("[part1]\nabc=s\n[part2]\n");
    // A commented line and a key above the first header do not count as existing keys, so a fresh
    // line is added under the header.
    QTest::newRow("commented key is not replaced")
        << QByteArray("[part1]\n;abc=old\n") << "part1"
        << "abc"
        << "s" << QByteArray("[part1]\n;abc=old\nabc=s\n");
    QTest::newRow("key before any section is not replaced")
        << QByteArray("abc=top\n[part1]\n") << "part1"
        << "abc"
        << "s" << QByteArray("abc=top\n[part1]\nabc=s\n");
    // When the section ends the file without a line end, one in the file's CRLF style is added
    // before the new line, and the new line gets one too.
    QTest::newRow("add key to crlf section at end without line end")
        << QByteArray("[part1]\r\ntel=1") << "part1"
        << "abc"
        << "s" << QByteArray("[part1]\r\ntel=1\r\nabc=s\r\n");
    // With mixed endings, untouched lines keep their own, and the added line takes the file's
    // first line end, CRLF here.
    QTest::newRow("mixed line ends kept, new line takes the first one")
        << QByteArray("[part1]\r\nx=1\ny=2\r\n") << "part1"
        << "abc"
        << "s" << QByteArray("[part1]\r\nx=1\ny=2\r\nabc=s\r\n");

    // A new section goes at the end after one blank line, in the file's line-end style, and the
    // BOM stays.
    QTest::newRow("add section with bom and crlf")
        << bom + "[part2]\r\nx=1\r\n"
        << "part1"
        << "abc"
        << "s" << bom + "[part2]\r\nx=1\r\n\r\n[part1]\r\nabc=s\r\n";
    // When the file already ends in a blank line, no second blank line is added.
    QTest::newRow("add section after existing blank line")
        << QByteArray("[part2]\nx=1\n\n") << "part1"
        << "abc"
        << "s" << QByteArray("[part2]\nx=1\n\n[part1]\nabc=s\n");
    // A missing final line end is added first, then the blank line and the new section.
    QTest::newRow("add section to file without final line end")
        << QByteArray("[part2]\nx=1") << "part1"
        << "abc"
        << "s" << QByteArray("[part2]\nx=1\n\n[part1]\nabc=s\n");
}

void TestIniFile::writeString()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);

    writeBytes(iniPath(), original);
    IniFile ini(iniPath());
    ini.writeString(section, key, value);
    QCOMPARE(readBytes(iniPath()), expected);
    // The value reads back through the same object exactly as it was written.
    QCOMPARE(ini.readString(section, key), value);
    // Only the file itself is left: the temporary used for the atomic write is gone.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("de.ini")});
}

// A file created from nothing has no BOM and uses nativeEol. A second section is separated from
// the first by one blank line.
void TestIniFile::writeCreatesMissingFile()
{
    IniFile ini(iniPath());
    ini.writeString("part1", "abc", "s");
    QCOMPARE(readBytes(iniPath()), "[part1]" + nativeEol + "abc=s" + nativeEol);

    ini.writeString("part1", "cs", "Data Source=srv;Initial Catalog=租赁");
    ini.writeString("part2", "x", "1");
    QCOMPARE(readBytes(iniPath()), "[part1]" + nativeEol + "abc=s" + nativeEol +
                                       "cs=Data Source=srv;Initial Catalog=租赁" + nativeEol +
                                       nativeEol + "[part2]" + nativeEol + "x=1" + nativeEol);
    QCOMPARE(ini.readString("part1", "cs"),
             QString::fromUtf8("Data Source=srv;Initial Catalog=租赁"));
}

// yes is present but not an integer, so it reads as false despite the true default. writeBool then
// stores 1 or 0 and keeps the file's spelling RemindYN for the key.
void TestIniFile::writeBool()
{
    writeBytes(iniPath(), "[part1]\nRemindYN=yes\n");
    IniFile ini(iniPath());
    QCOMPARE(ini.readBool("part1", "remindyn", true), false);

    ini.writeBool("part1", "remindyn", true);
    QCOMPARE(readBytes(iniPath()), QByteArray("[part1]\nRemindYN=1\n"));
    QCOMPARE(ini.readBool("part1", "remindyn"), true);

    ini.writeBool("part1", "remindyn", false);
    QCOMPARE(readBytes(iniPath()), QByteArray("[part1]\nRemindYN=0\n"));
    QCOMPARE(ini.readBool("part1", "remindyn", true), false);
}

void TestIniFile::writeRefusesWhatCannotReadBack_data()
{
    // Each row has one piece that would not read back as written: a line break in the value, a key
    // that is blank, holds =, or would parse as a comment or header, or a section that is empty or
    // holds ].
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("lf in value") << "part1"
                                 << "abc"
                                 << "a\nb";
    QTest::newRow("crlf in value") << "part1"
                                   << "abc"
                                   << "a\r\nb";
    QTest::newRow("cr in value") << "part1"
                                 << "abc"
                                 << "a\rb";
    QTest::newRow("line end at value end") << "part1"
                                           << "abc"
                                           << "s\n";
    QTest::newRow("equals in key") << "part1"
                                   << "a=b"
                                   << "s";
    QTest::newRow("empty key") << "part1"
                               << " "
                               << "s";
    QTest::newRow("key read as comment") << "part1"
                                         << ";abc"
                                         << "s";
    QTest::newRow("key read as header") << "part1"
                                        << "[abc"
                                        << "s";
    QTest::newRow("bracket in section") << "part]1"
                                        << "abc"
                                        << "s";
    QTest::newRow("empty section") << ""
                                   << "abc"
                                   << "s";
}

void TestIniFile::writeRefusesWhatCannotReadBack()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    // The check comes before any file access. With no file, nothing is created; with an existing
    // file, its bytes stay exactly the same.
    IniFile ini(iniPath());
    QVERIFY_THROWS_EXCEPTION(IniError, ini.writeString(section, key, value));
    QVERIFY(!QFileInfo::exists(iniPath()));

    const QByteArray original = bom + "[part1]\r\nabc=a\r\n";
    writeBytes(iniPath(), original);
    QVERIFY_THROWS_EXCEPTION(IniError, ini.writeString(section, key, value));
    QCOMPARE(readBytes(iniPath()), original);
}

void TestIniFile::writeIntoMissingDirectoryThrowsAndLeavesNothing()
{
    // The parent directory does not exist and is not created by the write.
    const QString path = m_dir->filePath(QStringLiteral("missing/de.ini"));
    IniFile ini(path);
    try {
        ini.writeString("part1", "abc", "s");
        QFAIL("no IniError thrown");
    } catch (const IniError &e) {
        // The message must carry the path in native separators and the fixed Chinese wording.
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), e.what());
        QVERIFY2(message.contains(QString::fromUtf8("无法写入配置文件")), e.what());
    }
    // Nothing, not even a temporary, is left in the test directory, and a read afterwards still
    // finds no file.
    QVERIFY(QDir(m_dir->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QCOMPARE(ini.readString("part1", "abc"), QStringLiteral("0"));
}

void TestIniFile::writeFailureKeepsOldFile()
{
    // Both the file and its directory are made read-only, so neither the file nor a new temporary
    // beside it can be written. The original bytes and the lone de.ini must survive the failed
    // write.
    const QString sub = m_dir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(sub));
    const QString path = sub + QStringLiteral("/de.ini");
    const QByteArray original = bom + "[part1]\r\nabc=a\r\n";
    writeBytes(path, original);

    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                          QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther));
    QVERIFY(QFile::setPermissions(sub, readOnly));
    // Write permission is given back on exit so that QTemporaryDir can delete the directory
    // afterwards.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(sub, readOnly | QFileDevice::WriteOwner);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });

    {
        // Some users and file systems ignore these bits. If this probe write succeeds, the test
        // could not fail for the right reason, so it removes the probe and skips.
        QFile probe(sub + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            QSKIP("permissions are not enforced for this user (e.g. root or a FAT volume)");
        }
    }

    IniFile ini(path);
    QVERIFY_THROWS_EXCEPTION(IniError, ini.writeString("part1", "abc", "s"));
    QCOMPARE(readBytes(path), original);
    QCOMPARE(QDir(sub).entryList(QDir::Files | QDir::Hidden), QStringList{"de.ini"});
}

void TestIniFile::besideExecutableIgnoresWorkingDirectory()
{
    // The working directory moves to the temporary directory and the guard restores it.
    // besideExecutable must still give an absolute path to de.ini in the executable's own
    // directory.
    const QString oldCurrent = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(oldCurrent); });
    QVERIFY(QDir::setCurrent(m_dir->path()));

    const QFileInfo info(IniFile::besideExecutable());
    QCOMPARE(info.fileName(), QStringLiteral("de.ini"));
    QVERIFY(info.isAbsolute());
    QCOMPARE(info.absolutePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
}

// Files saved by Windows tools: UTF-16 with its BOM, GBK/GB18030 without one, lines ending in
// CR alone. Each is read as written, and a write changes only its key, in the file's encoding.
void TestIniFile::windowsFiles_data()
{
    // content is the file before the write and afterWrite the exact bytes after softname is
    // replaced. text and written differ only in the softname value.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("afterWrite");

    const QString text = QString::fromUtf8("[part1]\r\nabc=s\r\nsoftname=房屋租赁\r\n");
    const QString written = QString::fromUtf8("[part1]\r\nabc=s\r\nsoftname=新名称\r\n");
    // The BOMs are added by hand because the encoder output here carries none; the expected bytes
    // keep them.
    QTest::newRow("utf-16 le") << "\xFF\xFE" + encoded("UTF-16LE", text)
                               << "\xFF\xFE" + encoded("UTF-16LE", written);
    QTest::newRow("utf-16 be") << "\xFE\xFF" + encoded("UTF-16BE", text)
                               << "\xFE\xFF" + encoded("UTF-16BE", written);
    // GB18030 bytes with no BOM must still be recognised and written back in the same encoding.
    QTest::newRow("gbk without bom") << encoded("GB18030", text) << encoded("GB18030", written);
    const QString crText = QString::fromUtf8("[part1]\rabc=s\rsoftname=房屋租赁\r");
    QTest::newRow("cr alone ends lines")
        << crText.toUtf8() << QString::fromUtf8("[part1]\rabc=s\rsoftname=新名称\r").toUtf8();
    QTest::newRow("utf-16 le, cr alone")
        << "\xFF\xFE" + encoded("UTF-16LE", crText)
        << "\xFF\xFE" + encoded("UTF-16LE", QString::fromUtf8("[part1]\rabc=s\rsoftname=新名称\r"));
}

void TestIniFile::windowsFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, afterWrite);

    writeBytes(iniPath(), content);
    IniFile ini(iniPath());
    QCOMPARE(ini.readString("part1", "abc"), QStringLiteral("s"));
    QCOMPARE(ini.readString("part1", "softname"), QString::fromUtf8("房屋租赁"));

    ini.writeString("part1", "softname", QString::fromUtf8("新名称"));
    QCOMPARE(readBytes(iniPath()), afterWrite);
    QCOMPARE(ini.readString("part1", "abc"), QStringLiteral("s"));
    QCOMPARE(ini.readString("part1", "softname"), QString::fromUtf8("新名称"));

    // A new key takes the file's line end and encoding too.
    ini.writeString("part1", "tel", QString::fromUtf8("电话"));
    // The added key is only read back, not compared as bytes, to show that it landed in a form the
    // reader decodes.
    QCOMPARE(ini.readString("part1", "tel"), QString::fromUtf8("电话"));
    QCOMPARE(ini.readString("part1", "softname"), QString::fromUtf8("新名称"));
}

// writeStrings replaces existing keys in place and appends new ones after the section's last key,
// all in one rewrite. Here abc and PassWord change where they stand and ServerName lands last.
void TestIniFile::writeStringsIsOneWrite()
{
    const QByteArray original = "[part1]\nabc=a\nPassWord=old\n";
    writeBytes(iniPath(), original);
    IniFile ini(iniPath());
    ini.writeStrings("part1", {{"abc", "s"}, {"ServerName", "srv"}, {"PassWord", "p;w=x"}});
    QCOMPARE(readBytes(iniPath()), QByteArray("[part1]\nabc=s\nPassWord=p;w=x\nServerName=srv\n"));

    // One bad key refuses the whole write: none of the others lands.
    QVERIFY_THROWS_EXCEPTION(IniError,
                             ini.writeStrings("part1", {{"abc", "a"}, {"PassWord", "a\nb"}}));
    // abc keeps s from the earlier call, even though it came before the bad PassWord value in the
    // list.
    QCOMPARE(ini.readString("part1", "abc"), QStringLiteral("s"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("de.ini")});
}

// Two copies of the program write different keys at the same time; each write reads the file,
// changes it and puts it back, so without a lock one copy's file replaces the other's keys.
void TestIniFile::twoCopiesLoseNoKey()
{
    // 150 keys per writer, 300 in all, plus abc, which neither writer touches and which must
    // survive.
    const int count = 150;
    writeBytes(iniPath(), "[part1]\nabc=a\n");
    const QStringList tags = {QStringLiteral("w1_"), QStringLiteral("w2_")};
    // Both children are started before either is waited on, so their writes overlap in time.
    QProcess writers[2];
    for (int k = 0; k < 2; ++k) {
        // The test binary relaunches itself; main sees exactly five arguments and runs runWriter
        // instead of the tests.
        writers[k].start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--writer"), iniPath(), tags[k], QString::number(count)});
        QVERIFY2(writers[k].waitForStarted(), qPrintable(writers[k].errorString()));
    }
    for (int k = 0; k < 2; ++k) {
        // Each writer gets up to two minutes. A crash or non-zero exit fails the test and shows
        // the child's stderr, which holds the IniError message.
        QVERIFY(writers[k].waitForFinished(120000));
        QVERIFY2(writers[k].exitStatus() == QProcess::NormalExit && writers[k].exitCode() == 0,
                 writers[k].readAllStandardError().constData());
    }

    const IniFile ini(iniPath());
    QCOMPARE(ini.readString("part1", "abc"), QStringLiteral("a"));
    QStringList missing;
    for (const QString &tag : tags) {
        for (int i = 0; i < count; ++i) {
            // The default - can never equal an index, so a lost key and a wrong value are both
            // reported by name.
            if (ini.readString("part1", tag + QString::number(i), QStringLiteral("-")) !=
                QString::number(i))
                missing << tag + QString::number(i);
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    // Only de.ini may remain once both writers are done.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("de.ini")});
}

// This replaces the usual test main so the same binary can also act as a writer. The writer form
// is exactly five arguments: program, --writer, path, tag and count.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--writer"))
        return runWriter(args[2], args[3], args[4].toInt());
    TestIniFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_inifile.moc"
