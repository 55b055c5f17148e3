#include "Connection.h"
#include "DbError.h"
#include "Dialect.h"
#include "Query.h"
#include "Schema.h"
#include "TestDatabase.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

// Text typed into a window travels as a literal composed with Dialect::str(), through the
// translator, into the engine and back. Whatever the text holds, it must arrive unchanged and
// an equality search must find exactly the rows holding it.

namespace {

// The default seed keeps runs repeatable; QUENLOR_TEST_SEED tries another one.
quint32 testSeed()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("QUENLOR_TEST_SEED").toUInt(&ok);
    return ok ? seed : 20240517u;
}

// Pieces that have broken literal handling somewhere: both delimiters (single and doubled),
// the file dialect's date delimiter, like wildcards, brackets, statement ends, comment
// openers, backslash escapes, placeholders, line breaks, CJK and characters beyond the BMP.
const QStringList &pieces()
{
    // clang-format off
    static const QStringList all = [] {
        QStringList list;
        for (const char *piece : {"'", "\"", "''", "\"\"", "#", "#2024-02-29#", "%", "_", "[", "]",
                                  ";", "--", "/*", "*/", "\\", "\\\\", "\\'", "\\\"", "\r", "\n",
                                  "\r\n", "\t", " ", "  ", "?", ":v", "$1", "E'", "N'", "select",
                                  "top 1", "(", ")", ",", "=", "a", "Z", "0", "房号", "备注", "租金'",
                                  "\u3000", "\u00a0", "\u2028", "\U00020000", "\U0001F600",
                                  "\U0001F3E0", "\U0001D11E"})
            list << QString::fromUtf8(piece);
        return list;
    }();
    // clang-format on
    return all;
}

QString randomCodePoint(QRandomGenerator &rng)
{
    switch (rng.bounded(3)) {
    case 0:
        return QString(QChar(char16_t(rng.bounded(0x4E00, 0x9FA6)))); // CJK
    case 1: {
        const char32_t c = char32_t(rng.bounded(0x20000, 0x2A6E0)); // CJK extension B
        return QString::fromUcs4(&c, 1);
    }
    default: {
        const char32_t c = char32_t(rng.bounded(0x1F300, 0x1FA00)); // pictographs
        return QString::fromUcs4(&c, 1);
    }
    }
}

QString randomValue(QRandomGenerator &rng)
{
    QString s;
    const int n = rng.bounded(1, 10);
    for (int i = 0; i < n; ++i) {
        if (rng.bounded(5) == 0)
            s += randomCodePoint(rng);
        else
            s += pieces().at(rng.bounded(int(pieces().size())));
    }
    return s;
}

// Values worth trying on every run, whatever the seed.
QStringList fixedValues()
{
    return {
        QString(),
        QStringLiteral("'"),
        QStringLiteral("\""),
        QStringLiteral("''"),
        QStringLiteral("\"\""),
        QStringLiteral("'''"),
        QStringLiteral("\\"),
        QStringLiteral("结尾\\"),
        QStringLiteral("\\'"),
        QStringLiteral("#"),
        QStringLiteral("##"),
        QStringLiteral("#2024-01-01#"),
        QStringLiteral("%"),
        QStringLiteral("_"),
        QStringLiteral("[a]"),
        QStringLiteral("--"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        QStringLiteral("x'); delete from 房屋表; --"),
        QStringLiteral("x\"); delete from 房屋表; --"),
        QStringLiteral("\" or \"\"=\""),
        QStringLiteral("' or ''='"),
        QStringLiteral(" "),
        QStringLiteral("尾随 "),
        QStringLiteral("\r\n"),
        QStringLiteral("\t"),
        QStringLiteral("\U00020000"),
        QStringLiteral("\U0001F600"),
        QStringLiteral("'\"'\"#%_"),
    };
}

// Near misses of a value: what a wildcard search, a lost or doubled delimiter, a backslash
// escape, padding or case folding would confuse with it.
QStringList decoysOf(const QString &v)
{
    QStringList out;
    auto add = [&](const QString &d) {
        if (d != v && !out.contains(d))
            out << d;
    };
    for (QChar quote : {u'\'', u'"'}) {
        const qsizetype at = v.indexOf(quote);
        if (at >= 0)
            add(QString(v).remove(at, 1));
        add(QString(v).replace(quote, QString(2, quote)));
    }
    add(QString(v).replace(u'%', u'x').replace(u'_', u'y'));
    add(QString(v).remove(u'\\'));
    add(v + u' ');
    add(v.toUpper());
    return out;
}

// Non-printables visible, for failure messages.
QString visible(const QString &s)
{
    QString out;
    for (char32_t c : s.toUcs4()) {
        if (c < 0x20 || c == 0x7f)
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else if (c > 0xffff)
            out += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
        else
            out += QChar(char16_t(c));
    }
    return out;
}

// Prints what a failed check was working on, so the case can be reproduced.
class FailureNote
{
public:
    explicit FailureNote(quint32 seed) : m_seed(seed) {}
    ~FailureNote()
    {
        if (QTest::currentTestFailed())
            qWarning("seed %u (QUENLOR_TEST_SEED), value #%d: \"%s\"", m_seed, m_index,
                     qPrintable(visible(m_value)));
    }
    void set(int index, const QString &value)
    {
        m_index = index;
        m_value = value;
    }

private:
    quint32 m_seed;
    int m_index = -1;
    QString m_value;
};

QString houseTable(Engine e)
{
    return Schema::engineIdentifier(u"房屋表", e);
}

// Rows inserted with bound values: a path that does not go through the translator.
void insertNative(Connection &c, const QString &key, const QString &note)
{
    const Engine e = c.engine();
    c.runNative(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                    .arg(houseTable(e), Schema::engineIdentifier(u"房号", e),
                         Schema::engineIdentifier(u"备注", e)),
                {key, note});
}

QVariant noteNative(Connection &c, const QString &key)
{
    const Engine e = c.engine();
    QSqlQuery q = c.runNative(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(Schema::engineIdentifier(u"备注", e), houseTable(e),
                                       Schema::engineIdentifier(u"房号", e)),
                              {key});
    if (!q.next())
        return QStringLiteral("<no row>");
    const QVariant v = q.value(0);
    if (q.next())
        return QStringLiteral("<several rows>");
    return v;
}

QStringList keysOf(Query &q)
{
    QStringList keys;
    for (q.first(); !q.eof(); q.next())
        keys << q.text(u"房号");
    keys.sort();
    return keys;
}

} // namespace

class TestRoundTrip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestDatabase::engines(); }

    void engineAndDialect_data() { TestDatabase::engineDialectRows(); }

    // Insert, read back, search by equality and update, all composed as a window composes them.
    void composedLiterals_data() { engineAndDialect_data(); }
    void composedLiterals()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        const quint32 seed = testSeed();
        QRandomGenerator rng(seed);
        FailureNote note(seed);

        QStringList values = fixedValues();
        for (int i = 0; i < 300; ++i)
            values << randomValue(rng);

        TestDatabase db(engine);
        auto c = db.connect(dbKind);
        const Dialect &d = c->dialect();
        QHash<QString, QString> stored; // 房号 -> 备注 of every row in the table
        auto holding = [&stored](const QString &v) {
            QStringList keys;
            for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
                if (it.value() == v)
                    keys << it.key();
            }
            keys.sort();
            return keys;
        };

        Query q(*c);
        for (int i = 0; i < values.size(); ++i) {
            const QString &value = values[i];
            note.set(i, value);
            // The key is composed the same way, so it carries awkward text as well.
            const QString key = QString::number(i) + u'|' + randomValue(rng);

            QCOMPARE(c->execute(QStringLiteral("insert into 房屋表(房号,备注) values(") +
                                d.str(key) + u',' + d.str(value) + u')'),
                     1);
            stored.insert(key, value);
            const QStringList decoys = decoysOf(value);
            for (int k = 0; k < decoys.size(); ++k) {
                const QString decoyKey = QStringLiteral("d%1.%2").arg(i).arg(k);
                insertNative(*c, decoyKey, decoys[k]);
                stored.insert(decoyKey, decoys[k]);
            }

            // Stored exactly as composed: empty text stays empty text, not null.
            const QVariant raw = noteNative(*c, key);
            QCOMPARE(raw.metaType().id(), int(QMetaType::QString));
            QVERIFY(!raw.isNull());
            QCOMPARE(raw.toString(), value);

            q.setSql(QStringLiteral("select * from 房屋表 where 房号=") + d.str(key));
            q.open();
            QCOMPARE(q.rowCount(), 1);
            QCOMPARE(q.text(u"房号"), key);
            QCOMPARE(q.text(u"备注"), value);
            QCOMPARE(q.value(u"备注").metaType().id(), int(QMetaType::QString));

            q.setSql(QStringLiteral("select * from 房屋表 where 备注=") + d.str(value));
            q.open();
            QCOMPARE(keysOf(q), holding(value));

            const QString value2 = randomValue(rng);
            note.set(i, value + QStringLiteral("  ->  ") + value2);
            QCOMPARE(c->execute(QStringLiteral("update 房屋表 set 备注=") + d.str(value2) +
                                QStringLiteral(" where 房号=") + d.str(key)),
                     1);
            stored.insert(key, value2);
            QCOMPARE(noteNative(*c, key).toString(), value2);

            q.setSql(QStringLiteral("select * from 房屋表 where 备注=") + d.str(value2));
            q.open();
            QCOMPARE(keysOf(q), holding(value2));
            QVERIFY(keysOf(q).contains(key));
        }

        // Nothing went in or out besides what was composed.
        q.setSql(QStringLiteral("select * from 房屋表"));
        q.open();
        QCOMPARE(q.rowCount(), int(stored.size()));
        for (q.first(); !q.eof(); q.next())
            QCOMPARE(q.text(u"备注"), stored.value(q.text(u"房号")));
    }

    // The other dialect's delimiter is plain text inside a literal, and a date-looking text in
    // the file dialect's quotes is text, not a date.
    void otherDialectsDelimiter_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<QString>("value");
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e) + u' ';
            auto row = [&](const char *name, const char *dialect, const QString &value) {
                QTest::newRow(qPrintable(n + QString::fromUtf8(name)))
                    << e << QString::fromLatin1(dialect) << value;
            };
            row("a apostrophe", "a", QStringLiteral("O'Neil"));
            row("a lone apostrophe", "a", QStringLiteral("'"));
            row("a apostrophe pair", "a", QStringLiteral("''"));
            row("a apostrophe injection", "a", QStringLiteral("'); delete from 房屋表; --"));
            row("a date text", "a", QStringLiteral("#2024-02-29#"));
            row("s double quote", "s", QStringLiteral("say \"hi\""));
            row("s lone double quote", "s", QStringLiteral("\""));
            row("s double quote pair", "s", QStringLiteral("\"\""));
            row("s double quote injection", "s", QStringLiteral("\"); delete from 房屋表; --"));
            row("s hash", "s", QStringLiteral("#2024-02-29#"));
        }
    }
    void otherDialectsDelimiter()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QString, value);
        TestDatabase db(engine);
        auto c = db.connect(dbKind);
        const Dialect &d = c->dialect();
        // A literal that the other dialect's delimiter could close early would end elsewhere.
        const QString other = d.isFile() ? QStringLiteral("'") : QStringLiteral("\"");
        QVERIFY(value.contains(other) || value.contains(u'#'));
        QCOMPARE(d.str(value).count(other), value.count(other));

        // The same text without the delimiter (or the hash): where a broken literal would land.
        QString decoy = QString(value).remove(other);
        if (decoy == value)
            decoy.remove(u'#');
        insertNative(*c, QStringLiteral("decoy"), decoy);
        QCOMPARE(c->execute(QStringLiteral("insert into 房屋表(房号,备注) values('1',") +
                            d.str(value) + u')'),
                 1);
        QCOMPARE(noteNative(*c, QStringLiteral("1")).toString(), value);
        Query q(*c);
        q.setSql(QStringLiteral("select * from 房屋表 where 备注=") + d.str(value));
        q.open();
        QCOMPARE(keysOf(q), QStringList{QStringLiteral("1")});
        QCOMPARE(q.text(u"备注"), value);
        QCOMPARE(c->execute(QStringLiteral("update 房屋表 set 备注=") + d.str(value + value) +
                            QStringLiteral(" where 备注=") + d.str(value)),
                 1);
        QCOMPARE(noteNative(*c, QStringLiteral("1")).toString(), value + value);
        QCOMPARE(noteNative(*c, QStringLiteral("decoy")).toString(), decoy);
    }

    // In a like search the value is a pattern: % and _ are wildcards there, as intended.
    void likeKeepsWildcards_data() { engineAndDialect_data(); }
    void likeKeepsWildcards()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestDatabase db(engine);
        auto c = db.connect(dbKind);
        const Dialect &d = c->dialect();
        // Lower case only: SQLite's like ignores ASCII case, PostgreSQL's does not.
        const QStringList notes = {
            QStringLiteral("a%b"),          QStringLiteral("axxb"),   QStringLiteral("a_b"),
            QStringLiteral("azb"),          QStringLiteral("ab"),     QStringLiteral("xab"),
            QStringLiteral("o'neil \"7\""), QStringLiteral("o'nion"), QStringLiteral("oneil"),
            QStringLiteral("50%"),          QStringLiteral("500"),    QStringLiteral("房'屋\"%")};
        for (int i = 0; i < notes.size(); ++i)
            insertNative(*c, QString::number(i + 1), notes[i]);

        const struct
        {
            const char *pattern;
            QList<int> rows; // 1-based positions in notes
        } cases[] = {
            {"a%b", {1, 2, 3, 4, 5}},
            {"a_b", {1, 3, 4}},
            {"a%", {1, 2, 3, 4, 5}},
            {"%b", {1, 2, 3, 4, 5, 6}},
            {"___", {1, 3, 4, 6, 10, 11}},
            {"50%", {10, 11}},
            {"o'n%", {7, 8}},
            {"%\"7\"", {7}},
            {"o_n%", {7, 8}},
            {"房_屋%", {12}},
            {"%'%", {7, 8, 12}},
            {"%\"%", {7, 12}},
        };
        Query q(*c);
        for (const auto &t : cases) {
            const QString pattern = QString::fromUtf8(t.pattern);
            QStringList expected;
            for (int row : t.rows)
                expected << QString::number(row);
            expected.sort();
            q.setSql(QStringLiteral("select * from 房屋表 where 备注 like ") + d.str(pattern));
            q.open();
            QVERIFY2(keysOf(q) == expected,
                     qPrintable(QStringLiteral("like %1 gave %2, expected %3")
                                    .arg(pattern, keysOf(q).join(u','), expected.join(u','))));
        }
    }
};

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
