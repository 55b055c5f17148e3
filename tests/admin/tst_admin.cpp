#include "AdminUt.h"
#include "DataGrid.h"
#include "ListWindow.h"
#include "Operators.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using ListWindow::Shown;

namespace {

const QString atLeastOne = QStringLiteral("至少留有一个管理员！！");
const QString qqProtected = QStringLiteral("qq 用户不能删除！");
const QString nameRequired = QStringLiteral("用户名必须填写！");
const QString restart = QStringLiteral("重启软件后,新的设置才能生效!");

// The right columns in the order of the boxes DBCheckBox1..5.
const char *const rightColumns[] = {"管理员设置", "导入excel", "修改", "删除出租记录",
                                    "数据初始化"};

QString question(const QString &name)
{
    return QStringLiteral("您是否要删除\" ") + name + u'"';
}

} // namespace

// The operators window, driven through its tool bar, list, name field and right boxes on every
// engine in both dialects. Rows are checked in the table itself, read on a connection of their
// own; rights as five digits in box order ("10100"), "-" for a null.
class TestAdmin : public QObject
{
    Q_OBJECT

    static void addDesks()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("dbKind");
    }
    static QList<QPair<Engine, QString>> desks()
    {
        QList<QPair<Engine, QString>> out;
        for (Engine e : TestDatabase::engines())
            for (const QString &kind : {QStringLiteral("a"), QStringLiteral("s")})
                out.append({e, kind});
        return out;
    }
    static QByteArray deskName(const QPair<Engine, QString> &d, const char *name)
    {
        return (TestDatabase::engineName(d.first) + QStringLiteral(" abc=") + d.second + u' ' +
                QLatin1String(name))
            .toUtf8();
    }

    // An operator written behind the window's back, as another copy of the program would.
    static void addOperator(TestContext &desk, const QString &name, const QString &rights,
                            const QString &password = QStringLiteral("pw"))
    {
        QList<std::pair<QString, QVariant>> given;
        for (int i = 0; i < 5; ++i)
            given.append({QString::fromUtf8(rightColumns[i]), rights.at(i) == u'1'});
        ::addOperator(*desk.db.connect(desk.connection->dialect().kind()), name, password, given);
    }

    // "password|rights" of the one stored row with that exact name; "<n rows>" otherwise.
    static QString stored(TestContext &desk, const QString &name)
    {
        auto c = desk.db.connect(desk.connection->dialect().kind());
        Query q(*c);
        q.setSql(QStringLiteral("select * from admin"));
        q.open();
        QStringList found;
        for (q.first(); !q.eof(); q.next()) {
            if (q.value(u"用户名").toString() != name)
                continue;
            QString rights;
            for (const char *column : rightColumns) {
                const QVariant v = q.value(QString::fromUtf8(column));
                rights += !v.isValid() ? u'-' : v.toBool() ? u'1' : u'0';
            }
            found << q.text(u"密码") + u'|' + rights;
        }
        return found.size() == 1 ? found.first() : QStringLiteral("<%1 rows>").arg(found.size());
    }
    static int operators(TestContext &desk)
    {
        return desk.count(QStringLiteral("select * from admin"));
    }

    // The names the window's list holds, in its order.
    static QStringList listed(const Shown<TAdminFm> &w)
    {
        Query *q = w->query();
        QStringList names;
        const int column = q->columnIndex(u"用户名");
        for (int row = 0; row < q->rowCount(); ++row)
            names << Query::displayText(q->value(row, column));
        return names;
    }
    static QString boxes(const Shown<TAdminFm> &w)
    {
        QString bits;
        for (int i = 1; i <= 5; ++i)
            bits +=
                w.child<QCheckBox>(qPrintable(QStringLiteral("DBCheckBox%1").arg(i)))->isChecked()
                    ? u'1'
                    : u'0';
        return bits;
    }
    static void tickTo(const Shown<TAdminFm> &w, const QString &rights)
    {
        for (int i = 1; i <= 5; ++i) {
            const QByteArray name = QStringLiteral("DBCheckBox%1").arg(i).toLatin1();
            if (w.child<QCheckBox>(name.constData())->isChecked() != (rights.at(i - 1) == u'1'))
                w.click(name.constData());
        }
        QCOMPARE(boxes(w), rights);
    }
    static void typeName(const Shown<TAdminFm> &w, const QString &text)
    {
        auto *edit = w.child<QLineEdit>("DBEdit1");
        ListWindow::retype(edit, text);
        QCOMPARE(edit->text(), text);
    }
    static void clickRow(const Shown<TAdminFm> &w, int row)
    {
        QTableView *view = w.child<DataGrid>("DBGrid1")->view();
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static int rowOf(const Shown<TAdminFm> &w, const QString &name)
    {
        return int(listed(w).indexOf(name));
    }
    // The controls of one state, as the operator sees them.
    static void checkState(const Shown<TAdminFm> &w, bool editing)
    {
        QCOMPARE(w->isEditing(), editing);
        for (const char *name : {"ToolButton1", "ToolButton2", "ToolButton3"})
            QCOMPARE(w.child<QToolButton>(name)->isEnabled(), !editing);
        for (const char *name : {"ToolButton5", "ToolButton4"})
            QCOMPARE(w.child<QToolButton>(name)->isEnabled(), editing);
        QVERIFY(w.child<QToolButton>("ToolButton7")->isEnabled());
        QCOMPARE(w.child<QLineEdit>("DBEdit1")->isEnabled(), editing);
        QCOMPARE(w.child<QGroupBox>("GroupBox1")->isEnabled(), editing);
    }
    // Entering the editing state: the name field has the focus.
    static void checkEditing(const Shown<TAdminFm> &w)
    {
        checkState(w, true);
        QCOMPARE(w->focusWidget(), w.child<QLineEdit>("DBEdit1"));
    }

private slots:
    void initTestCase() { TestDatabase::engines(); }

    // Caption, tool bar, list, name field and boxes; browsing shows the current operator and
    // follows the list. No password appears anywhere.
    void opening()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        addOperator(desk, QStringLiteral("张三"), QStringLiteral("01010"),
                    QStringLiteral("secret9"));
        Shown w(new TAdminFm(desk.ctx));
        QCOMPARE(w->windowTitle(), QStringLiteral("管理员管理 （默认初始密码6813）"));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));

        // The tool bar in its order, each button with an image above its caption.
        QStringList captions;
        auto *toolBar = w.child<QToolBar>("ToolBar1");
        for (QAction *action : toolBar->actions()) {
            auto *b = qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
            if (!b)
                continue; // the separator
            captions << b->objectName() + u'=' + b->text();
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QVERIFY2(!b->icon().pixmap(32, 32).isNull(), qPrintable(b->objectName()));
        }
        QCOMPARE(captions,
                 QStringList({"ToolButton1=添加", "ToolButton2=修改", "ToolButton5=保存",
                              "ToolButton4=取消", "ToolButton3=删除", "ToolButton7=退出"}));

        auto *grid = w.child<DataGrid>("DBGrid1");
        QCOMPARE(grid->columns().size(), 1);
        QCOMPARE(grid->columns().first().field, QStringLiteral("用户名"));
        QCOMPARE(grid->view()->model()->columnCount(), 1);
        QCOMPARE(grid->view()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("用户名"));
        QCOMPARE(listed(w), QStringList({"qq", "张三"}));
        QCOMPARE(w.child<QLabel>("Label1")->text(), QStringLiteral("用户名:"));
        QCOMPARE(w.child<QGroupBox>("GroupBox1")->title(), QStringLiteral("权限"));
        const QStringList boxCaptions = {"管理员管理", "导入excel", "修改", "删除出租记录",
                                         "数据初始化"};
        for (int i = 0; i < 5; ++i) {
            auto *box = w.child<QCheckBox>(qPrintable(QStringLiteral("DBCheckBox%1").arg(i + 1)));
            QCOMPARE(box->text(), boxCaptions[i]);
            QCOMPARE(box->parentWidget(), w.child<QGroupBox>("GroupBox1"));
        }
        checkState(w, false);

        QCOMPARE(w.child<QLineEdit>("DBEdit1")->text(), QStringLiteral("qq"));
        QCOMPARE(boxes(w), QStringLiteral("11111"));
        clickRow(w, 1);
        QCOMPARE(w->query()->recNo(), 1);
        QCOMPARE(w.child<QLineEdit>("DBEdit1")->text(), QStringLiteral("张三"));
        QCOMPARE(boxes(w), QStringLiteral("01010"));
        // Browsing changes nothing: the boxes and the name are locked.
        w.click("DBCheckBox1");
        QCOMPARE(boxes(w), QStringLiteral("01010"));

        for (QLineEdit *edit : w->findChildren<QLineEdit *>()) {
            QVERIFY(!edit->text().contains(QLatin1String("secret9")));
            QVERIFY(!edit->text().contains(QLatin1String("6813")));
        }
        QVERIFY(desk.prompts.verify());
    }

    // 添加: a new row with every box cleared and the default password; saved with the name
    // as typed and exactly the boxes ticked.
    void add_data()
    {
        addDesks();
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rights");
        for (const auto &d : desks()) {
            auto row = [&](const char *n, const QString &name, const QString &rights) {
                QTest::newRow(deskName(d, n)) << d.first << d.second << name << rights;
            };
            row("no box ticked", QStringLiteral("王五"), QStringLiteral("00000"));
            row("all boxes", QStringLiteral("admin2"), QStringLiteral("11111"));
            row("some boxes", QStringLiteral("clerk"), QStringLiteral("10110"));
            row("both quotes", QStringLiteral("a'b\"c"), QStringLiteral("01001"));
            row("doubled quotes", QStringLiteral("''\"\"#"), QStringLiteral("00100"));
            row("breakout attempt", QStringLiteral("x' or '1'='1"), QStringLiteral("00000"));
            row("blanks only", QStringLiteral("   "), QStringLiteral("00001"));
            row("blanks kept", QStringLiteral(" 李 四 "), QStringLiteral("10000"));
            row("other case", QStringLiteral("QQ"), QStringLiteral("00000"));
        }
    }
    void add()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QString, name);
        QFETCH(QString, rights);
        TestContext desk(engine, dbKind);
        Shown w(new TAdminFm(desk.ctx));
        QCOMPARE(boxes(w), QStringLiteral("11111")); // qq's, before adding

        w.click("ToolButton1");
        checkEditing(w);
        QCOMPARE(w->query()->state(), Query::State::Insert);
        QVERIFY(w.child<QLineEdit>("DBEdit1")->text().isEmpty());
        QCOMPARE(boxes(w), QStringLiteral("00000"));
        QCOMPARE(listed(w).size(), 2); // the new row is listed while it is being added

        typeName(w, name);
        tickTo(w, rights);
        w.click("ToolButton5");
        QVERIFY(desk.prompts.verify());
        checkState(w, false);
        QCOMPARE(operators(desk), 2);
        QCOMPARE(stored(desk, name), QStringLiteral("6813|") + rights);
        QCOMPARE(stored(desk, QStringLiteral("qq")), QStringLiteral("6813|11111"));
        QCOMPARE(listed(w), QStringList({QStringLiteral("qq"), name}));
        QCOMPARE(w.child<QLineEdit>("DBEdit1")->text(), name);
        QCOMPARE(boxes(w), rights);

        // The saved operator can be edited at once, from the row the window holds.
        w.click("ToolButton2");
        tickTo(w, QStringLiteral("11111"));
        w.click("ToolButton5");
        QCOMPARE(stored(desk, name), QStringLiteral("6813|11111"));

        // A new window lists it, from the table.
        Shown again(new TAdminFm(desk.ctx));
        QCOMPARE(listed(again), QStringList({QStringLiteral("qq"), name}));
        QVERIFY(desk.prompts.verify());
    }

    // An empty name is refused and the row stays open; what was typed and ticked is kept.
    void emptyNameRefused_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("add") << true;
        QTest::newRow("edit") << false;
    }
    void emptyNameRefused()
    {
        QFETCH(bool, adding);
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        addOperator(desk, QStringLiteral("tom"), QStringLiteral("00000"));
        Shown w(new TAdminFm(desk.ctx));
        clickRow(w, 1);
        w.click(adding ? "ToolButton1" : "ToolButton2");
        typeName(w, QString());
        tickTo(w, QStringLiteral("01100"));
        desk.prompts.expectMessage(nameRequired);
        w.click("ToolButton5");
        QVERIFY(desk.prompts.verify());
        checkState(w, true);
        QCOMPARE(boxes(w), QStringLiteral("01100"));
        QCOMPARE(operators(desk), 2);
        QCOMPARE(stored(desk, QStringLiteral("tom")), QStringLiteral("pw|00000"));

        typeName(w, QStringLiteral("ann"));
        w.click("ToolButton5");
        QVERIFY(desk.prompts.verify());
        checkState(w, false);
        QCOMPARE(operators(desk), adding ? 3 : 2);
        QCOMPARE(stored(desk, QStringLiteral("ann")),
                 (adding ? QStringLiteral("6813|") : QStringLiteral("pw|")) +
                     QStringLiteral("01100"));
        QCOMPARE(stored(desk, QStringLiteral("tom")),
                 adding ? QStringLiteral("pw|00000") : QStringLiteral("<0 rows>"));
    }

    // 修改 changes only the current operator's name and rights, never the password. The built-in
    // name can be changed, and then that row is an ordinary one.
    void edit_data()
    {
        addDesks();
        for (const auto &d : desks())
            QTest::newRow(deskName(d, "")) << d.first << d.second;
    }
    void edit()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        TestContext desk(engine, dbKind);
        addOperator(desk, QStringLiteral("a\"b"), QStringLiteral("00000"), QStringLiteral("x'y"));
        addOperator(desk, QStringLiteral("c'd"), QStringLiteral("11111"));
        Shown w(new TAdminFm(desk.ctx));
        clickRow(w, rowOf(w, QStringLiteral("a\"b")));
        w.click("ToolButton2");
        checkEditing(w);
        QCOMPARE(w->query()->state(), Query::State::Edit);
        QCOMPARE(w.child<QLineEdit>("DBEdit1")->text(), QStringLiteral("a\"b"));
        typeName(w, QStringLiteral("e'\"f"));
        tickTo(w, QStringLiteral("10011"));
        w.click("ToolButton5");
        QVERIFY(desk.prompts.verify());
        checkState(w, false);
        QCOMPARE(stored(desk, QStringLiteral("e'\"f")), QStringLiteral("x'y|10011"));
        QCOMPARE(stored(desk, QStringLiteral("a\"b")), QStringLiteral("<0 rows>"));
        QCOMPARE(stored(desk, QStringLiteral("c'd")), QStringLiteral("pw|11111"));
        QCOMPARE(stored(desk, QStringLiteral("qq")), QStringLiteral("6813|11111"));
        QCOMPARE(operators(desk), 3);

        // qq renamed: it keeps its password and rights and is no longer protected.
        clickRow(w, rowOf(w, QStringLiteral("qq")));
        w.click("ToolButton2");
        typeName(w, QStringLiteral("boss"));
        w.click("ToolButton5");
        QCOMPARE(stored(desk, QStringLiteral("boss")), QStringLiteral("6813|11111"));
        QCOMPARE(stored(desk, QStringLiteral("qq")), QStringLiteral("<0 rows>"));
        clickRow(w, rowOf(w, QStringLiteral("boss")));
        desk.prompts.expectQuestion(question(QStringLiteral("boss")), true);
        w.click("ToolButton3");
        QVERIFY(desk.prompts.verify());
        QCOMPARE(operators(desk), 2);
        QCOMPARE(listed(w), QStringList({QStringLiteral("e'\"f"), QStringLiteral("c'd")}));
    }

    // 取消 leaves the table as it was and shows the current operator again.
    void cancel_data()
    {
        addDesks();
        QTest::addColumn<bool>("adding");
        for (const auto &d : desks()) {
            QTest::newRow(deskName(d, "add")) << d.first << d.second << true;
            QTest::newRow(deskName(d, "edit")) << d.first << d.second << false;
        }
    }
    void cancel()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(bool, adding);
        TestContext desk(engine, dbKind);
        addOperator(desk, QStringLiteral("tom"), QStringLiteral("00100"));
        Shown w(new TAdminFm(desk.ctx));
        clickRow(w, 1);
        w.click(adding ? "ToolButton1" : "ToolButton2");
        typeName(w, QStringLiteral("changed"));
        tickTo(w, QStringLiteral("11011"));
        w.click("ToolButton4");
        QVERIFY(desk.prompts.verify());
        checkState(w, false);
        QCOMPARE(operators(desk), 2);
        QCOMPARE(stored(desk, QStringLiteral("tom")), QStringLiteral("pw|00100"));
        QCOMPARE(stored(desk, QStringLiteral("changed")), QStringLiteral("<0 rows>"));
        QCOMPARE(listed(w), QStringList({"qq", "tom"}));
        QCOMPARE(w->query()->state(), Query::State::Browse);
        // 添加 read the list afresh, on its first operator; 取消 goes back there.
        const QString current = adding ? QStringLiteral("qq") : QStringLiteral("tom");
        QCOMPARE(w->query()->text(u"用户名"), current);
        QCOMPARE(w.child<QLineEdit>("DBEdit1")->text(), current);
        QCOMPARE(boxes(w), adding ? QStringLiteral("11111") : QStringLiteral("00100"));

        // And the window goes on: the same row can be added or edited again and saved.
        clickRow(w, 1);
        w.click(adding ? "ToolButton1" : "ToolButton2");
        checkEditing(w);
        typeName(w, QStringLiteral("changed"));
        w.click("ToolButton5");
        QVERIFY(desk.prompts.verify());
        QCOMPARE(operators(desk), adding ? 3 : 2);
        QCOMPARE(stored(desk, QStringLiteral("changed")),
                 adding ? QStringLiteral("6813|00000") : QStringLiteral("pw|00100"));
    }

    // While a row is being added or edited the list stays on it: neither a click nor a key moves
    // it (which would post the row behind the operator's back). After saving it moves again.
    void listLockedWhileEditing_data()
    {
        addDesks();
        QTest::addColumn<bool>("adding");
        for (const auto &d : desks()) {
            QTest::newRow(deskName(d, "add")) << d.first << d.second << true;
            QTest::newRow(deskName(d, "edit")) << d.first << d.second << false;
        }
    }
    void listLockedWhileEditing()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(bool, adding);
        TestContext desk(engine, dbKind);
        addOperator(desk, QStringLiteral("tom"), QStringLiteral("00000"));
        addOperator(desk, QStringLiteral("ann"), QStringLiteral("00000"));
        Shown w(new TAdminFm(desk.ctx));
        clickRow(w, 1);
        w.click(adding ? "ToolButton1" : "ToolButton2");
        const int row = w->query()->recNo();
        QCOMPARE(row, adding ? 3 : 1);
        typeName(w, QStringLiteral("jim"));
        tickTo(w, QStringLiteral("00010"));

        QTableView *view = w.child<DataGrid>("DBGrid1")->view();
        clickRow(w, 0);
        clickRow(w, 2);
        QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(w->query()->recNo(), row);
        QCOMPARE(w->query()->state(), adding ? Query::State::Insert : Query::State::Edit);
        QCOMPARE(w.child<QLineEdit>("DBEdit1")->text(), QStringLiteral("jim"));
        QCOMPARE(boxes(w), QStringLiteral("00010"));
        QCOMPARE(stored(desk, QStringLiteral("jim")), QStringLiteral("<0 rows>"));
        QCOMPARE(stored(desk, QStringLiteral("tom")), QStringLiteral("pw|00000"));
        checkState(w, true);
        QVERIFY(desk.prompts.verify());

        w.click("ToolButton5");
        QCOMPARE(stored(desk, QStringLiteral("jim")),
                 (adding ? QStringLiteral("6813|") : QStringLiteral("pw|")) +
                     QStringLiteral("00010"));
        QCOMPARE(operators(desk), adding ? 4 : 3);
        clickRow(w, 2);
        QCOMPARE(w->query()->recNo(), 2);
        QCOMPARE(w.child<QLineEdit>("DBEdit1")->text(), QStringLiteral("ann"));
        QVERIFY(desk.prompts.verify());
    }

    // 删除: the last operator and the exact name "qq" are kept; anything else goes after Yes.
    void remove_data()
    {
        addDesks();
        QTest::addColumn<QStringList>("others"); // operators besides qq
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("message"); // empty: the question is asked
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("left");
        for (const auto &d : desks()) {
            auto row = [&](const char *n, const QStringList &others, const QString &current,
                           const QString &message, bool yes, const QStringList &left) {
                QTest::newRow(deskName(d, n))
                    << d.first << d.second << others << current << message << yes << left;
            };
            row("only qq", {}, "qq", atLeastOne, false, {"qq"});
            row("qq of two", {"tom"}, "qq", qqProtected, false, {"qq", "tom"});
            row("other of two", {"tom"}, "tom", QString(), true, {"qq"});
            row("answered no", {"tom"}, "tom", QString(), false, {"qq", "tom"});
            row("upper case QQ", {"QQ"}, "QQ", QString(), true, {"qq"});
            row("qq with a blank", {"qq "}, "qq ", QString(), true, {"qq"});
            row("quotes", {"a'b\"c", "tom"}, "a'b\"c", QString(), true, {"qq", "tom"});
        }
        // The one operator left is protected even when it is not qq.
        const auto d = desks().first();
        QTest::newRow(deskName(d, "only tom")) << d.first << d.second << QStringList{"tom"} << "tom"
                                               << atLeastOne << false << QStringList{"tom"};
    }
    void remove()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(QStringList, others);
        QFETCH(QString, current);
        QFETCH(QString, message);
        QFETCH(bool, yes);
        QFETCH(QStringList, left);
        TestContext desk(engine, dbKind);
        for (const QString &name : others)
            addOperator(desk, name, QStringLiteral("10101"));
        if (!left.contains(QStringLiteral("qq")) && !others.contains(QStringLiteral("qq")))
            desk.connection->execute(QStringLiteral("delete from admin where 用户名=%1")
                                         .arg(desk.connection->dialect().str(u"qq")));
        Shown w(new TAdminFm(desk.ctx));
        clickRow(w, rowOf(w, current));
        QCOMPARE(w.child<QLineEdit>("DBEdit1")->text(), current);
        if (message.isEmpty())
            desk.prompts.expectQuestion(question(current), yes);
        else
            desk.prompts.expectMessage(message);
        w.click("ToolButton3");
        QVERIFY(desk.prompts.verify());
        checkState(w, false);
        QCOMPARE(listed(w), left);
        QCOMPARE(operators(desk), left.size());
        for (const QString &name : left)
            QVERIFY2(stored(desk, name).contains(u'|'), qPrintable(name));
        // The list's current operator is shown after the delete.
        QCOMPARE(w.child<QLineEdit>("DBEdit1")->text(), w->query()->text(u"用户名"));
    }

    // Two operators, one of them qq: the other goes after Yes, then every delete is refused.
    void deleteDownToOne()
    {
        for (const auto &d : desks()) {
            TestContext desk(d.first, d.second);
            addOperator(desk, QStringLiteral("tom"), QStringLiteral("00000"));
            Shown w(new TAdminFm(desk.ctx));
            clickRow(w, 1);
            desk.prompts.expectQuestion(question(QStringLiteral("tom")), true);
            w.click("ToolButton3");
            desk.prompts.expectMessage(atLeastOne);
            w.click("ToolButton3");
            QVERIFY(desk.prompts.verify());
            QCOMPARE(listed(w), QStringList({"qq"}));
            QCOMPARE(operators(desk), 1);
        }
    }

    // A write the database refuses: its message is shown and the row stays open and unsaved;
    // 取消 then leaves it.
    void refusedWrite_data()
    {
        addDesks();
        QTest::addColumn<bool>("adding");
        for (Engine e : TestDatabase::engines()) {
            const QPair<Engine, QString> d{e, QStringLiteral("s")};
            QTest::newRow(deskName(d, "add")) << e << d.second << true;
            QTest::newRow(deskName(d, "edit")) << e << d.second << false;
        }
    }
    void refusedWrite()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, dbKind);
        QFETCH(bool, adding);
        TestContext desk(engine, dbKind);
        Shown w(new TAdminFm(desk.ctx));
        desk.db.refuse(adding ? QStringLiteral("INSERT") : QStringLiteral("UPDATE"),
                       QStringLiteral("admin"));
        w.click(adding ? "ToolButton1" : "ToolButton2");
        typeName(w, QStringLiteral("ann"));
        desk.prompts.expectMessage();
        w.click("ToolButton5");
        QVERIFY(desk.prompts.verify());
        QVERIFY2(desk.prompts.messages().value(0).contains(QLatin1String("refused by test")),
                 qPrintable(desk.prompts.messages().value(0)));
        checkState(w, true);
        QCOMPARE(w.child<QLineEdit>("DBEdit1")->text(), QStringLiteral("ann"));
        QCOMPARE(operators(desk), 1);
        QCOMPARE(stored(desk, QStringLiteral("qq")), QStringLiteral("6813|11111"));

        w.click("ToolButton4");
        checkState(w, false);
        QCOMPARE(listed(w), QStringList({"qq"}));
        QCOMPARE(w.child<QLineEdit>("DBEdit1")->text(), QStringLiteral("qq"));
        QVERIFY(desk.prompts.verify());
    }

    // 退出 tells the operator that the settings apply after a restart and frees the window; a
    // row still being added is not saved.
    void exit_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::newRow("browsing") << false;
        QTest::newRow("adding") << true;
    }
    void exit()
    {
        QFETCH(bool, pending);
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        Shown w(new TAdminFm(desk.ctx));
        if (pending) {
            w.click("ToolButton1");
            typeName(w, QStringLiteral("ann"));
        }
        desk.prompts.expectMessage(restart);
        w.click("ToolButton7");
        QVERIFY(desk.prompts.verify());
        QVERIFY(!w->isVisible());
        QTRY_VERIFY(w.gone());
        QCOMPARE(operators(desk), 1);
    }

    // A table without operators (emptied behind the program's back): 修改 has no row to open
    // and says so through the error display, 删除 has nothing to do; 添加 still works.
    void emptyTable()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        desk.connection->execute(QStringLiteral("delete from admin"));
        Shown w(new TAdminFm(desk.ctx));
        QVERIFY(listed(w).isEmpty());
        QVERIFY(w.child<QLineEdit>("DBEdit1")->text().isEmpty());
        desk.prompts.expectMessage(QStringLiteral("没有当前记录。"));
        w.click("ToolButton2");
        QVERIFY(desk.prompts.verify());
        checkState(w, false);
        w.click("ToolButton3");
        QVERIFY(desk.prompts.verify());

        w.click("ToolButton1");
        typeName(w, QStringLiteral("qq"));
        tickTo(w, QStringLiteral("11111"));
        w.click("ToolButton5");
        QVERIFY(desk.prompts.verify());
        QCOMPARE(stored(desk, QStringLiteral("qq")), QStringLiteral("6813|11111"));
    }

    // Opened as the program opens its task windows: modally through the prompts, afresh each time.
    void openedAsTaskWindow()
    {
        TestContext desk(Engine::SQLite, QStringLiteral("a"));
        desk.prompts.expectExec(QStringLiteral("TAdminFm"));
        QPointer<TAdminFm> w = openTaskWindow<TAdminFm>(desk.windows, desk.prompts, nullptr,
                                                        [&] { return new TAdminFm(desk.ctx); });
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->query()->rowCount(), 1);
        desk.prompts.expectMessage(restart);
        w->findChild<QToolButton *>(QStringLiteral("ToolButton7"))->click();
        QTRY_VERIFY(w.isNull());
        QVERIFY(desk.prompts.verify());
    }
};

QTEST_MAIN(TestAdmin)
#include "tst_admin.moc"
