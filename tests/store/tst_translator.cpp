/*
 * Drives SqlTranslator::translate from data tables and compares the result with the expected
 * output. translate checks the .sql text for each dialect code and engine. refused requires every
 * broken statement to throw a DbError that carries the error phrase and the unchanged input, on
 * both engines. baseTable calls translate with a fourth argument of true and checks which selects
 * are reported as having a single base table and a row-id column.
 */
#include "DbError.h"
#include "Dialect.h"
#include "SqlTranslator.h"

#include <QTest>

// Statements composed in a window dialect, as the engines receive them.
static QString bt(const char *text)
{
    // Turns every backtick into a double quote, so a doubled backtick becomes a doubled double
    // quote.
    return QString::fromUtf8(text).replace(u'`', u'"');
}

class TestTranslator : public QObject
{
    Q_OBJECT
private slots:
    void translate_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        // The engine is stored as an int column and cast back to Engine in translate.
        const int lite = int(Engine::SQLite), pg = int(Engine::PostgreSQL);
        // A backtick stands for a double quote, which keeps the table readable.
        auto row = [](const char *name, const char *d, int e, const char *in, const char *out) {
            QTest::newRow(name) << QString::fromUtf8(d) << e << bt(in) << bt(out);
        };
        // File dialect: "text" and #date#.
        row("a text", "a", lite, "select * from 房屋表 where 房号=`101`",
            "select * from 房屋表 where 房号='101'");
        // A double-quoted literal containing an apostrophe comes out apostrophe-quoted, with that
        // apostrophe doubled.
        row("a apostrophe inside", "a", pg, "select * from admin where 用户名=`O'Neil`",
            "select * from admin where 用户名='O''Neil'");
        // A doubled double quote inside a file-dialect literal stands for one double quote, which
        // needs no escape inside apostrophes.
        row("a doubled quote", "a", lite, "select * from admin where 用户名=`a``b`",
            "select * from admin where 用户名='a`b'");
        // #date# becomes an apostrophe-quoted ISO date on both engines.
        row("a date", "a", lite, "select * from 出租表 where zDate<=#2008-03-08#",
            "select * from 出租表 where zDate<='2008-03-08'");
        row("a date pg", "a", pg, "select * from 出租表 where zDate<=#2008-03-08#",
            "select * from 出租表 where zDate<='2008-03-08'");
        // Hashes inside a text literal are not read as date delimiters.
        row("a hash in text", "a", lite, "select * from 房屋表 where 备注=`#1#`",
            "select * from 房屋表 where 备注='#1#'");
        // top n is removed after select (and after distinct in the row below) and LIMIT n is
        // appended at the end, after any order by.
        row("a top", "a", lite, "select top 1 * from 收费表", "select * from 收费表 LIMIT 1");
        row("a top order", "a", pg, "select top 5 * from 收费表 order by 交费日期 desc",
            "select * from 收费表 order by 交费日期 desc LIMIT 5");
        row("a top distinct", "a", lite, "select distinct top 2 房号 from 收费表",
            "select distinct 房号 from 收费表 LIMIT 2");
        // A top inside parentheses gets its LIMIT just before the closing parenthesis, not at the
        // statement's end.
        row("a top in subquery", "a", lite,
            "select * from 房屋表 where 房号 in (select top 1 房号 from 出租表) order by 房号",
            "select * from 房屋表 where 房号 in (select 房号 from 出租表 LIMIT 1) order by 房号");
        // Square-bracketed names become double-quoted identifiers.
        row("a brackets", "a", lite, "select [房号] from [房屋表]", "select `房号` from `房屋表`");
        // On PostgreSQL the bracketed name is also lowercased, so qDate becomes qdate.
        row("a brackets fold on pg", "a", pg, "select [qDate] from 出租表",
            "select `qdate` from 出租表");
        row("a like", "a", lite, "select * from 退款表 where 房号 like `%1_1%`",
            "select * from 退款表 where 房号 like '%1_1%'");
        // On PostgreSQL like becomes ILIKE with ESCAPE '', so the backslash in the pattern is an
        // ordinary character. On SQLite the like is left unchanged.
        row("a like pg", "a", pg, "select * from 退款表 where 房号 like `%a\\_%` order by id",
            "select * from 退款表 where 房号 ILIKE '%a\\_%' ESCAPE '' order by id");
        // not like is rewritten the same way in the server dialect.
        row("s not like pg", "s", pg, "select * from 退款表 where 房号 not like '%1%'",
            "select * from 退款表 where 房号 not ILIKE '%1%' ESCAPE ''");
        // A single statement may end in one semicolon and trailing blanks, which are kept.
        row("one statement with its semicolon", "s", lite, "delete from 朝向;  ",
            "delete from 朝向;  ");
        // A semicolon inside a literal does not separate statements.
        row("semicolon inside a literal", "s", pg, "delete from 朝向 where 名称='a;b'",
            "delete from 朝向 where 名称='a;b'");
        // CRLF breaks inside the statement pass through unchanged.
        row("a lines", "a", lite, "insert into 日志(事件) \r\nvalues(\"x\")",
            "insert into 日志(事件) \r\nvalues('x')");
        // Server dialect: apostrophes, "identifiers".
        row("s text", "s", pg, "select * from 出租表 where 房号='101'",
            "select * from 出租表 where 房号='101'");
        // In "s" a double-quoted name stays an identifier and is not converted.
        row("s double quote is identifier", "s", lite, "select `房号` from 出租表",
            "select `房号` from 出租表");
        row("s hash is plain", "s", lite, "select * from 房屋表 where 备注='#'",
            "select * from 房屋表 where 备注='#'");
        // "--" inside an apostrophe literal does not start a comment.
        row("s doubled apostrophe", "s", pg, "select * from admin where 密码='a''--b'",
            "select * from admin where 密码='a''--b'");
        row("s date", "s", lite, "select * from 出租表 where zDate<='2008-03-08'",
            "select * from 出租表 where zDate<='2008-03-08'");
        row("s top", "s", pg, "select top 1 * from 收费表", "select * from 收费表 LIMIT 1");
        // An apostrophe inside a line comment does not open a literal.
        row("s comment keeps quote", "s", lite, "select 1 -- it's\r\n", "select 1 -- it's\r\n");
        // The limit of a top must not end up inside a closing line comment.
        row("top before a comment", "s", lite, "select top 3 * from 出租表 -- x",
            "select * from 出租表 -- x\n LIMIT 3");
        // When a line comment ends the statement, the LIMIT goes on a new line after it. When more
        // lines follow the comment, the LIMIT goes at the very end as usual.
        row("top before a comment line", "a", pg,
            "select top 3 * from 出租表 -- x\r\norder by 房号",
            "select * from 出租表 -- x\r\norder by 房号 LIMIT 3");
        // Each part of a union keeps its own top.
        row("top in both parts of a union", "s", lite,
            "select top 2 房号 from 出租表 union all select top 1 房号 from 房屋表",
            "SELECT * FROM (select 房号 from 出租表 LIMIT 2) AS `__top1` union all SELECT * FROM "
            "(select 房号 "
            "from 房屋表 LIMIT 1) AS `__top2`");
        // In a union, each part with a top is wrapped as SELECT * FROM (...) AS "__topN". N counts
        // only the wrapped parts, so a lone topped second part gets __top1.
        row("top in the second part only", "s", pg,
            "select 房号 from 出租表 union select distinct top 1 房号 from 房屋表",
            "select 房号 from 出租表 union SELECT * FROM (select distinct 房号 from 房屋表 LIMIT "
            "1) AS `__top1`");
        // Any code but "s" reads the file way.
        row("zero reads double quotes", "0", lite, "select * from 房屋表 where 房号=`101`",
            "select * from 房屋表 where 房号='101'");
        // An empty code reads as the file dialect: #date# is converted and top becomes LIMIT.
        row("empty reads dates", "", pg, "select top 1 * from 出租表 where zDate<#2008-03-08#",
            "select * from 出租表 where zDate<'2008-03-08' LIMIT 1");
        // Non-ASCII text and characters outside the BMP stay as they are.
        row("a emoji", "a", pg, "update 房屋表 set 备注=\"😀'\" where 房号=\"𠀋\"",
            "update 房屋表 set 备注='😀''' where 房号='𠀋'");
    }
    // Only the sql member of the result is compared here.
    void translate()
    {
        QFETCH(QString, dialect);
        QFETCH(int, engine);
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QCOMPARE(SqlTranslator::translate(statement, Dialect(dialect), Engine(engine)).sql,
                 expected);
    }

    // Each row is broken in one way: an unclosed literal, identifier, bracket, comment or date; an
    // impossible date; a top without a count; a NUL character; two statements; or a union with a
    // top followed by order by.
    void refused_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("statement");
        QTest::newRow("a open string") << "a" << bt("select * from t where a=`abc");
        QTest::newRow("a open apostrophe") << "a"
                                           << "select * from t where a='abc";
        // The final doubled quote reads as an escaped quote, so the literal never closes.
        QTest::newRow("a doubled at end") << "a" << bt("select * from t where a=`abc``");
        QTest::newRow("a open date") << "a"
                                     << "select * from t where d<#2008-03-05";
        // The date is closed but 2008-02-30 is not a calendar date.
        QTest::newRow("a date not a date") << "a"
                                           << "select * from t where d<#2008-02-30#";
        QTest::newRow("s open string") << "s"
                                       << "select * from t where a='abc";
        QTest::newRow("s open identifier") << "s" << bt("select `abc from t");
        QTest::newRow("s open bracket") << "s"
                                        << "select [abc from t";
        QTest::newRow("s open comment") << "s"
                                        << "select 1 /* x";
        QTest::newRow("s top without count") << "s"
                                             << "select top * from t";
        QTest::newRow("NUL inside")
            << "s"
            << QStringLiteral("delete from t where a='x'") + QChar(0) + QStringLiteral(" and b=1");
        QTest::newRow("NUL in a literal")
            << "a"
            << QStringLiteral("select * from t where a=\"x") + QChar(0) + QStringLiteral("\"");
        QTest::newRow("two statements") << "s"
                                        << "update t set a=1; delete from t";
        // A comment between the statements does not hide the second one.
        QTest::newRow("two statements, comment between") << "a"
                                                         << "select 1; -- x\n select 2";
        QTest::newRow("union with top and order by")
            << "s"
            << "select top 1 a from t union select top 1 b from u order by 1";
    }
    // Both engines must refuse each row. Reaching QFAIL means translate returned instead of
    // throwing. The error's statement() must equal the input exactly.
    void refused()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, statement);
        for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
            try {
                SqlTranslator::translate(statement, Dialect(dialect), e);
                QFAIL("a broken statement was translated");
            } catch (const DbError &err) {
                QVERIFY(err.message().contains(u"SQL 语句有误"));
                QCOMPARE(err.statement(), statement);
            }
        }
    }

    // Which selects can be written back: one stored table, no aggregates or distinct rows.
    void baseTable_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("table");
        QTest::newRow("star") << "select * from 房屋表 where 房号='1'"
                              << "房屋表";
        QTest::newRow("top") << "select top 1 * from 收费表"
                             << "收费表";
        QTest::newRow("columns") << "select 房号, 状态 from 房屋表 order by 房号"
                                 << "房屋表";
        QTest::newRow("case") << "SELECT * FROM ADMIN"
                              << "admin";
        QTest::newRow("alias") << "select a.* from 出租表 a where a.房号='1'"
                               << "出租表";
        QTest::newRow("count") << "select count(*) from 房屋表"
                               << "";
        QTest::newRow("distinct") << "select distinct 房号 from 房屋表"
                                  << "";
        QTest::newRow("two tables") << "select * from 出租表, 房屋类型"
                                    << "";
        QTest::newRow("join") << "select * from 出租表 a join 房屋表 b on a.房号=b.房号"
                              << "";
        QTest::newRow("group") << "select 房号 from 收费表 group by 房号"
                               << "";
        QTest::newRow("unknown table") << "select * from sqlite_master"
                                       << "";
        QTest::newRow("not a select") << "delete from 房屋表"
                                      << "";
    }
    // With the fourth argument true, a select that names one base table gets exactly one row-id
    // column, and its SQL mentions __rid. The statements in the count, distinct, two-table, join,
    // group, unknown-table and non-select rows get neither. The "case" row shows that ADMIN is
    // reported as admin.
    void baseTable()
    {
        QFETCH(QString, statement);
        QFETCH(QString, table);
        const auto t = SqlTranslator::translate(statement, Dialect("s"), Engine::SQLite, true);
        QCOMPARE(t.baseTable, table);
        QCOMPARE(t.rowIdColumns, table.isEmpty() ? 0 : 1);
        QCOMPARE(t.sql.contains(u"__rid"), !table.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestTranslator)
#include "tst_translator.moc"
