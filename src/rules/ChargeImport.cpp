/*
 * Turns one sheet row into an insert of an unpaid charge: cells are padded or cut to sixteen and
 * trimmed, an empty tenant is looked up from 出租表, an empty item becomes 房租, and amounts are
 * normalised through Money. Five bare numeric columns are checked to parse before anything is
 * sent. The row goes in as one prepared statement with every cell bound, per engine and built
 * once, inside a Transaction so a refused row is undone.
 */
#include "ChargeImport.h"

#include "Connection.h"
#include "DbError.h"
#include "Money.h"

#include <QSqlQuery>

#include <cmath>
#include <iterator>

namespace Rules {

namespace {

// Sheet columns (0-based) that hold amounts or meter readings.
constexpr int NumberColumns[] = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
// Written bare into the statement: they must be numbers.
constexpr int BareColumns[] = {13, 14, 6, 7, 8};

// The insert of one row, its columns in the order importChargeRow binds them.
QString insertStatement(Engine engine)
{
    // Target columns in binding order; the values list in importChargeRow must follow this order
    // position by position.
    static const char *const columns[] = {"房号",   "承租人", "上次电数", "本次电数", "电费",
                                          "水费",   "房租",   "其他费",   "合计",     "状态",
                                          "备注",   "项目",   "负责人",   "上次水数", "本次水数",
                                          "供暖费", "卫生费", "停车费"};
    // Columns 13 to 17 (上次水数, 本次水数, 供暖费, 卫生费, 停车费) get a numeric cast; they are filled from sheet
    // cells 13, 14, 6, 7 and 8, the BareColumns.
    constexpr int firstBare = 13;
    QString names, marks;
    for (int i = 0; i < int(std::size(columns)); ++i) {
        if (i > 0) {
            names += QStringLiteral(", ");
            marks += QStringLiteral(", ");
        }
        names += Schema::engineIdentifier(QString::fromUtf8(columns[i]), engine);
        // The cast makes the engine store the bound text as a number rather than as text.
        marks += i >= firstBare ? QStringLiteral("CAST(? AS NUMERIC)") : QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(Schema::engineIdentifier(u"收费表", engine), names, marks);
}

} // namespace

// Indexed by sheet column, so importFieldNames()[i] names sheet cell i in failure messages; 承租方负责人
// at 15 lands in 负责人.
const QStringList &importFieldNames()
{
    static const QStringList names{
        QStringLiteral("房号"),        QStringLiteral("承租人"),   QStringLiteral("电费"),
        QStringLiteral("水费"),        QStringLiteral("房租"),     QStringLiteral("其他费"),
        QStringLiteral("供暖费"),      QStringLiteral("卫生费"),   QStringLiteral("停车费"),
        QStringLiteral("合计"),        QStringLiteral("项目"),     QStringLiteral("上次电数"),
        QStringLiteral("本次电数"),    QStringLiteral("上次水数"), QStringLiteral("本次水数"),
        QStringLiteral("承租方负责人")};
    return names;
}

namespace {

// Whether a number's text is already what Money::toString writes: no sign but a minus, no
// superfluous zeros, at most four decimals. Most cells are.
bool plainMoneyText(QStringView text)
{
    // Traced cases: "12" and "-3.5" pass; "012", "-0", "1.50", "1.23456", ".5" and "-" are
    // rejected.
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype integer = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    // No digits at all, or a leading zero on a multi-digit integer part.
    if (i == integer || (i - integer > 1 && text[integer] == u'0'))
        return false;
    if (i == text.size())
        return !(integer == 1 && text == u"-0");
    // A fraction needs one to four digits and no trailing zero.
    if (text[i] != u'.' || text.size() - i - 1 < 1 || text.size() - i - 1 > 4 ||
        text.back() == u'0')
        return false;
    for (++i; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    return true;
}

} // namespace

QString importNumberText(const QString &text)
{
    // A text Money parses but writes differently, such as "1.50", is replaced by
    // Money::toString(); plain text is kept as typed.
    if (const auto m = Money::parse(text))
        return plainMoneyText(text) ? text : m->toString();
    // Fallback for texts Money::parse refuses but a double reads, such as exponent forms;
    // non-finite values fall through unchanged.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(value)) {
        if (const auto m = Money::fromDouble(value))
            return m->toString();
    }
    // Unparseable text is kept; for a bare column it is then refused by the check below, and other
    // columns go in as text.
    return text;
}

ImportResult importChargeRow(Connection &connection, const QStringList &cellsIn,
                             const QString &user)
{
    const Engine engine = connection.engine();
    // Cells beyond sixteen are dropped and missing ones become empty, so c[0]..c[15] always exist.
    QStringList c = cellsIn.mid(0, ImportColumns);
    while (c.size() < ImportColumns)
        c.append(QString());
    for (QString &text : c)
        text = text.trimmed();

    ImportResult result;
    Transaction tx(connection);
    // The tenant lookup runs inside the transaction, so it sees the same state as the insert.
    if (c[ImportTenant].isEmpty()) {
        QSqlQuery tenancy =
            connection.runNative(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                     .arg(Schema::engineIdentifier(u"承租人", engine),
                                          Schema::engineIdentifier(u"出租表", engine),
                                          Schema::engineIdentifier(u"房号", engine)),
                                 {c[ImportHouseNo]});
        // A tenancy without a tenant leaves the tenant empty.
        if (tenancy.next())
            c[ImportTenant] = tenancy.value(0).toString().trimmed();
    }
    if (c[ImportItem].isEmpty())
        c[ImportItem] = QStringLiteral("房租");
    // An empty amount or reading becomes "0"; anything else is normalised.
    for (int i : NumberColumns) {
        if (c[i].isEmpty())
            c[i] = QStringLiteral("0");
        else
            c[i] = importNumberText(c[i]);
    }
    // Set before the checks so a failed row still reports its house and item.
    result.houseNo = c[ImportHouseNo];
    result.item = c[ImportItem];
    // Returns before any statement is sent; imported stays false and the transaction is never
    // committed.
    for (int i : BareColumns) {
        if (!Money::parse(c[i])) {
            result.reason = importFieldNames()[i] + QStringLiteral("不是数字: ") + c[i];
            return result;
        }
    }

    // The same statement for every row, prepared once. Cells go in as texts the engine reads
    // as it would their literals; the bare numbers as the numeric literals they stand for.
    static const QString statements[] = {insertStatement(Engine::SQLite),
                                         insertStatement(Engine::PostgreSQL)};
    const QString &statement = statements[engine == Engine::SQLite ? 0 : 1];
    // Positions follow insertStatement's column list: sheet cells 11 and 12 are the electricity
    // readings, 15 the person in charge.
    const QVariantList values{c[0],
                              c[1],
                              c[11],
                              c[12],
                              c[2],
                              c[3],
                              c[4],
                              c[5],
                              c[9],
                              QStringLiteral("未交"),
                              user + QStringLiteral("excel导入的"),
                              c[10],
                              c[15],
                              c[13],
                              c[14],
                              c[6],
                              c[7],
                              c[8]};
    // A DbError from the insert or the commit becomes the reason instead of propagating.
    try {
        connection.runPrepared(statement, values);
        tx.commit();
    } catch (const DbError &e) {
        result.reason = e.message();
        return result; // the guard rolls the row back
    }
    result.imported = true;
    return result;
}

} // namespace Rules
