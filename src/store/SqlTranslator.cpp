/*
 * Rewrites one statement written in the program's SQL dialect into SQL for SQLite or PostgreSQL.
 * tokenize splits the text into tokens while keeping blanks and comments, so the output preserves
 * the layout, and groupsOf numbers the parenthesised groups and refuses a second statement.
 * translate then writes the tokens back out: strings in single quotes, identifiers quoted through
 * the schema, each "top N" moved to a LIMIT where its select ends, and like turned into ILIKE with
 * an empty escape on PostgreSQL. When asked, it also prepends row-id columns to a plain select
 * from one schema table. Every refusal throws DbError carrying the statement.
 */
#include "SqlTranslator.h"

#include "Dates.h"
#include "DbError.h"

#include <QList>
#include <QSet>

namespace {

// Date tokens come only from #...# literals in the file dialect.
enum class Tok
{
    Space,
    Comment,
    Word,
    Ident,
    String,
    Date,
    Punct
};

struct Token
{
    Tok kind;
    QString text; // Word/Punct/Space/Comment: as written; Ident/String/Date: the value
};

// Every character from 0x80 up counts, so an unquoted Chinese name such as 房号 reads as one Word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

// Reads a delimited run starting after the opening delimiter; a doubled closing delimiter
// stands for one. Returns the position after the closing delimiter, or -1 if none.
qsizetype readDelimited(const QString &s, qsizetype i, QChar close, QString &value, bool doubling)
{
    value.clear();
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == close) {
            // With doubling, 'it''s' gives the value it's. The # date delimiter is read without
            // doubling.
            if (doubling && i + 1 < s.size() && s[i + 1] == close) {
                value += close;
                i += 2;
                continue;
            }
            return i + 1;
        }
        value += c;
        ++i;
    }
    return -1;
}

// Branch order matters here. Comments are recognised before punctuation, and '"' opens a string in
// the file dialect but an identifier otherwise. Digits are word characters, so a number becomes a
// Word token, which the top handling below relies on.
QList<Token> tokenize(const QString &s, const Dialect &dialect)
{
    QList<Token> out;
    const bool file = dialect.isFile();
    qsizetype i = 0;
    auto fail = [&s](const QString &what) {
        throw DbError(QStringLiteral("SQL 语句有误: %1。").arg(what), s);
    };
    // Drivers pass statements on as C strings, so the rest after a NUL would silently be lost;
    // a lone surrogate would be stored as another character.
    if (const qsizetype bad = SqlTranslator::invalidCharacter(s); bad >= 0)
        fail(QStringLiteral("语句中含有不能保存的字符 (%1),没有执行")
                 .arg(SqlTranslator::invalidCharacterText(s, bad)));
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < s.size() && s[j].isSpace())
                ++j;
            out.append({Tok::Space, s.mid(i, j - i)});
            i = j;
        } else if (c == u'-' && i + 1 < s.size() && s[i + 1] == u'-') {
            // The comment stops before the newline, so the newline becomes a Space token.
            // translate uses that token to see that the comment has ended.
            qsizetype j = s.indexOf(u'\n', i);
            if (j < 0)
                j = s.size();
            out.append({Tok::Comment, s.mid(i, j - i)});
            i = j;
        } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            const qsizetype j = s.indexOf(QStringLiteral("*/"), i + 2);
            if (j < 0)
                fail(QStringLiteral("注释没有结束"));
            out.append({Tok::Comment, s.mid(i, j + 2 - i)});
            i = j + 2;
        } else if (c == u'\'' || (c == u'"' && file)) {
            QString v;
            const qsizetype j = readDelimited(s, i + 1, c, v, true);
            if (j < 0)
                fail(QStringLiteral("字符串常量没有结束"));
            out.append({Tok::String, v});
            i = j;
        } else if (c == u'"') {
            QString v;
            const qsizetype j = readDelimited(s, i + 1, c, v, true);
            if (j < 0)
                fail(QStringLiteral("标识符的引号没有结束"));
            out.append({Tok::Ident, v});
            i = j;
        } else if (c == u'[') {
            QString v;
            const qsizetype j = readDelimited(s, i + 1, u']', v, true);
            if (j < 0)
                fail(QStringLiteral("方括号没有结束"));
            out.append({Tok::Ident, v});
            i = j;
        } else if (c == u'#' && file) {
            QString v;
            const qsizetype j = readDelimited(s, i + 1, u'#', v, false);
            if (j < 0)
                fail(QStringLiteral("日期常量没有结束"));
            const QString t = v.trimmed();
            if (Dates::parseDate(t))
                out.append({Tok::Date, t});
            else if (Dates::parseDateTime(t))
                out.append({Tok::Date, t.left(10) + u' ' + t.mid(11)});
            else
                fail(QStringLiteral("日期常量 #%1# 不是 yyyy-mm-dd 格式的日期").arg(v));
            i = j;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < s.size() && isWordChar(s[j]))
                ++j;
            out.append({Tok::Word, s.mid(i, j - i)});
            i = j;
        } else {
            // One character per token, so "<=" becomes two Punct tokens; writing them back in
            // order restores the text.
            out.append({Tok::Punct, QString(c)});
            ++i;
        }
    }
    return out;
}

// Only Word tokens match, so a quoted "select" identifier never counts as a keyword.
bool isWord(const Token &t, const char *word)
{
    return t.kind == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool significant(const Token &t)
{
    return t.kind != Tok::Space && t.kind != Tok::Comment;
}

// Output always uses single quotes with inner quotes doubled, so a file-dialect "ab" becomes 'ab'.
QString stringLiteral(const QString &value)
{
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

// Schema names go through engineIdentifier, so [qDate] becomes "qdate" on PostgreSQL. Any other
// name, such as an alias, keeps its exact spelling inside quotes.
QString identifier(const QString &name, Engine engine)
{
    if (Schema::table(name) || Schema::anyColumn(name))
        return Schema::engineIdentifier(name, engine);
    QString v = name;
    v.replace(u'"', QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

// The single table of "select <list> from T [alias] [where/order ...]", or empty.
QString plainSelectTable(const QList<Token> &toks)
{
    QList<const Token *> sig;
    for (const Token &t : toks) {
        if (significant(t))
            sig.append(&t);
    }
    if (sig.isEmpty() || !isWord(*sig[0], "select"))
        return QString();
    // Before from, any parenthesis at all (count(*), a subquery in the list), distinct or into
    // gives no table. After from, only top-level tokens are checked, so a subquery inside where
    // still allows it. "top" is not refused.
    int depth = 0;
    int fromAt = -1;
    for (int k = 1; k < sig.size(); ++k) {
        const Token &t = *sig[k];
        if (t.kind == Tok::Punct && t.text == u"(")
            ++depth;
        else if (t.kind == Tok::Punct && t.text == u")")
            --depth;
        if (fromAt < 0) {
            if (depth > 0 || isWord(t, "distinct") || isWord(t, "into"))
                return QString(); // aggregates, expressions and distinct rows have no stored row
            if (depth == 0 && isWord(t, "from"))
                fromAt = k;
            continue;
        }
        if (depth == 0 && ((t.kind == Tok::Punct && (t.text == u"," || t.text == u";")) ||
                           isWord(t, "join") || isWord(t, "group") || isWord(t, "union") ||
                           isWord(t, "having") || isWord(t, "except") || isWord(t, "intersect")))
            return QString();
    }
    if (fromAt < 0 || fromAt + 1 >= sig.size())
        return QString();
    // The table must be a plain word or a quoted identifier that names a schema table. Its
    // canonical spelling is returned.
    const Token &tab = *sig[fromAt + 1];
    if (tab.kind != Tok::Word && tab.kind != Tok::Ident)
        return QString();
    const TableDef *def = Schema::table(tab.text);
    return def ? def->name : QString();
}

bool isCompoundWord(const Token &t)
{
    return isWord(t, "union") || isWord(t, "except") || isWord(t, "intersect");
}

// Per token, the parenthesised group it belongs to (0 is the statement itself). Also refuses
// a second statement after a ";": one call runs one statement on every engine.
QList<int> groupsOf(const QList<Token> &toks, const QString &statement)
{
    QList<int> group(toks.size(), 0);
    QList<int> stack{0};
    int next = 1;
    bool ended = false;
    for (int k = 0; k < toks.size(); ++k) {
        const Token &t = toks[k];
        if (!significant(t))
            continue;
        if (ended && !(t.kind == Tok::Punct && t.text == u";"))
            throw DbError(
                QStringLiteral("SQL 语句有误: 一次只能执行一条语句,分号后面还有别的语句。"),
                statement);
        // The ")" is popped before it is assigned, just as "(" is assigned before the push. Both
        // parentheses therefore carry the enclosing group's number, and only the tokens between
        // them carry the new one. An extra top-level ")" is ignored.
        if (t.kind == Tok::Punct && t.text == u")" && stack.size() > 1)
            stack.removeLast();
        group[k] = stack.last();
        if (t.kind == Tok::Punct && t.text == u"(")
            stack.append(next++);
        else if (t.kind == Tok::Punct && t.text == u";" && stack.size() == 1)
            ended = true;
    }
    return group;
}

} // namespace

namespace SqlTranslator {

// Returns the index of the first NUL or unpaired surrogate (a high surrogate not followed by a low
// one, or a lone low one), or -1. Valid pairs are skipped as a unit.
qsizetype invalidCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isNull())
            return i;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return i;
    }
    return -1;
}

QString invalidCharacterText(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    const QString what = c.isNull() ? QStringLiteral("空字符 (NUL)")
                                    : QStringLiteral("不成对的代理项 U+%1")
                                          .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                                          .toUpper();
    // The position is given one-based for the message. A lone 0xD800 is shown as U+D800.
    return QStringLiteral("第 %1 个字符是%2").arg(at + 1).arg(what);
}

// The text ends in ", " because it is inserted before the select list. On PostgreSQL it yields two
// columns, ctid and xmin, both cast to text.
QString rowIdSelect(Engine engine)
{
    return engine == Engine::PostgreSQL
               ? QStringLiteral("ctid::text AS \"__rid\", xmin::text AS \"__ver\", ")
               : QStringLiteral("rowid AS \"__rid\", ");
}

// Must match the number of columns that rowIdSelect adds.
int rowIdCount(Engine engine)
{
    return engine == Engine::PostgreSQL ? 2 : 1;
}

TranslatedStatement translate(const QString &statement, const Dialect &dialect, Engine engine,
                              bool withRowId)
{
    const QList<Token> toks = tokenize(statement, dialect);
    TranslatedStatement result;

    int firstSig = -1;
    for (int k = 0; k < toks.size() && firstSig < 0; ++k) {
        if (significant(toks[k]))
            firstSig = k;
    }
    // Decided by the first significant token only, so a statement that starts with a comment still
    // counts.
    result.isSelect = firstSig >= 0 && isWord(toks[firstSig], "select");
    if (withRowId && result.isSelect)
        result.baseTable = plainSelectTable(toks);

    // Groups joined by union, except or intersect: a "top" in one of their selects limits that
    // select alone, so the select is wrapped and limited inside the parentheses.
    const QList<int> group = groupsOf(toks, statement);
    // Holds the numbers of groups that contain union, except or intersect at their own level.
    QSet<int> compound;
    for (int k = 0; k < toks.size(); ++k) {
        if (isCompoundWord(toks[k]))
            compound.insert(group[k]);
    }

    // "top N" right after a select (or select distinct) becomes "limit N" where that select ends.
    struct Pending
    {
        QString limit;
        bool wrapped = false;
    };
    // Indexed by the output loop's own paren depth. An inner select in "(...)" stores its limit at
    // depth 1, so it never overwrites the outer one.
    QList<Pending> pendingLimit; // by paren depth
    QString out;
    int depth = 0;
    int wraps = 0;
    bool inLineComment = false; // the output so far ends inside a "--" comment
    // Without the newline, a pending limit written after a trailing "--" comment would become part
    // of the comment. Trailing blanks are trimmed so the result reads "... t LIMIT 2". A wrapped
    // select is closed and given a numbered alias, so each derived table gets its own name.
    auto flush = [&](int d) {
        if (d < pendingLimit.size() && !pendingLimit[d].limit.isEmpty()) {
            if (inLineComment)
                out += u'\n';
            while (out.endsWith(u' ') || out.endsWith(u'\t'))
                out.chop(1);
            out += QStringLiteral(" LIMIT ") + pendingLimit[d].limit;
            if (pendingLimit[d].wrapped)
                out += QStringLiteral(") AS \"__top%1\"").arg(++wraps);
            pendingLimit[d] = Pending();
            inLineComment = false;
        }
    };
    auto nextSig = [&](int from) {
        for (int k = from; k < toks.size(); ++k) {
            if (significant(toks[k]))
                return k;
        }
        return -1;
    };

    for (int k = 0; k < toks.size(); ++k) {
        const Token &t = toks[k];
        // Every token except a blank sets the flag: true only for a "--" comment. A blank run
        // containing a newline clears it.
        if (t.kind != Tok::Space)
            inLineComment = t.kind == Tok::Comment && t.text.startsWith(u"--");
        else if (t.text.contains(u'\n'))
            inLineComment = false;
        // For example, "select top 2 a from t union select b from u" becomes SELECT * FROM (select
        // a from t LIMIT 2) AS "__top1" union select b from u. The flush here closes the first
        // part before union is written.
        if (isCompoundWord(t)) {
            flush(depth);
            if (!out.endsWith(u' '))
                out += u' ';
        }
        switch (t.kind) {
        case Tok::String:
            out += stringLiteral(t.text);
            break;
        case Tok::Date:
            out += stringLiteral(t.text);
            break;
        case Tok::Ident:
            out += identifier(t.text, engine);
            break;
        case Tok::Punct:
            // A ")" flushes the limit of the select at the current depth before the paren is
            // written, so "(select top 1 x from t)" becomes "(select x from t LIMIT 1)".
            if (t.text == u"(") {
                ++depth;
            } else if (t.text == u")") {
                flush(depth);
                if (depth > 0)
                    --depth;
            } else if (t.text == u";") {
                // Flushing here places LIMIT before the semicolon.
                flush(depth);
            }
            out += t.text;
            break;
        case Tok::Word:
            if (isWord(t, "select")) {
                int n = nextSig(k + 1);
                // top may follow distinct, so topAt looks one token further in that case.
                int topAt = n >= 0 && isWord(toks[n], "distinct") ? nextSig(n + 1) : n;
                const bool wrap =
                    topAt >= 0 && isWord(toks[topAt], "top") && compound.contains(group[k]);
                if (wrap) {
                    // The order by of a compound sorts all its rows: inside one part it would not.
                    for (int j = k + 1; j < toks.size(); ++j) {
                        if (group[j] == group[k] && isWord(toks[j], "order"))
                            throw DbError(
                                QStringLiteral("SQL 语句有误: 用 union 等连接的 select 带 top 时"
                                               "不能再用 order by 排序,请分成几条语句。"),
                                statement);
                    }
                    out += QStringLiteral("SELECT * FROM (");
                }
                out += t.text;
                // distinct is written with its own spelling after one space. Blanks or comments
                // between select, distinct and top are dropped.
                if (n >= 0 && isWord(toks[n], "distinct")) {
                    out += QStringLiteral(" ") + toks[n].text;
                    k = n;
                    n = nextSig(k + 1);
                }
                if (n >= 0 && isWord(toks[n], "top")) {
                    const int m = nextSig(n + 1);
                    bool ok = false;
                    // The count must be a single Word that parses as an integer. "top -5" fails
                    // because "-" is Punct, and "top (5)" fails because "(" is Punct.
                    if (m >= 0 && toks[m].kind == Tok::Word)
                        toks[m].text.toLongLong(&ok);
                    if (!ok)
                        throw DbError(QStringLiteral("SQL 语句有误: top 后面应是行数。"),
                                      statement);
                    while (pendingLimit.size() <= depth)
                        pendingLimit.append(Pending());
                    pendingLimit[depth] = {toks[m].text, wrap};
                    k = m;
                }
                out += u' ';
                // Row ids go only into the statement's own leading select at depth 0, and only
                // when a base table was found. For example, on SQLite "select top 5 * from 出租表"
                // becomes select rowid AS "__rid", * from 出租表 LIMIT 5.
                if (withRowId && !result.baseTable.isEmpty() && depth == 0 && firstSig >= 0 &&
                    &toks[firstSig] == &t)
                    out += rowIdSelect(engine);
                // Skip the blank that followed: one was written above.
                const int after = k + 1;
                if (after < toks.size() && toks[after].kind == Tok::Space)
                    k = after;
            } else if (engine == Engine::PostgreSQL && isWord(t, "like")) {
                // Both original engines match like patterns without regard to case and with no
                // escape character; PostgreSQL's like does neither unless told.
                out += QStringLiteral("ILIKE");
                // The escape clause is added only when a string literal follows directly, with any
                // blanks or comments in between copied raw, and no escape of its own follows it.
                // For a column or parameter pattern, only ILIKE is written.
                const int pat = nextSig(k + 1);
                const int after = pat >= 0 ? nextSig(pat + 1) : -1;
                if (pat >= 0 && toks[pat].kind == Tok::String &&
                    (after < 0 || !isWord(toks[after], "escape"))) {
                    for (int j = k + 1; j < pat; ++j)
                        out += toks[j].text;
                    out += stringLiteral(toks[pat].text) + QStringLiteral(" ESCAPE ''");
                    k = pat;
                }
            } else {
                out += t.text;
            }
            break;
        default:
            out += t.text;
            break;
        }
    }
    // Closes the top-level limit, then any limit left inside parentheses that were never closed.
    flush(depth);
    while (depth > 0)
        flush(--depth);
    // baseTable is found only when withRowId was asked for, so rowIdColumns stays at its default
    // otherwise.
    if (!result.baseTable.isEmpty())
        result.rowIdColumns = rowIdCount(engine);
    result.sql = out;
    return result;
}

} // namespace SqlTranslator
