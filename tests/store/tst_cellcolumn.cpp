/*
 * Tests CellColumn, a column that must give back each stored QVariant with its exact type, however
 * it holds its cells. The data rows are lists of cells that go through appending, overwriting,
 * removing and appending nulls. After each step, compareCells checks the column against a plain
 * list using CellColumn::identical. The same rows are then fed through the typed entry points. A
 * separate test appends texts as bytes with a converter callback and counts its calls to show when
 * recent texts are reused; identical itself is checked in both argument orders.
 */
#include "CellColumn.h"
#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <QtTest>

#include <limits>

Q_DECLARE_METATYPE(QVariantList)

// A column gives back exactly what was stored, type and all, however its cells are held.
class TestCellColumn : public QObject
{
    Q_OBJECT

private:
    static void compareCells(const CellColumn &column, const QVariantList &expected)
    {
        QCOMPARE(column.size(), int(expected.size()));
        for (int r = 0; r < expected.size(); ++r) {
            const QVariant got = column.at(r);
            const QVariant &want = expected[r];
            // An expected null of any type must come back as an invalid QVariant, so the
            // QString-typed null reads back without its type.
            if (want.isNull()) {
                QVERIFY2(!got.isValid(), qPrintable(QStringLiteral("row %1").arg(r)));
                continue;
            }
            // identical compares the type as well as the value, so an int read back as qlonglong
            // fails here; the message names both types.
            QVERIFY2(CellColumn::identical(got, want),
                     qPrintable(QStringLiteral("row %1: %2 (%3) instead of %4 (%5)")
                                    .arg(r)
                                    .arg(got.toString(), got.metaType().name(), want.toString(),
                                         want.metaType().name())));
        }
    }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QVariantList>("cells");
        const QVariant null;
        const QVariant typedNull(QMetaType::fromType<QString>());
        QTest::newRow("nulls only") << QVariantList{null, typedNull, null};
        QTest::newRow("integers") << QVariantList{
            qlonglong(1), null, std::numeric_limits<qlonglong>::min(),
            std::numeric_limits<qlonglong>::max(), qlonglong(0)};
        QTest::newRow("int stays int") << QVariantList{int(-7), null, int(42)};
        QTest::newRow("doubles") << QVariantList{0.1, -0.0, null, 1e300, 12.5};
        QTest::newRow("booleans") << QVariantList{true, null, false};
        QTest::newRow("dates") << QVariantList{QDate(2020, 2, 29), null, QDate(1, 1, 1), QDate()};
        QTest::newRow("amounts") << QVariantList{QVariant::fromValue(Money::fromUnits(125000)),
                                                 null, QVariant::fromValue(Money::fromUnits(-1))};
        QTest::newRow("texts, empty and null-string apart from null") << QVariantList{
            QStringLiteral("张三"), QString(""), null, QVariant(QString()), QStringLiteral("x")};
        QTest::newRow("date-times")
            << QVariantList{QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), null};
        // One column holds several types, and each cell must keep its own: qlonglong 5, text "5",
        // double 5.0 and int 5 read back as four different cells.
        QTest::newRow("mixed types fall back") << QVariantList{
            null,   qlonglong(5), QStringLiteral("5"), 5.0,
            int(5), null,         QDate(2020, 1, 1),   QVariant::fromValue(Money::fromInt(5))};
        QTest::newRow("text then number") << QVariantList{QStringLiteral("a"), null, qlonglong(1)};
    }

    // Appended one by one, then every cell overwritten with the next one's value and one row
    // removed: the column matches a plain list at each step.
    void roundTrip()
    {
        QFETCH(QVariantList, cells);
        CellColumn column;
        for (const QVariant &v : std::as_const(cells))
            column.append(v);
        compareCells(column, cells);

        QVariantList shifted = cells;
        for (int r = 0; r < cells.size(); ++r) {
            // Each cell takes the next one's value and the last wraps to the first, so {a, null,
            // b} becomes {null, b, a}. This makes set turn cells to and from null and between
            // types.
            shifted[r] = cells[(r + 1) % cells.size()];
            column.set(r, shifted[r]);
        }
        compareCells(column, shifted);

        // Every data row has at least two cells, so row 1 exists to remove.
        column.removeAt(1);
        shifted.removeAt(1);
        compareCells(column, shifted);

        column.appendNull();
        shifted.append(QVariant());
        compareCells(column, shifted);

        // The same cells through the entry points without a QVariant.
        CellColumn typed;
        // Money has a metatype id assigned at run time, so it is compared against this value
        // rather than a QMetaType constant.
        const int moneyType = QMetaType::fromType<Money>().id();
        for (const QVariant &v : std::as_const(cells)) {
            const int type = v.metaType().id();
            // Nulls, the typed one included, go through appendNull. Texts alternate by position
            // between appendText with a QString and appendText with UTF-8 bytes plus a converter.
            // qlonglong, dates (as Julian day), booleans (as 0/1) and Money (as units) go through
            // appendPacked, and anything else, such as int, double or date-time, through append.
            if (v.isNull())
                typed.appendNull();
            else if (type == QMetaType::QString && typed.size() % 2 == 0)
                typed.appendText(v.toString());
            else if (type == QMetaType::QString) // as a list reads it, by its bytes
                typed.appendText(v.toString().toUtf8(), [&v] { return v.toString(); });
            else if (type == QMetaType::LongLong)
                typed.appendPacked(type, v.toLongLong());
            else if (type == QMetaType::QDate)
                typed.appendPacked(type, v.toDate().toJulianDay());
            else if (type == QMetaType::Bool)
                typed.appendPacked(type, v.toBool() ? 1 : 0);
            else if (type == moneyType)
                typed.appendPacked(type, v.value<Money>().units());
            else
                typed.append(v);
        }
        // The typed entry points must yield the same cells as appending the QVariants.
        compareCells(typed, cells);
    }

    // Texts appended by their bytes as read: each converted once while met again soon after,
    // equal ones sharing one place; a cell written later takes a place of its own, so the
    // texts met before read as they were.
    void textsByBytes()
    {
        CellColumn column;
        int made = 0;
        const auto add = [&](const QString &text) {
            const QByteArray bytes = text.toUtf8();
            column.appendText(bytes, [&] {
                ++made;
                return text;
            });
        };
        const QString longText(50, u'长'); // too long to be kept for meeting again
        for (const QString &t : {QStringLiteral("张三"), QStringLiteral("李四"),
                                 QStringLiteral("张三"), QString(""), longText, longText})
            add(t);
        // Of six appends five convert: the second 张三 reuses the first one's text, while the long
        // text is converted both times.
        QCOMPARE(made, 5);
        // Rows 0 and 2 share one text's data, while rows 4 and 5 hold separate copies.
        QCOMPARE(column.textAt(0)->data(), column.textAt(2)->data());
        QVERIFY(column.textAt(4)->data() != column.textAt(5)->data());
        const QVariant empty = column.at(3);
        // The empty text reads back as a non-null empty QString, distinct from a null cell.
        QVERIFY(empty.isValid() && !empty.toString().isNull() && empty.toString().isEmpty());

        // Overwriting row 0 must leave the 张三 shared by row 2 untouched.
        column.set(0, QStringLiteral("王五"));
        add(QStringLiteral("张三"));
        column.removeAt(1);
        column.appendNull();
        compareCells(column, {QStringLiteral("王五"), QStringLiteral("张三"), QString(""), longText,
                              longText, QStringLiteral("张三"), QVariant()});
        // A null cell has no text, so textAt gives nothing for it.
        QVERIFY(!column.textAt(6));

        // A column of numbers that meets a text holds both.
        CellColumn mixed;
        mixed.appendPacked(QMetaType::LongLong, 7);
        mixed.appendText(QByteArrayView("7"), [] { return QStringLiteral("7"); });
        compareCells(mixed, {qlonglong(7), QStringLiteral("7")});
        // Once a packed number and a text share the column, both read back with their own types,
        // and the text cell has no textAt entry.
        QVERIFY(!mixed.textAt(1));
    }

    void identical_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("same");
        // Nulls match whatever their type, but any other type difference makes cells differ, even
        // when the printed value is the same.
        QTest::newRow("nulls of any type")
            << QVariant() << QVariant(QMetaType::fromType<int>()) << true;
        QTest::newRow("null and empty text") << QVariant() << QVariant(QString("")) << false;
        QTest::newRow("same text")
            << QVariant(QStringLiteral("a")) << QVariant(QStringLiteral("a")) << true;
        QTest::newRow("int and longlong") << QVariant(int(1)) << QVariant(qlonglong(1)) << false;
        QTest::newRow("number and its text")
            << QVariant(qlonglong(1)) << QVariant(QString("1")) << false;
        QTest::newRow("date and its text")
            << QVariant(QDate(2020, 1, 1)) << QVariant(QString("2020-01-01")) << false;
    }

    void identical()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(bool, same);
        QCOMPARE(CellColumn::identical(a, b), same);
        // Both orders are checked, so identical must be symmetric.
        QCOMPARE(CellColumn::identical(b, a), same);
    }
};

// No application object is created, since these tests use no widgets.
QTEST_APPLESS_MAIN(TestCellColumn)

#include "tst_cellcolumn.moc"
