/*
 * Drives the refund records window TRefundSearchFm. The window searches 退款表 on a chosen column
 * with 等于 or 包含, optionally within a date range, deletes rows from its grid and exports the listed
 * rows to a sheet. fill seeds seven refunds whose names, numbers and items hold quotes, #, % and
 * _, so searches must match them literally; their dates straddle March 2008. A slot opens a window
 * with no parent and sets the combos, text box and date pickers by object name. It then presses 查询
 * and reads the listed houses back through the window's query and grid.
 */
#include "ExportedSheet.h"
#include "ListWindow.h"
#include "Query.h"
#include "RefundSearchUt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPointer>
#include <QTest>

using namespace ListWindow;

// The refund records window driven as the operator does, on both engines and dialects.
class TestRefundSearch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // One seeded refund. idNumber is a QVariant so that an empty QString is stored as empty text
    // and an invalid one as null.
    struct Refund
    {
        const char *item, *house, *name;
        QVariant idNumber;
        const char *amount, *date, *remarks;
    };
    // Seven refunds whose amounts sum to 300+200+50+1+10.5+2+3 = 566.5; three of them (101, 102,
    // 105) fall in March 2008. 104 on 2008-02-29 sits on a range end, 102 and 103 give an empty
    // and a null number, and a_b beside axb tells a literal underscore from a wildcard.
    static void fill(TestContext &t)
    {
        const Dialect &d = t.ctx.dialect();
        const Refund rows[] = {
            {"退押金", "101", "张三", QStringLiteral("110"), "300", "2008-03-01", "a"},
            {"退租金", "102", "张小明", QString(), "200", "2008-03-31", "b"},
            {"其他", "103", "李四", QVariant(), "50", "2008-04-01", "c"},
            {"退押金", "104", "王张", QStringLiteral("440"), "1", "2008-02-29", "d"},
            {"退50%押金", "105", "O'N\"#", QStringLiteral("5'5\"#"), "10.5", "2008-03-15", "e"},
            {"a_b", "106", "赵六", QStringLiteral("660"), "2", "2008-05-01", "f"},
            {"axb", "107", "钱七", QStringLiteral("770"), "3", "2008-05-02", "g"},
        };
        for (const Refund &r : rows) {
            // An invalid value becomes SQL null; an empty but valid string is quoted as empty
            // text.
            const QString id =
                r.idNumber.isValid() ? d.str(r.idNumber.toString()) : QStringLiteral("null");
            // The date goes through the dialect's date literal, not as plain text.
            t.execute(
                QStringLiteral("insert into 退款表(项目,房号,姓名,证件号码,金额,日期,登记人,备注) "
                               "values(%1,%2,%3,%4,%5,%6,%7,%8)")
                    .arg(d.str(QString::fromUtf8(r.item)), d.str(QString::fromUtf8(r.house)),
                         d.str(QString::fromUtf8(r.name)), id, d.str(QString::fromUtf8(r.amount)),
                         d.date(QDate::fromString(QString::fromLatin1(r.date), Qt::ISODate)),
                         d.str(u"qq"), d.str(QString::fromUtf8(r.remarks))));
        }
    }
    static TRefundSearchFm *open(TestContext &t)
    {
        // Has no parent; slots either close it with 退出 or delete it themselves.
        auto *w = new TRefundSearchFm(t.ctx);
        w->show();
        return w;
    }
    // The houses listed, sorted.
    static QStringList listed(TRefundSearchFm *w)
    {
        QStringList out;
        Query *q = w->query();
        // No active query means nothing is shown, so the list is empty.
        if (!q->isActive())
            return out;
        // Only the rows the grid lists, read from the query at the 房号 column's index and turned
        // into display text.
        for (int row : w->grid()->listedRows())
            out << Query::displayText(q->value(row, q->columnIndex(u"房号")));
        out.sort();
        return out;
    }
    static void dates(QWidget *w, const QDate &from, const QDate &to)
    {
        // The search uses these only while CheckBox1 is ticked.
        child<QDateEdit>(w, "DateTimePicker1")->setDate(from);
        child<QDateEdit>(w, "DateTimePicker2")->setDate(to);
    }
    static void search(QWidget *w, const QString &column, const QString &match,
                       const QString &value)
    {
        // Both combos are editable, so cases can type a column or match that is not among the
        // items.
        retypeCombo(w, "ComboBox1", column);
        retypeCombo(w, "ComboBox2", match);
        retype(box(w, "Edit1"), value);
        click(w, "Button1");
    }

private slots:
    // m_home lives as long as the test object, so the directory handed to keepExportsIn lasts
    // through every slot.
    void initTestCase() { keepExportsIn(m_home); }

    void layout()
    {
        TestContext t(Engine::SQLite);
        fill(t);
        QPointer<TRefundSearchFm> w = open(t);
        QCOMPARE(w->windowTitle(), QStringLiteral("退费记录"));
        QCOMPARE(child<QWidget>(w, "Panel1")->height(), 121);
        auto *column = child<QComboBox>(w, "ComboBox1");
        QVERIFY(column->isEditable());
        QStringList columns;
        for (int i = 0; i < column->count(); ++i)
            columns << column->itemText(i);
        // The searchable columns; 金额, 日期 and id are not offered.
        QCOMPARE(columns, QStringList({"项目", "房号", "姓名", "证件号码", "备注", "登记人"}));
        QCOMPARE(column->currentText(), QStringLiteral("项目"));
        auto *match = child<QComboBox>(w, "ComboBox2");
        QVERIFY(match->isEditable());
        QCOMPARE(match->count(), 2);
        QCOMPARE(match->itemText(1), QStringLiteral("包含"));
        // 等于 is the default match and 包含 the other choice.
        QCOMPARE(match->currentText(), QStringLiteral("等于"));
        QVERIFY(box(w, "Edit1")->text().isEmpty());
        auto *dated = child<QCheckBox>(w, "CheckBox1");
        QCOMPARE(dated->text(), QStringLiteral("日期从"));
        QVERIFY(!dated->isChecked());
        for (const char *picker : {"DateTimePicker1", "DateTimePicker2"}) {
            QCOMPARE(child<QDateEdit>(w, picker)->date(), QDate::currentDate());
            QVERIFY(!enabled(w, picker));
        }
        // Ticking enables both pickers, and unticking disables them again.
        click(w, "CheckBox1");
        QVERIFY(enabled(w, "DateTimePicker1") && enabled(w, "DateTimePicker2"));
        click(w, "CheckBox1");
        QVERIFY(!enabled(w, "DateTimePicker1") && !enabled(w, "DateTimePicker2"));
        QCOMPARE(child<QAbstractButton>(w, "Button1")->text(), QStringLiteral("查询"));
        QCOMPARE(child<QAbstractButton>(w, "Button2")->text(), QStringLiteral("导出Excel"));
        QCOMPARE(child<QAbstractButton>(w, "Button3")->text(), QStringLiteral("退出"));

        // Every refund until the first search, under the columns with their widths and footer.
        QCOMPARE(listed(w).size(), 7);
        QStringList fields;
        QList<int> widths;
        // The grid's columns in display order with their widths; the number comes before the name
        // here, unlike in the column combo.
        for (const GridColumn &c : w->grid()->columns()) {
            fields << c.field;
            widths << c.width;
        }
        QCOMPARE(fields, QStringList({"id", "项目", "房号", "证件号码", "姓名", "金额", "日期",
                                      "登记人", "备注"}));
        QCOMPARE(widths, QList<int>({31, 81, 72, 158, 83, 69, 79, 65, 118}));
        // Footer 0 counts the listed rows and footer 5, under 金额, sums them: 566.5 for all seven.
        // Other footers stay empty.
        QCOMPARE(w->grid()->footerText(0), QStringLiteral("7"));
        QCOMPARE(w->grid()->footerText(5), QStringLiteral("566.5"));
        QVERIFY(w->grid()->footerText(1).isEmpty());
        // 退出 closes and deletes the window.
        click(w, "Button3");
        QTRY_VERIFY(!w);
        QVERIFY(t.prompts.verify());
    }

    // Each case names the houses a search must list. Empty text with 等于 finds 102's empty number
    // but not 103's null, while empty text with 包含 lists every non-null number. % and _ match
    // literally: 50% finds only 105, and _ finds a_b but not axb. The padded column ' 房号 ' still
    // searches 房号. With dates ticked and empty text, even an unknown column and match list the
    // March refunds. Feb 1 to Feb 29 includes 104, and a reversed range lists nothing.
    void search_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("match");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("from"); // empty: the date box unticked
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("houses");
        for (Engine e : TestDatabase::engines()) {
            for (const char *k : {"a", "s"}) {
                // The tag names the engine, the dialect kind and the case, so each row stays
                // unique across the loops.
                const QString tag = TestDatabase::engineName(e) + u' ' + QLatin1String(k) + u' ';
                const QString kind = QString::fromLatin1(k);
                // Returns a pointer to the new row, so each case can keep streaming its own
                // columns after engine and kind.
                auto row = [&](const char *name) {
                    return &(QTest::newRow(qPrintable(tag + QString::fromUtf8(name))) << e << kind);
                };
                *row("equals") << "房号"
                               << "等于"
                               << "101"
                               << ""
                               << "" << QStringList{"101"};
                *row("equals, typed column with blanks") << " 房号 "
                                                         << "等于"
                                                         << "102"
                                                         << ""
                                                         << "" << QStringList{"102"};
                *row("equals, delimiters") << "姓名"
                                           << "等于"
                                           << "O'N\"#"
                                           << ""
                                           << "" << QStringList{"105"};
                *row("equals, delimiters in the number") << "证件号码"
                                                         << "等于"
                                                         << "5'5\"#"
                                                         << ""
                                                         << "" << QStringList{"105"};
                *row("equals nothing: empty text only") << "证件号码"
                                                        << "等于"
                                                        << ""
                                                        << ""
                                                        << "" << QStringList{"102"};
                *row("contains nothing: not null")
                    << "证件号码"
                    << "包含"
                    << ""
                    << ""
                    << "" << QStringList{"101", "102", "104", "105", "106", "107"};
                *row("contains") << "姓名"
                                 << "包含"
                                 << "张"
                                 << ""
                                 << "" << QStringList{"101", "102", "104"};
                *row("contains a percent sign") << "项目"
                                                << "包含"
                                                << "50%"
                                                << ""
                                                << "" << QStringList{"105"};
                *row("contains an underscore") << "项目"
                                               << "包含"
                                               << "_"
                                               << ""
                                               << "" << QStringList{"106"};
                *row("contains a quote") << "姓名"
                                         << "包含"
                                         << "'N\""
                                         << ""
                                         << "" << QStringList{"105"};
                *row("contains a date quote") << "证件号码"
                                              << "包含"
                                              << "#"
                                              << ""
                                              << "" << QStringList{"105"};
                *row("dates only, March 2008") << "备注"
                                               << "包含"
                                               << ""
                                               << "2008-03-01"
                                               << "2008-03-31" << QStringList{"101", "102", "105"};
                *row("dates only, whatever the match text")
                    << "不是列"
                    << "随便"
                    << ""
                    << "2008-03-01"
                    << "2008-03-31" << QStringList{"101", "102", "105"};
                *row("contains within dates") << "姓名"
                                              << "包含"
                                              << "张"
                                              << "2008-03-01"
                                              << "2008-03-31" << QStringList{"101", "102"};
                *row("equals within dates") << "项目"
                                            << "等于"
                                            << "退押金"
                                            << "2008-02-01"
                                            << "2008-02-29" << QStringList{"104"};
                *row("first date after the second") << "姓名"
                                                    << "包含"
                                                    << ""
                                                    << "2008-03-31"
                                                    << "2008-03-01" << QStringList{};
            }
        }
    }
    void search()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QString, column);
        QFETCH(QString, match);
        QFETCH(QString, value);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, houses);
        TestContext t(engine, dbKind);
        fill(t);
        QPointer<TRefundSearchFm> w = open(t);
        // The box is ticked and the range set only when the case gives dates.
        if (!from.isEmpty()) {
            click(w, "CheckBox1");
            dates(w, QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate));
        }
        search(w, column, match, value);
        QVERIFY(t.prompts.verify());
        houses.sort();
        QCOMPARE(listed(w), houses);
        // Footer 0 must agree with the count of houses expected.
        QCOMPARE(w->grid()->footerText(0), QString::number(houses.size()));
        delete w;
    }

    void handTypedMatch_data() { engineDialectRows(); }
    // A match text of the operator's own searches again as the last search did; ticked dates
    // take the place of its own.
    void handTypedMatch()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        fill(t);
        QPointer<TRefundSearchFm> w = open(t);
        // Before any search: every refund, or every refund within the dates.
        search(w, "姓名", "像", "张");
        // 像 is neither 等于 nor 包含, and there is no earlier search to repeat, so all seven stay
        // listed.
        QCOMPARE(listed(w).size(), 7);
        click(w, "CheckBox1");
        dates(w, QDate(2008, 3, 1), QDate(2008, 3, 31));
        click(w, "Button1");
        // Only the dates apply: 101, 102 and 105 fall in March.
        QCOMPARE(listed(w), QStringList({"101", "102", "105"}));

        search(w, "姓名", "包含", "张"); // within March
        // 张三 on 03-01 and 张小明 on 03-31 are in range; 王张 on 02-29 is not.
        QCOMPARE(listed(w), QStringList({"101", "102"}));
        click(w, "CheckBox1");
        search(w, "房号", "大于", "107"); // the same search, its dates included
        // Unticking the dates does not widen the result: the repeated search keeps March, so 101
        // and 102 again.
        QCOMPARE(listed(w), QStringList({"101", "102"}));
        click(w, "CheckBox1");
        dates(w, QDate(2008, 2, 1), QDate(2008, 3, 1));
        click(w, "Button1"); // the same condition within the new dates only
        // 姓名 contains 张 within Feb 1 to Mar 1 gives 104 on 02-29 and 101 on 03-01; 102 on 03-31
        // now falls outside.
        QCOMPARE(listed(w), QStringList({"101", "104"}));
        QVERIFY(t.prompts.verify());
        delete w;
    }

    void unknownColumn_data() { engineDialectRows(); }
    // A column 退款表 lacks is refused with its message; the list stays as it was.
    void unknownColumn()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        fill(t);
        QPointer<TRefundSearchFm> w = open(t);
        // A first search for 101 sets the list that every refused search must leave alone.
        search(w, "房号", "等于", "101");
        // A column 退款表 lacks, text that would change the condition if pasted into SQL, a bracketed
        // name and an empty column are each refused with a message naming 退款表.
        for (const char *typed : {"承租人", "房号=房号 or 1=1 --", "[房号]", ""}) {
            t.prompts.expectMessage();
            search(w, QString::fromUtf8(typed), "包含", "1");
            QVERIFY(t.prompts.verify());
            QVERIFY(t.prompts.messages().last().contains(QStringLiteral("退款表")));
            QCOMPARE(listed(w), QStringList{"101"});
        }
        // A column the engine cannot compare that way gets a message of ours, and the reason.
        if (engine == Engine::PostgreSQL) {
            // Runs on PostgreSQL only, where comparing 日期 with non-date text is expected to fail
            // in the database and produce the 查询失败 message.
            t.prompts.expectMessage();
            search(w, "日期", "等于", "不是日期");
            QVERIFY(t.prompts.verify());
            QVERIFY(t.prompts.messages().last().startsWith(QStringLiteral("查询失败")));
        }
        delete w;
    }

    void gridDelete_data() { engineDialectRows(); }
    // The list's own delete removes the refund row only; the tenancy's deposit stays.
    void gridDelete()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        fill(t);
        // A tenancy for 101 with a deposit of 700, which deleting the refund must not touch.
        t.execute(QStringLiteral("insert into 出租表(房号,证件号码,押金) values(%1,%2,700)")
                      .arg(t.ctx.dialect().str(u"101"), t.ctx.dialect().str(u"110")));
        QPointer<TRefundSearchFm> w = open(t);
        // Selects the 101 row in the grid so that the Delete key acts on it.
        QVERIFY(pickText(w->grid(), "房号", "101"));
        // The first question is answered no, so all seven rows remain.
        t.prompts.expectQuestion(QStringLiteral("Delete record?"), false);
        QTest::keyClick(w->grid()->view(), Qt::Key_Delete);
        QCOMPARE(t.rowCount("select * from 退款表"), 7);
        // Answered yes, the row goes: six left and none for 101.
        t.prompts.expectQuestion(QStringLiteral("Delete record?"), true);
        QTest::keyClick(w->grid()->view(), Qt::Key_Delete);
        QVERIFY(t.prompts.verify());
        QCOMPARE(t.rowCount("select * from 退款表"), 6);
        QCOMPARE(t.rowCount("select * from 退款表 where 房号=" + t.ctx.dialect().str(u"101")), 0);
        QCOMPARE(listed(w).size(), 6);
        // Deleting from the list leaves 出租表 as it was.
        QCOMPARE(stored(t, "select * from 出租表", {"房号", "押金"}), QStringList{"101|700"});
        delete w;
    }

    void excel_data() { engineDialectRows(); }
    // Every column of 退款表, the rows listed now.
    void excel()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext t(engine, dbKind);
        fill(t);
        QPointer<TRefundSearchFm> w = open(t);
        // Narrows the list to the three names containing 张: 101, 102 and 104.
        search(w, "姓名", "包含", "张");
        // The export ends by asking to open the written sheet; lastOpenedDocument then hands it to
        // ExportedSheet.
        t.prompts.expectOpenDocument(true);
        click(w, "Button2");
        QVERIFY(t.prompts.verify());
        const ExportedSheet sheet(t.prompts.lastOpenedDocument());
        // Only the three listed rows are exported, but with all nine columns, id included; both
        // header lists are sorted, so column order is not checked.
        QCOMPARE(sheet.rowCount(), 3);
        QCOMPARE(sheet.sheet().columnCount(), 9);
        QCOMPARE(sorted(sheet.header()), sorted({"id", "项目", "房号", "姓名", "证件号码", "金额",
                                                 "日期", "登记人", "备注"}));
        delete w;
    }
};

// Builds main for the test executable, which runs the private slots in declaration order.
QTEST_MAIN(TestRefundSearch)
#include "tst_refundsearch.moc"
