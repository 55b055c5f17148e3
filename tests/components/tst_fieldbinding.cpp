/*
 * Tests FieldBinding, which ties edit widgets to named fields of a Query. Once bound, the widgets
 * are refilled from the current row on open, next, cancel and remove. After edit(), post()
 * converts the widget values and writes them to the row. A value that does not convert throws
 * DbError and leaves the query in Edit. Most tests run once per database engine through the shared
 * data rows.
 */
#include "DbError.h"
#include "FieldBinding.h"
#include "Money.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

class TestFieldBinding : public QObject
{
    Q_OBJECT
private slots:
    // Adds one row per engine; each slot whose _data calls this runs once for each engine.
    void engines_data() { TestDatabase::engineRows(); }

    // The widgets show the current row and follow it; typed text reaches the row on post.
    void showsFollowsAndWrites_data() { engines_data(); }
    void showsFollowsAndWrites()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        c->execute(
            "insert into 出租表(房号,房租,qDate,备注) values('101','800','2024-01-31','一\n二')");
        c->execute("insert into 出租表(房号,房租) values('102','900.5')");
        Query q(*c);
        q.setSql("select * from 出租表 order by 房号");
        QLineEdit house, rent;
        QComboBox kind;
        kind.addItems({"单间", "一室一厅"});
        QDateEdit start;
        // A minimum date shown as a blank stands for an empty date, so a row with no qDate shows
        // minimumDate.
        start.setMinimumDate(QDate(1900, 1, 1));
        start.setSpecialValueText(" ");
        QPlainTextEdit memo;
        FieldBinding b(q);
        b.bind(&house, "房号");
        b.bind(&rent, "房租");
        b.bind(&kind, "房屋类型");
        b.bind(&start, "qDate");
        b.bind(&memo, "备注");
        // Binding before open() fills nothing; the widgets first fill when the query opens.
        QCOMPARE(house.text(), QString()); // nothing open yet
        q.open();
        QCOMPARE(house.text(), QStringLiteral("101"));
        QCOMPARE(rent.text(), QStringLiteral("800"));
        QCOMPARE(start.date(), QDate(2024, 1, 31));
        QCOMPARE(memo.toPlainText(), QStringLiteral("一\n二"));
        // The insert sets no 房屋类型, so no combo item is chosen.
        QCOMPARE(kind.currentIndex(), -1);
        q.next();
        QCOMPARE(house.text(), QStringLiteral("102"));
        QCOMPARE(rent.text(), QStringLiteral("900.5"));
        QCOMPARE(start.date(), start.minimumDate());
        QCOMPARE(memo.toPlainText(), QString());

        q.edit();
        house.clear();
        // Quotes are typed to check they are stored as text; the lookup below doubles the single
        // quote to match.
        QTest::keyClicks(&house, "10'2\"");
        // Surrounding blanks are trimmed and 1200.25 is stored as Money units, 1200.25 × 10000 =
        // 12002500.
        rent.setText(" 1200.25 ");
        kind.setCurrentIndex(1);
        start.setDate(QDate(2024, 2, 29));
        memo.setPlainText("x");
        b.post();
        // A successful post returns the query to Browse.
        QCOMPARE(q.state(), Query::State::Browse);
        Query r(*c);
        r.setSql("select * from 出租表 where 房号='10''2\"'");
        r.open();
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(u"房租").value<Money>(), Money::fromUnits(12002500));
        QCOMPARE(r.text(u"房屋类型"), QStringLiteral("一室一厅"));
        QCOMPARE(r.value(u"qDate"), QVariant(QDate(2024, 2, 29)));
        QCOMPARE(r.text(u"备注"), QStringLiteral("x"));
    }

    // A text that does not convert is refused with the field named; nothing is stored.
    void refusedTextKeepsRowUnchanged_data() { engines_data(); }
    void refusedTextKeepsRowUnchanged()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("s");
        Query q(*c);
        q.setSql("select * from 房屋类型 where 房屋类型='单间'");
        q.open();
        QLineEdit name, power;
        QCheckBox dummy;
        FieldBinding b(q);
        b.bind(&name, "房屋类型");
        b.bind(&power, "电费");
        q.edit();
        name.setText("大间");
        // "一毛" does not convert to a number, so post must throw a DbError whose message names the
        // 电费 field.
        power.setText("一毛");
        try {
            b.post();
            QFAIL("posted");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(u"电费"));
        }
        // After the refusal the query stays in Edit, and the typed text stays in the widget for
        // correction.
        QCOMPARE(q.state(), Query::State::Edit);
        QCOMPARE(power.text(),
                 QStringLiteral("一毛")); // what the operator typed stays to be mended
        q.cancel();
        // cancel() drops the edit and refills the widget from the stored row.
        QCOMPARE(name.text(), QStringLiteral("单间"));
        Query r(*c);
        r.setSql("select * from 房屋类型 where 房屋类型='大间'");
        r.open();
        // Nothing from the refused post reached the table, not even the valid 房屋类型 change.
        QCOMPARE(r.rowCount(), 0);
    }

    // Giving up a new row shows the row that is current again, with no error on the way.
    void cancelAppend()
    {
        TestDatabase db(Engine::SQLite);
        auto c = db.connect("s");
        Query q(*c);
        q.setSql("select * from 朝向 where 名称='东'");
        q.open();
        QLineEdit name;
        FieldBinding b(q);
        b.bind(&name, "名称");
        // append() clears the widgets for a blank row; cancel() brings back the current row.
        q.append();
        QCOMPARE(name.text(), QString());
        q.cancel();
        QCOMPARE(q.state(), Query::State::Browse);
        QCOMPARE(name.text(), QStringLiteral("东"));
        // Removing the only row leaves no current row, so the widget is emptied.
        q.remove();
        QCOMPARE(name.text(), QString());
    }

    void checkBoxes_data() { engines_data(); }
    void checkBoxes()
    {
        QFETCH(Engine, engine);
        TestDatabase db(engine);
        auto c = db.connect("a");
        Query q(*c);
        q.setSql("select * from admin");
        q.open();
        QCheckBox edit;
        FieldBinding b(q);
        b.bind(&edit, "修改");
        // The seeded admin row starts with 修改 set, so the box opens checked.
        QVERIFY(edit.isChecked());
        q.edit();
        edit.setChecked(false);
        b.post();
        Query r(*c);
        r.setSql("select * from admin where 用户名=\"qq\"");
        r.open();
        // Only the box's field changes; the other flag in the same row stays true.
        QCOMPARE(r.value(u"修改"), QVariant(false));
        QCOMPARE(r.value(u"管理员设置"), QVariant(true));
    }
};

// QTEST_MAIN supplies the application object that the widgets need.
QTEST_MAIN(TestFieldBinding)
#include "tst_fieldbinding.moc"
