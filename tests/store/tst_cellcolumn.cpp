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
            if (want.isNull()) {
                QVERIFY2(!got.isValid(), qPrintable(QStringLiteral("row %1").arg(r)));
                continue;
            }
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
            shifted[r] = cells[(r + 1) % cells.size()];
            column.set(r, shifted[r]);
        }
        compareCells(column, shifted);

        column.removeAt(1);
        shifted.removeAt(1);
        compareCells(column, shifted);

        column.appendNull();
        shifted.append(QVariant());
        compareCells(column, shifted);

        // The same cells through the entry points without a QVariant.
        CellColumn typed;
        const int moneyType = QMetaType::fromType<Money>().id();
        for (const QVariant &v : std::as_const(cells)) {
            const int type = v.metaType().id();
            if (v.isNull())
                typed.appendNull();
            else if (type == QMetaType::QString)
                typed.appendText(v.toString());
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
        compareCells(typed, cells);
    }

    void identical_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("same");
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
        QCOMPARE(CellColumn::identical(b, a), same);
    }
};

QTEST_APPLESS_MAIN(TestCellColumn)

#include "tst_cellcolumn.moc"
