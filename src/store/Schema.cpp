/*
 * Holds the fixed schema: the tables with their columns' logical types and indexes, built once on
 * first use, and the rows a new database is seeded with. From these it writes the CREATE TABLE and
 * CREATE INDEX statements for SQLite or PostgreSQL, mapping each logical type to a physical one.
 * On SQLite it adds CHECK constraints so that both engines accept the same values. Every name
 * lookup is case-insensitive. engineIdentifier quotes names and, on PostgreSQL, folds them the way
 * the DDL created them, while canonicalColumn and typedColumn map reported or typed names back to
 * the schema's own spelling.
 */
#include "Schema.h"

#include "InputError.h"

namespace {

using T = LogicalType;

// One list shared by 出租表 and del出租表, so the two tables keep identical columns in identical order.
QList<ColumnDef> tenancyColumns()
{
    return {
        {"房号", T::Text},         {"房屋类型", T::Text},     {"房租", T::Currency},
        {"电数", T::Integer},      {"水数", T::Integer},      {"押金", T::Currency},
        {"供暖费", T::Currency},   {"卫生费", T::Currency},   {"停车费", T::Currency},
        {"付费类型", T::Text},     {"承租人", T::Text},       {"负责人", T::Text},
        {"性别", T::Text},         {"电话", T::LongText},     {"工作单位", T::LongText},
        {"证件", T::Text},         {"证件号码", T::Text},     {"住址", T::LongText},
        {"合同开始日期", T::Date}, {"合同结束日期", T::Date}, {"qDate", T::Date},
        {"zDate", T::Date},        {"最新交费日期", T::Date}, {"备注", T::LongText},
        {"面积", T::Number},
    };
}

// Each entry is {name, columns, single-column indexes, optional composite indexes}. indexes()
// later expands the third and fourth parts into IndexDefs in this same order.
QList<TableDef> buildTables()
{
    QList<TableDef> t;
    // Column order is the order of every export of a table's rows.
    t.append({"房屋表",
              {{"房号", T::Text},
               {"房屋类型", T::Text},
               {"电数", T::Integer},
               {"水数", T::Integer},
               {"楼层", T::Number},
               {"朝向", T::Text},
               {"配套设施", T::LongText},
               {"面积", T::Number},
               {"备注", T::LongText},
               {"状态", T::Text},
               {"房租", T::Currency}},
              {"房号"}});
    t.append({"房屋类型",
              {{"房屋类型", T::Text},
               {"电费", T::Currency},
               {"水费", T::Currency},
               {"房租", T::Currency}},
              {}});
    t.append({"朝向", {{"名称", T::Text}}, {}});
    // Four separate one-column indexes, each created as its own CREATE INDEX.
    t.append({"出租表", tenancyColumns(), {"房号", "zDate", "合同结束日期", "证件号码"}});
    // Check-out copies rows with "insert into del出租表 select * from 出租表": same columns, same
    // order.
    t.append({"del出租表", tenancyColumns(), {}});
    // The only table besides 退款表 with a Key column. Its id gets an engine-generated value, so seed
    // and insert code can leave it out.
    t.append({"收费表",
              {{"id", T::Key},           {"房号", T::Text},        {"承租人", T::Text},
               {"负责人", T::Text},      {"房屋类型", T::Text},    {"项目", T::Text},
               {"qDate", T::Date},       {"zDate", T::Date},       {"交费日期", T::Date},
               {"上次电数", T::Integer}, {"本次电数", T::Integer}, {"上次水数", T::Integer},
               {"本次水数", T::Integer}, {"电费", T::Currency},    {"水费", T::Currency},
               {"房租", T::Currency},    {"其他费", T::Currency},  {"供暖费", T::Currency},
               {"卫生费", T::Currency},  {"停车费", T::Currency},  {"合计", T::Currency},
               {"登记人", T::Text},      {"状态", T::Text},        {"备注", T::LongText},
               {"证件号", T::Text}},
              {"房号", "交费日期"},
              // The overview's income per day and fee item, and its unpaid sum.
              {{"状态", "交费日期", "项目", "合计"}}});
    t.append({"收费项目", {{"项目", T::Text}}, {}});
    t.append({"付费类型", {{"付费类型", T::Text}, {"天数", T::Integer}, {"月数", T::Integer}}, {}});
    t.append({"退款表",
              {{"id", T::Key},
               {"项目", T::Text},
               {"房号", T::Text},
               {"姓名", T::Text},
               {"证件号码", T::Text},
               {"金额", T::Currency},
               {"日期", T::Date},
               {"登记人", T::Text},
               {"备注", T::LongText}},
              {"日期"}});
    t.append({"日志",
              {{"事件", T::Text}, {"日期", T::DateTime}, {"管理员", T::Text}, {"备注", T::Text}},
              {}});
    t.append({"系统表", {{"提前天数", T::Integer}}, {}});
    t.append({"admin",
              {{"用户名", T::Text},
               {"密码", T::Text},
               {"管理员设置", T::Boolean},
               {"修改", T::Boolean},
               {"导入excel", T::Boolean},
               {"删除出租记录", T::Boolean},
               {"数据初始化", T::Boolean}},
              {}});
    return t;
}

// Each SeedRow names only the columns it sets. The loops below give one row per element: 7 收费项目
// rows, 4 付费类型 rows, 4 房屋类型 rows and 9 朝向 rows.
QList<SeedRow> buildSeed()
{
    QList<SeedRow> s;
    s.append({"系统表", {{"提前天数", 3}}});
    s.append({"admin",
              {{"用户名", "qq"},
               {"密码", "6813"},
               {"管理员设置", true},
               {"修改", true},
               {"导入excel", true},
               {"删除出租记录", true},
               {"数据初始化", true}}});
    // The literals are UTF-8 bytes, so fromUtf8 is what turns them into the intended QString.
    for (const char *item : {"房租", "水电费", "供暖费", "卫生费", "停车费", "网费", "其他"})
        s.append({"收费项目", {{"项目", QString::fromUtf8(item)}}});
    const struct
    {
        const char *name;
        int days;
        int months;
    } payTypes[] = {{"普通", 30, 1}, {"季付", 90, 3}, {"半年付", 180, 6}, {"年付", 365, 12}};
    for (const auto &p : payTypes)
        s.append({"付费类型",
                  {{"付费类型", QString::fromUtf8(p.name)}, {"天数", p.days}, {"月数", p.months}}});
    // The rates and rents are kept as decimal text rather than doubles, so a value such as 0.52
    // reaches the database as written, not as the nearest binary double.
    const struct
    {
        const char *name;
        const char *power;
        const char *water;
        const char *rent;
    } kinds[] = {{"单间", "0.52", "3.5", "500"},
                 {"一室一厅", "0.52", "3.5", "900"},
                 {"两室一厅", "0.52", "3.5", "1300"},
                 {"三室一厅", "0.52", "3.5", "1800"}};
    for (const auto &k : kinds)
        s.append({"房屋类型",
                  {{"房屋类型", QString::fromUtf8(k.name)},
                   {"电费", QString::fromUtf8(k.power)},
                   {"水费", QString::fromUtf8(k.water)},
                   {"房租", QString::fromUtf8(k.rent)}}});
    for (const char *o : {"东", "南", "西", "北", "东南", "东北", "西南", "西北", "南北"})
        s.append({"朝向", {{"名称", QString::fromUtf8(o)}}});
    return s;
}

// Used by every lookup below, so "QDATE", "qdate" and "qDate" all find the same column.
bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// maxAmountUnits is 9007199254740991 ten-thousandths. Divided by 10000 this gives
// 900719925474.0991, kept as text so it goes into the SQL verbatim, with no float formatting.
QString amountLimit()
{
    return QStringLiteral("900719925474.0991"); // Schema::maxAmountUnits / 10000
}

// col is already a quoted identifier. For Integer, "电数" gives CHECK ("电数" IS NULL OR (typeof("电数")
// = 'integer' AND "电数" BETWEEN -2147483648 AND 2147483647)).
QString sqliteCheck(const QString &col, LogicalType type)
{
    // A typed engine refuses a value its column cannot hold; these checks do the same on SQLite.
    // The '+0 days' modifier makes SQLite normalise the date, so 2024-02-30 no longer equals
    // itself.
    switch (type) {
    case T::Integer:
        return QStringLiteral(
                   "CHECK (%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN %2 AND %3))")
            .arg(col)
            .arg(Schema::minInteger)
            .arg(Schema::maxInteger);
    case T::Currency:
    // Integer and real storage are both allowed, so 500 and 0.52 pass, while text such as '500' is
    // refused.
    case T::Number:
        // Beyond 2^53 ten-thousandths a double no longer holds every fourth decimal.
        return QStringLiteral(
                   "CHECK (%1 IS NULL OR (typeof(%1) IN ('integer', 'real') AND abs(%1) <= %2))")
            .arg(col, amountLimit());
    // IS rather than = matters: when date() returns NULL for unparseable text, "=" would yield
    // NULL and SQLite lets a NULL check pass, whereas IS yields false. Only canonical yyyy-mm-dd
    // text that survives the round trip is kept; 2024-02-30 comes back as 2024-03-01 and is
    // refused.
    case T::Date:
        return QStringLiteral(
                   "CHECK (%1 IS NULL OR (typeof(%1) = 'text' AND date(%1, '+0 days') IS %1))")
            .arg(col);
    case T::DateTime:
        return QStringLiteral(
                   "CHECK (%1 IS NULL OR (typeof(%1) = 'text' AND datetime(%1, '+0 days') IS %1))")
            .arg(col);
    // Only the integers 0 and 1 pass; true stored as text would be refused.
    case T::Boolean:
        return QStringLiteral("CHECK (%1 IS NULL OR (typeof(%1) = 'integer' AND %1 IN (0, 1)))")
            .arg(col);
    // Text, LongText and Key get no check.
    default:
        return QString();
    }
}

// The server holds larger amounts than SQLite can; it is held to the same range.
QString serverCheck(const QString &col, LogicalType type)
{
    // On PostgreSQL the column types already refuse non-numbers, bad dates and out-of-range
    // integers, so only the amount bound is added.
    if (type == T::Currency || type == T::Number)
        return QStringLiteral("CHECK (abs(%1) <= %2)").arg(col, amountLimit());
    return QString();
}

} // namespace

// A linear scan in column order. The first case-insensitive match wins.
int TableDef::indexOf(QStringView name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (sameName(columns[i].name, name))
            return i;
    }
    return -1;
}

// The pointer points into the static list from tables(), which is never changed, so it stays valid
// for the life of the program.
const ColumnDef *TableDef::column(QStringView name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &columns[i];
}

namespace Schema {

// Built on first call, a thread-safe static local. Every TableDef and ColumnDef pointer handed out
// points into this list.
const QList<TableDef> &tables()
{
    static const QList<TableDef> all = buildTables();
    return all;
}

// A linear scan in table-creation order. Returns the first table whose name matches without regard
// to case.
const TableDef *table(QStringView name)
{
    for (const TableDef &t : tables()) {
        if (sameName(t.name, name))
            return &t;
    }
    return nullptr;
}

// Returns the first table's definition when every table holding the name agrees. Text and LongText
// count as agreeing. For example, "备注" is LongText in 房屋表 and Text in 日志, which agree, so 房屋表's
// LongText column is returned. "日期" is Date in 退款表 but DateTime in 日志, so the result is nullptr.
const ColumnDef *anyColumn(QStringView name)
{
    const ColumnDef *found = nullptr;
    for (const TableDef &t : tables()) {
        const ColumnDef *c = t.column(name);
        if (!c)
            continue;
        if (found && found->type != c->type) {
            const bool bothText = (found->type == T::Text || found->type == T::LongText) &&
                                  (c->type == T::Text || c->type == T::LongText);
            if (!bothText)
                return nullptr;
        }
        // Later agreeing tables are only checked, never returned, so the first table in order
        // supplies the definition.
        if (!found)
            found = c;
    }
    return found;
}

// Tries three steps in order: the given table, then the one unambiguous definition across tables,
// then the first table holding the name even if types disagree. If all fail, the reported text is
// returned unchanged. On PostgreSQL, "qdate" comes back as "qDate", and "日期" reaches the third
// step and resolves to 退款表's column.
QString canonicalColumn(QStringView reported, const TableDef *table)
{
    const ColumnDef *c = table ? table->column(reported) : nullptr;
    if (!c)
        c = anyColumn(reported);
    if (!c) {
        for (const TableDef &t : tables()) {
            if ((c = t.column(reported)))
                break;
        }
    }
    return c ? c->name : reported.toString();
}

// Only ASCII letters are lowered, so Chinese names pass unchanged. On PostgreSQL "qDate" becomes
// "qdate", while on SQLite it stays "qDate", quotes included.
QString engineIdentifier(QStringView name, Engine engine)
{
    QString n = name.toString();
    if (engine == Engine::PostgreSQL) {
        // The DDL names are folded as an unquoted identifier would be, so that statements
        // written with qDate (unquoted) and generated ones ("qdate") meet the same column.
        for (QChar &ch : n) {
            if (ch.unicode() < 128)
                ch = ch.toLower();
        }
    }
    // Embedded double quotes are doubled, so a name cannot close the quoted identifier early.
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

// NUMERIC(19,4) keeps exactly four decimals, matching the ten-thousandths bound. TIMESTAMP(0)
// keeps whole seconds. SQLite stores dates as TEXT, which sqliteCheck holds to the canonical form.
QString physicalType(LogicalType type, Engine engine)
{
    const bool pg = engine == Engine::PostgreSQL;
    switch (type) {
    case T::Text:
    case T::LongText:
        return QStringLiteral("TEXT");
    case T::Integer:
        return QStringLiteral("INTEGER");
    case T::Currency:
    case T::Number:
        return pg ? QStringLiteral("NUMERIC(19,4)") : QStringLiteral("NUMERIC");
    case T::Date:
        return pg ? QStringLiteral("DATE") : QStringLiteral("TEXT");
    case T::DateTime:
        return pg ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("TEXT");
    case T::Boolean:
        return pg ? QStringLiteral("BOOLEAN") : QStringLiteral("INTEGER");
    case T::Key:
        return pg ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return QString();
}

// Emits every CREATE TABLE in tables() order, then every index. Each column definition is
// "identifier type [check]", for example "\"房号\" TEXT" or "\"房租\" NUMERIC(19,4) CHECK (abs(\"房租\")
// <= 900719925474.0991)".
QStringList createStatements(Engine engine)
{
    QStringList out;
    for (const TableDef &t : tables()) {
        QStringList cols;
        for (const ColumnDef &c : t.columns) {
            const QString id = engineIdentifier(c.name, engine);
            QString def = id + u' ' + physicalType(c.type, engine);
            const QString check =
                engine == Engine::SQLite ? sqliteCheck(id, c.type) : serverCheck(id, c.type);
            if (!check.isEmpty())
                def += u' ' + check;
            cols << def;
        }
        out << QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
                   .arg(engineIdentifier(t.name, engine), cols.join(QStringLiteral(",\n  ")));
    }
    for (const IndexDef &ix : indexes())
        out << createIndexStatement(ix, engine);
    return out;
}

// For example, "ix_出租表_房号" or "ix_收费表_状态_交费日期_项目_合计". createIndexStatement quotes it, so on
// PostgreSQL "ix_出租表_zDate" is created as "ix_出租表_zdate".
QString IndexDef::name() const
{
    return QStringLiteral("ix_%1_%2").arg(table, columns.join(u'_'));
}

// Within each table, its one-column indexes come first, then its composite ones.
QList<IndexDef> indexes()
{
    QList<IndexDef> out;
    for (const TableDef &t : tables()) {
        for (const QString &ix : t.indexed)
            out.append({t.name, {ix}});
        for (const QStringList &ix : t.compositeIndexes)
            out.append({t.name, ix});
    }
    return out;
}

QString createIndexStatement(const IndexDef &index, Engine engine)
{
    QStringList columns;
    for (const QString &c : index.columns)
        columns << engineIdentifier(c, engine);
    // IF NOT EXISTS: two desks may add a missing index to one older database at once.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(engineIdentifier(index.name(), engine), engineIdentifier(index.table, engine),
             columns.join(QStringLiteral(", ")));
}

// Built once, like tables(), and shared by every caller.
const QList<SeedRow> &seedRows()
{
    static const QList<SeedRow> seed = buildSeed();
    return seed;
}

// The returned name always comes from the schema, never from the typed text. An unknown table and
// an unknown column both throw. For example, " QDATE " typed for 出租表 yields "qDate".
QString typedColumn(QStringView tableName, const QString &typed)
{
    const TableDef *t = table(tableName);
    const ColumnDef *c = t ? t->column(QStringView(typed).trimmed()) : nullptr;
    if (!c)
        throw InputError(QStringLiteral("\"%1\" 不是 %2 的列名,请从列表中选择或输入正确的列名。")
                             .arg(typed, tableName.toString()));
    return c->name;
}

} // namespace Schema
