#include "FuFeiTypeUt.h"
#include "ItemUt.h"
#include "KindUt.h"
#include "ListWindow.h"

#include <QPointer>
#include <QTest>
#include <functional>

using namespace ListWindow;

// The list-and-edit windows of house kinds, fee items and payment types behave alike: one list,
// boxes bound to its current row, 添加 / 修改 / 保存 / (取消) / 删除 / 退出. What they share is
// tested here over a table of windows; what is each window's own stays in its own test.

namespace {

// Button objectNames and, in the same order, their texts; cancel is nullptr when there is none.
struct Buttons
{
    const char *add, *modify, *save, *cancel, *remove, *exit;
    QStringList captions;
};

// The edit tool bar of kinds and payment types.
const Buttons toolBar = {"ToolButton1",
                         "ToolButton2",
                         "ToolButton5",
                         "ToolButton4",
                         "ToolButton3",
                         "ToolButton7",
                         {"添加", "修改", "保存", "取消", "删除", "退出"}};

struct ListKind : Buttons
{
    const char *tag;
    std::function<QWidget *(AppContext &)> make;
    QString title;
    QString table;
    QStringList fields; // stored columns, in the order of the boxes
    QStringList boxes;  // objectNames of the boxes
    bool exitWhileEditing;
    QStringList layout; // the list's columns, "field:width"
    QStringList seed;   // stored rows at the start, "value|value", sorted
    bool readsOnShow;   // the rows are read on show (else when the window is made)
    QString later;      // a row stored between making and showing, "value|value"
    QString kept;       // the one name that is never deleted ("" for none)
    QString keptMessage;
};

const ListKind kinds[] = {
    {toolBar,
     "kinds",
     [](AppContext &c) { return new TKindFm(c); },
     QStringLiteral("房屋类型"),
     QStringLiteral("房屋类型"),
     {"房屋类型", "电费", "房租", "水费"},
     {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4"},
     true,
     {"房屋类型:100", "电费:55", "房租:55", "水费:70"},
     sorted({"一室一厅|0.52|900|3.5", "三室一厅|0.52|1800|3.5", "两室一厅|0.52|1300|3.5",
             "单间|0.52|500|3.5"}),
     true,
     QStringLiteral("铺面|1.1|3000|5"),
     QString(),
     QString()},
    {{"Button1",
      "Button2",
      "Button3",
      nullptr,
      "Button4",
      "Button5",
      {"添加", "修改", "保存", "删除", "退出"}},
     "fee items",
     [](AppContext &c) { return new TItemFm(c); },
     QStringLiteral("收费项目管理"),
     QStringLiteral("收费项目"),
     {"项目"},
     {"DBEdit1"},
     false,
     {"项目:90"},
     sorted({"房租", "水电费", "供暖费", "卫生费", "停车费", "网费", "其他"}),
     false,
     QStringLiteral("later"),
     QStringLiteral("房租"),
     QStringLiteral("房租不能删除!")},
    {toolBar,
     "payment types",
     [](AppContext &c) { return new TFuFeiTypeFm(c); },
     QStringLiteral("付费类型设置"),
     QStringLiteral("付费类型"),
     {"付费类型", "天数", "月数"},
     {"DBEdit1", "DBEdit2", "DBEdit3"},
     true,
     {"付费类型:100", "天数:59", "月数:59"},
     sorted({"普通|30|1", "季付|90|3", "半年付|180|6", "年付|365|12"}),
     true,
     QStringLiteral("两月付|60|2"),
     QStringLiteral("普通"),
     QStringLiteral("(普通)不能删除！")},
};
enum Window
{
    Kinds,
    Items,
    Types
};

QStringList storedRows(TestContext &t, const ListKind &k)
{
    return stored(t, QStringLiteral("select * from ") + k.table, k.fields);
}

// A row as a statement stores it: the first field as text, the others as numbers.
QString insertRow(TestContext &t, const ListKind &k, const QString &row)
{
    QStringList values = row.split(u'|');
    values[0] = t.ctx.dialect().str(values[0]);
    return QStringLiteral("insert into %1(%2) values(%3)")
        .arg(k.table, k.fields.join(u','), values.join(u','));
}

// The window's mode as the operator sees it: which buttons, boxes and list take input.
QString mode(QWidget *w, const ListKind &k)
{
    const bool add = enabled(w, k.add), modify = enabled(w, k.modify), del = enabled(w, k.remove);
    const bool save = enabled(w, k.save), exit = enabled(w, k.exit);
    const bool cancel = k.cancel ? enabled(w, k.cancel) : save;
    const bool list = enabled(w, "DBGrid1");
    int boxesOn = 0;
    for (const QString &b : k.boxes)
        boxesOn += box(w, qPrintable(b))->isEnabled() ? 1 : 0;
    if (add && modify && del && exit && !save && !cancel && list && boxesOn == 0)
        return QStringLiteral("browsing");
    if (!add && !modify && !del && save && cancel && exit == k.exitWhileEditing && !list &&
        boxesOn == k.boxes.size())
        return QStringLiteral("editing");
    return QStringLiteral(
               "mixed add=%1 modify=%2 del=%3 save=%4 cancel=%5 exit=%6 list=%7 boxes=%8")
        .arg(add)
        .arg(modify)
        .arg(del)
        .arg(save)
        .arg(cancel)
        .arg(exit)
        .arg(list)
        .arg(boxesOn);
}

QString boxTexts(QWidget *w, const ListKind &k)
{
    QStringList out;
    for (const QString &b : k.boxes)
        out << box(w, qPrintable(b))->text();
    return out.join(u'|');
}

// The list's current row, "value|value".
QString currentRow(QWidget *w, const ListKind &k)
{
    Query *q = child<DataGrid>(w, "DBGrid1")->query();
    QStringList out;
    for (const QString &f : k.fields)
        out << q->text(f);
    return out.join(u'|');
}

void typeRow(QWidget *w, const ListKind &k, const QString &row)
{
    const QStringList values = row.split(u'|');
    for (int i = 0; i < k.boxes.size(); ++i)
        retype(box(w, qPrintable(k.boxes[i])), values.value(i));
}

QString tagOf(Window window, Engine e, const QString &dbKind = QString())
{
    QString tag = QString::fromLatin1(kinds[window].tag) + u' ' + TestDatabase::engineName(e);
    return dbKind.isEmpty() ? tag : tag + u' ' + dbKind;
}

void addWindowColumns()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("dbKind");
}

// Rows for every window, engine and (with dialects) both dialects.
template <class F> void eachWindow(bool dialects, F &&rows)
{
    for (Window window : {Kinds, Items, Types}) {
        for (Engine e : TestDatabase::engines()) {
            for (const char *kind : {"a", "s"}) {
                const QString k = QString::fromLatin1(kind);
                rows(window, e, k, dialects ? tagOf(window, e, k) : tagOf(window, e));
                if (!dialects)
                    break;
            }
        }
    }
}

template <class T> T fetched(const char *column)
{
    return *static_cast<T *>(QTest::qData(column, qMetaTypeId<T>()));
}

// The window of the current data row over a fresh database in the row's engine and dialect.
struct Case
{
    const ListKind &k = kinds[fetched<int>("window")];
    TestContext t{fetched<Engine>("engine"), fetched<QString>("dbKind")};
    QPointer<QWidget> w;

    ~Case() { delete w.data(); }
    QWidget *make()
    {
        w = k.make(t.ctx);
        return w;
    }
    QWidget *show()
    {
        if (!w)
            make();
        w->show();
        return w;
    }
};

} // namespace

class TestListWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabase::engines(); }

    void opening_data()
    {
        addWindowColumns();
        eachWindow(false, [](Window w, Engine e, const QString &k, const QString &tag) {
            QTest::newRow(qPrintable(tag)) << int(w) << e << k;
        });
    }
    // Title, list columns, captions; the window browses, frees itself on close and the boxes
    // show the picked row; a row stored before the show is listed where the window reads on show.
    void opening()
    {
        Case c;
        const ListKind &k = c.k;
        TestContext &t = c.t;
        QVERIFY(c.make()->testAttribute(Qt::WA_DeleteOnClose));
        t.execute(insertRow(t, k, k.later));
        QWidget *w = c.show();
        QCOMPARE(w->windowTitle(), k.title);
        QCOMPARE(mode(w, k), QStringLiteral("browsing"));
        auto *grid = child<DataGrid>(w, "DBGrid1");
        QCOMPARE(grid->query()->rowCount(), k.seed.size() + (k.readsOnShow ? 1 : 0));
        QStringList layout;
        for (const GridColumn &c : grid->columns())
            layout << c.field + u':' + QString::number(c.width);
        QCOMPARE(layout, k.layout);
        QStringList captions;
        for (const char *name : {k.add, k.modify, k.save, k.cancel, k.remove, k.exit}) {
            if (name)
                captions << child<QAbstractButton>(w, name)->text();
        }
        QCOMPARE(captions, k.captions);
        const QString picked = k.readsOnShow ? k.later : k.seed.last();
        QVERIFY(pickText(grid, k.fields[0], picked.section(u'|', 0, 0)));
        QCOMPARE(boxTexts(w, k), picked);
        click(w, k.exit);
        QTRY_VERIFY(!c.w);
    }

    void add_data()
    {
        addWindowColumns();
        QTest::addColumn<QString>("typed"); // "value|value" into the boxes
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("copies"); // stored rows with that name afterwards
        eachWindow(true, [](Window w, Engine e, const QString &k, const QString &tag) {
            auto row = [&](const char *name, const QString &typed, const QString &stored,
                           int copies = 1) {
                QTest::newRow(qPrintable(tag + u' ' + QLatin1String(name)))
                    << int(w) << e << k << typed << stored << copies;
            };
            // Both dialects' delimiters, a date mark, brackets and wildcards stay inside the name.
            const QString odd = QStringLiteral("a\"b'c#2024-01-01#[x]%_");
            switch (w) {
            case Kinds:
                row("all given", "商铺|1.25|2500|4.5", "商铺|1.25|2500|4.5");
                // Rates left empty are filled in.
                row("rates left empty", "车库||300|", "车库|1|300|0");
                row("water empty", "阁楼|0.6|450.5|", "阁楼|0.6|450.5|0");
                // Shown as read back: the stored form differs from the typed text.
                row("trailing zeros", "商铺|1.50|12.50|3.0", "商铺|1.5|12.5|3");
                row("delimiters", odd + "|0.5|600|3", odd + "|0.5|600|3");
                row("doubled delimiters", "''\"\"||1|", "''\"\"|1|1|0");
                break;
            case Items:
                row("plain", "车位费", "车位费");
                row("delimiters", odd, odd);
                row("doubled", "''\"\"", "''\"\"");
                row("trailing blank", "房租 ", "房租 ");
                // No rule on names: a second 房租, an empty name.
                row("duplicate", "房租", "房租", 2);
                row("empty", "", "");
                break;
            case Types:
                row("plain", "两月付|60|2", "两月付|60|2");
                // The counts drop every key that is not a digit, delimiters included.
                row("filtered counts", "月付|3a0'\"#-|x1 .", "月付|30|1");
                row("delimiters", odd + "|45|1", odd + "|45|1");
                row("doubled", "''\"\"|7|0", "''\"\"|7|0");
                row("blank name", "  |1|1", "  |1|1");
                row("long counts", "长期|12345678901|0000000120", "长期|123456789|12");
                break;
            }
        });
    }
    // 添加, typed boxes, 保存: the row is stored as the filters and fill-ins make it, and the
    // list's current row shows it as read back.
    void add()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(int, copies);
        Case c;
        const ListKind &k = c.k;
        TestContext &t = c.t;
        QWidget *w = c.show();
        click(w, k.add);
        QCOMPARE(mode(w, k), QStringLiteral("editing"));
        QCOMPARE(box(w, "DBEdit1")->text(), QString());
        typeRow(w, k, typed);
        click(w, k.save);
        QCOMPARE(mode(w, k), QStringLiteral("browsing"));
        QCOMPARE(storedRows(t, k), sorted(QStringList(k.seed) << stored));
        const QString name = stored.section(u'|', 0, 0);
        QCOMPARE(t.count(QStringLiteral("select * from %1 where %2=%3")
                             .arg(k.table, k.fields[0], t.ctx.dialect().str(name))),
                 copies);
        QCOMPARE(child<DataGrid>(w, "DBGrid1")->query()->rowCount(), k.seed.size() + 1);
        QCOMPARE(currentRow(w, k), stored);
        QCOMPARE(boxTexts(w, k), stored);
        click(w, k.exit);
        QTRY_VERIFY(!c.w);
    }

    void modify_data()
    {
        addWindowColumns();
        QTest::addColumn<QString>("picked"); // a stored row
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        eachWindow(true, [](Window w, Engine e, const QString &k, const QString &tag) {
            // Kinds: an emptied rate gets its fill-in, trailing zeros are not stored.
            const QString odd = QStringLiteral("新\"名'");
            QTest::newRow(qPrintable(tag)) << int(w) << e << k << kinds[w].seed.last()
                                           << (w == Kinds   ? odd + "||2222.50|4"
                                               : w == Items ? odd
                                                            : odd + "|91|4")
                                           << (w == Kinds   ? odd + "|1|2222.5|4"
                                               : w == Items ? odd
                                                            : odd + "|91|4");
        });
    }
    // 修改 edits the picked row only: 取消 (where there is one) puts the boxes back and stores
    // nothing; 保存 stores the retyped boxes.
    void modify()
    {
        QFETCH(QString, picked);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Case c;
        const ListKind &k = c.k;
        TestContext &t = c.t;
        QWidget *w = c.show();
        auto *grid = child<DataGrid>(w, "DBGrid1");
        QVERIFY(pickText(grid, k.fields[0], picked.section(u'|', 0, 0)));
        QCOMPARE(boxTexts(w, k), picked);

        if (k.cancel) {
            click(w, k.modify);
            QCOMPARE(mode(w, k), QStringLiteral("editing"));
            typeRow(w, k, typed);
            click(w, k.cancel);
            QCOMPARE(mode(w, k), QStringLiteral("browsing"));
            QCOMPARE(boxTexts(w, k), picked);
            QCOMPARE(storedRows(t, k), k.seed);
        }

        click(w, k.modify);
        QCOMPARE(mode(w, k), QStringLiteral("editing"));
        typeRow(w, k, typed);
        click(w, k.save);
        QCOMPARE(mode(w, k), QStringLiteral("browsing"));
        QStringList expected = k.seed;
        expected.replace(expected.indexOf(picked), stored);
        QCOMPARE(storedRows(t, k), sorted(expected));
        QCOMPARE(currentRow(w, k), stored);
        QCOMPARE(grid->query()->rowCount(), k.seed.size());
    }

    void remove_data()
    {
        addWindowColumns();
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("answer");
        eachWindow(false, [](Window w, Engine e, const QString &k, const QString &tag) {
            const ListKind &lk = kinds[w];
            const QString other = lk.seed.first().section(u'|', 0, 0);
            QTest::newRow(qPrintable(tag + " No")) << int(w) << e << k << other << false;
            QTest::newRow(qPrintable(tag + " Yes")) << int(w) << e << k << other << true;
            if (!lk.kept.isEmpty()) {
                QTest::newRow(qPrintable(tag + " kept")) << int(w) << e << k << lk.kept << true;
                // Only the exact name is kept.
                QTest::newRow(qPrintable(tag + " kept name with blank"))
                    << int(w) << e << k << lk.kept + u' ' << true;
            }
        });
    }
    // 删除 asks, naming the row by its first column; No keeps it, Yes deletes it; the kept name
    // is refused with a message.
    void remove()
    {
        QFETCH(QString, name);
        QFETCH(bool, answer);
        Case c;
        const ListKind &k = c.k;
        TestContext &t = c.t;
        // The kept row again under its name with a blank after it.
        for (const QString &row : k.seed) {
            QStringList values = row.split(u'|');
            if (!k.kept.isEmpty() && values[0] == k.kept) {
                values[0] += u' ';
                t.execute(insertRow(t, k, values.join(u'|')));
            }
        }
        const QStringList before = storedRows(t, k);
        QWidget *w = c.show();
        QVERIFY(pickText(child<DataGrid>(w, "DBGrid1"), k.fields[0], name));
        const bool kept = name == k.kept;
        if (kept)
            t.prompts.expectMessage(k.keptMessage);
        else
            t.prompts.expectQuestion(QStringLiteral("您是否要删除\" ") + name + u'"', answer);
        click(w, k.remove);
        QVERIFY(t.prompts.verify());
        QStringList expected = before;
        if (answer && !kept) {
            for (int i = 0; i < expected.size(); ++i) {
                if (expected[i].section(u'|', 0, 0) == name) {
                    expected.removeAt(i);
                    break;
                }
            }
        }
        QCOMPARE(storedRows(t, k), expected);
        QCOMPARE(mode(w, k), QStringLiteral("browsing"));
    }

    void incomplete_data()
    {
        addWindowColumns();
        QTest::addColumn<QString>("typed");
        for (Engine e : TestDatabase::engines()) {
            auto row = [&](Window w, const char *name, const QString &typed) {
                QTest::newRow(qPrintable(tagOf(w, e) + u' ' + QLatin1String(name)))
                    << int(w) << e << QStringLiteral("a") << typed;
            };
            row(Kinds, "no name", "||800|");
            row(Kinds, "no rent", "车位|||");
            row(Kinds, "nothing", "|||");
            row(Types, "no name", "|30|1");
            row(Types, "no days", "月付||1");
            row(Types, "no months", "月付|30|");
            row(Types, "days filtered away", "月付|abc|1");
        }
    }
    // A save with a value missing says so and stays editing; 取消 then discards the new row.
    void incomplete()
    {
        QFETCH(QString, typed);
        Case c;
        const ListKind &k = c.k;
        TestContext &t = c.t;
        QWidget *w = c.show();
        click(w, k.add);
        typeRow(w, k, typed);
        t.prompts.expectMessage(QStringLiteral("请填写完整！"));
        click(w, k.save);
        QVERIFY(t.prompts.verify());
        QCOMPARE(mode(w, k), QStringLiteral("editing"));
        QCOMPARE(box(w, "DBEdit1")->text(), typed.section(u'|', 0, 0));
        QCOMPARE(storedRows(t, k), k.seed);
        click(w, k.cancel);
        QCOMPARE(mode(w, k), QStringLiteral("browsing"));
        QCOMPARE(child<DataGrid>(w, "DBGrid1")->query()->rowCount(), k.seed.size());
        QCOMPARE(storedRows(t, k), k.seed);
        // The next mode change still turns the boxes the right way.
        click(w, k.modify);
        QCOMPARE(mode(w, k), QStringLiteral("editing"));
        click(w, k.cancel);
        QCOMPARE(mode(w, k), QStringLiteral("browsing"));
    }

    void refusedSave_data()
    {
        addWindowColumns();
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("typed");
        for (Engine e : TestDatabase::engines()) {
            for (const char *op : {"INSERT", "UPDATE"}) {
                auto row = [&](Window w, const QString &typed) {
                    QTest::newRow(qPrintable(tagOf(w, e) + u' ' + QLatin1String(op)))
                        << int(w) << e << QStringLiteral("a") << QString::fromLatin1(op) << typed;
                };
                row(Kinds, "仓库|0.5|100|2");
                row(Types, "两周付|14|0");
            }
        }
    }
    // A store the database refuses shows the engine's reason and leaves the window editing, the
    // typed row still there to correct or cancel; nothing is stored.
    void refusedSave()
    {
        QFETCH(QString, operation);
        QFETCH(QString, typed);
        Case c;
        const ListKind &k = c.k;
        TestContext &t = c.t;
        t.db.refuse(operation, k.table);
        QWidget *w = c.show();
        const QString picked = k.seed.last();
        QVERIFY(pickText(child<DataGrid>(w, "DBGrid1"), k.fields[0], picked.section(u'|', 0, 0)));
        click(w, operation == u"INSERT" ? k.add : k.modify);
        typeRow(w, k, typed);
        t.prompts.expectMessage();
        click(w, k.save);
        QVERIFY(t.prompts.verify());
        QVERIFY(t.prompts.messages().value(0).contains(QStringLiteral("refused by test")));
        QCOMPARE(mode(w, k), QStringLiteral("editing"));
        QCOMPARE(boxTexts(w, k), typed);
        QCOMPARE(storedRows(t, k), k.seed);
        click(w, k.cancel);
        QCOMPARE(mode(w, k), QStringLiteral("browsing"));
        QCOMPARE(child<DataGrid>(w, "DBGrid1")->query()->rowCount(), k.seed.size());
        if (operation == u"UPDATE")
            QCOMPARE(boxTexts(w, k), picked);
    }
};

QTEST_MAIN(TestListWindows)
#include "tst_listwindows.moc"
