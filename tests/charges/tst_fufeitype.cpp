/*
 * Drives the payment-type list window as an operator would, on each database engine, and checks
 * both which controls are enabled and what the 付费类型 table holds. storedTypes turns the table into
 * "type|days|months" texts to compare with seedTypes. controls names the enabled controls so that
 * each window state can be compared with Browsing or Editing. Each test builds its own
 * TestContext, and it queues the prompts it expects before the click that raises them.
 */
#include "FuFeiTypeUt.h"
#include "ListWindow.h"

#include <QGroupBox>
#include <QPointer>
#include <QToolButton>

using namespace ListWindow;

namespace {

// The rows the test database starts with, written as type|days|months.
const QStringList seedTypes = sorted({"普通|30|1", "季付|90|3", "半年付|180|6", "年付|365|12"});

QStringList storedTypes(TestContext &t)
{
    return stored(t, QStringLiteral("select * from 付费类型"),
                  {QStringLiteral("付费类型"), QStringLiteral("天数"), QStringLiteral("月数")});
}

QString controls(QWidget *w)
{
    return enabledLabels(w, {{"ToolButton1", "添加"},
                             {"ToolButton2", "修改"},
                             {"ToolButton5", "保存"},
                             {"ToolButton4", "取消"},
                             {"ToolButton3", "删除"},
                             {"ToolButton7", "退出"},
                             {"GroupBox1", "boxes"},
                             {"DBGrid1", "list"}});
}

// The labels come in the order controls lists them, so these strings must keep that order.
const QString Browsing = QStringLiteral("添加 修改 删除 退出 list");
const QString Editing = QStringLiteral("保存 取消 退出 boxes");

} // namespace

class TestFuFeiType : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabase::engines(); }

    void addReadsAgain_data() { TestDatabase::engineRows(); }
    // 添加 reads the rows again (one stored meanwhile by another copy shows) and appends the
    // new one as current; 保存 stores whole numbers, as rent-out reads the months as a count.
    void addReadsAgain()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        QPointer<TFuFeiTypeFm> w = new TFuFeiTypeFm(t.ctx);
        w->show();
        // A second connection inserts the row after the window has loaded its list, as another
        // copy would.
        t.db.connect()->execute(
            QStringLiteral("insert into 付费类型(付费类型,天数,月数) values(\"别处\",1,1)"));
        click(w, "ToolButton1");
        QCOMPARE(controls(w), Editing);
        Query *q = child<DataGrid>(w, "DBGrid1")->query();
        // Six rows: the four seeded, the one inserted meanwhile, and the row just appended.
        QCOMPARE(q->rowCount(), 6);
        QCOMPARE(q->recNo(), 5);
        typeIn(box(w, "DBEdit1"), QStringLiteral("两月付"));
        typeIn(box(w, "DBEdit2"), QStringLiteral("60"));
        typeIn(box(w, "DBEdit3"), QStringLiteral("2"));
        click(w, "ToolButton5");
        QCOMPARE(controls(w), Browsing);
        QCOMPARE(storedTypes(t), sorted(QStringList(seedTypes) << "别处|1|1"
                                                               << "两月付|60|2"));
        QCOMPARE(t.count(QStringLiteral("select * from 付费类型 where 月数=2 and 天数=60")), 1);
        w->close();
    }

    void emptyList_data() { TestDatabase::engineRows(); }
    // On an empty list 删除 asks about nothing; Yes ends in the error display, nothing changes.
    void emptyList()
    {
        QFETCH(Engine, engine);
        TestContext t(engine);
        t.execute(QStringLiteral("delete from 付费类型"));
        QPointer<TFuFeiTypeFm> w = new TFuFeiTypeFm(t.ctx);
        w->show();
        // With no current record the name in the question is a single blank.
        t.prompts.expectQuestion(QStringLiteral("您是否要删除\" \""), true);
        // Answering Yes leads to this message, and nothing is deleted.
        t.prompts.expectMessage(QStringLiteral("没有当前记录。"));
        click(w, "ToolButton3");
        QVERIFY(t.prompts.verify());
        QCOMPARE(controls(w), Browsing);
        w->close();
    }
};

QTEST_MAIN(TestFuFeiType)
#include "tst_fufeitype.moc"
