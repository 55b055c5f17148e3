/*
 * Exercises DataGrid, a table widget over a Query, on every database engine TestDatabase offers:
 * sorting, per-column value filters and their drop-down, footer counts and sums, keeping the
 * selected line and the query's current row in step, deletion, display kinds, column setup, layout
 * kept across reopening, and printing to PDF. Each test builds a Fixture, which inserts text rows
 * into 收费表, opens a Query in id order and attaches a DataGrid with chargeColumns. The helpers then
 * read the texts through the view's model and drive the header, view and popup with QTest mouse
 * and key events. Most slots take their rows from engines_data, so one function runs once per
 * engine.
 */
#include "Connection.h"
#include "DataGrid.h"
#include "FilterHeader.h"
#include "FilterPopup.h"
#include "GridFooter.h"
#include "GridProxyModel.h"
#include "Query.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Kind = GridColumn::Kind;
using Footer = GridColumn::Footer;

// Columns of the charge lists the tests use.
enum
{
    // Each enumerator is the index of its column in chargeColumns, so Room is 0 and IdCard is 7.
    // Reordering either list shifts every test that indexes columns by these names.
    Room,
    Tenant,
    State,
    Total,
    PaidOn,
    Meter,
    Note,
    IdCard
};

// Fields in order are field, heading, width, kind, visible and footer. Room counts the listed
// rows, Total and Meter sum them, and the other five columns show no footer text.
QList<GridColumn> chargeColumns()
{
    return {
        {"房号", "房号", 60, Kind::Plain, true, Footer::Count},
        {"承租人", "承租人", 80},
        {"状态", "状态", 70},
        {"合计", "合计", 90, Kind::Currency, true, Footer::Sum},
        {"交费日期", "交费日期", 90, Kind::Date},
        {"上次电数", "上次电数", 90, Kind::Plain, true, Footer::Sum},
        {"备注", "备注", 120, Kind::Memo},
        {"证件号", "证件号", 80, Kind::Masked},
    };
}

// Turns one test value into an SQL literal. The text NULL passes unquoted, so it stores a null.
// Anything else is single-quoted with inner quotes doubled, so O'Hara becomes 'O''Hara'.
QString literal(const QString &value)
{
    if (value == u"NULL")
        return value;
    // A copy is taken because replace works in place and value is const.
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// A fresh database, rows in 收费表 and a query over them in id order.
class Fixture
{
public:
    // The initializer uses m_db, which is safe only because m_db is declared before m_connection.
    explicit Fixture(Engine engine) : m_db(engine), m_connection(m_db.connect(QStringLiteral("s")))
    {
    }

    // columns: "房号,状态"; each row: the values as text, "NULL" for null.
    void insert(const QString &columns, const QList<QStringList> &rows)
    {
        // One insert statement per row; the columns text goes into the SQL verbatim, so each row
        // must carry exactly as many values as it names.
        for (const QStringList &row : rows) {
            QStringList values;
            for (const QString &v : row)
                values << literal(v);
            m_connection->execute(QStringLiteral("insert into 收费表(%1) values(%2)")
                                      .arg(columns, values.join(u',')));
        }
    }

    // Each call makes a new Query and destroys the one before. The default ordering by id keeps
    // query rows in insertion order, which the expected lists in the tests rely on.
    Query &open(const QString &sql = QStringLiteral("select * from 收费表 order by id"))
    {
        m_query = std::make_unique<Query>(*m_connection);
        m_query->setSql(sql);
        m_query->open();
        return *m_query;
    }

    // Uses a separate Query on the same connection, so it counts what is stored without moving or
    // refreshing the grid's query.
    int count(const QString &where)
    {
        Query q(*m_connection);
        q.setSql(QStringLiteral("select * from 收费表 where ") + where);
        q.open();
        return q.rowCount();
    }

    // The rows inserted, the query opened and a grid over it with the given columns.
    DataGrid &grid(const QString &columns, const QList<QStringList> &rows,
                   const QList<GridColumn> &gridColumns = chargeColumns())
    {
        // Columns are set on the grid before the query is attached, and the grid returned is owned
        // by the fixture.
        insert(columns, rows);
        open();
        m_grid = std::make_unique<DataGrid>();
        m_grid->setColumns(gridColumns);
        m_grid->setQuery(m_query.get());
        return *m_grid;
    }

    Query &query() { return *m_query; }
    Connection &connection() { return *m_connection; }
    // Moves ownership out so a test can destroy the query while the grid lives on; query() must
    // not be called afterwards, since m_query is then empty.
    std::unique_ptr<Query> takeQuery() { return std::move(m_query); }

private:
    TestDatabase m_db;
    // Declared after m_db and before m_query, so the connection is destroyed after every Query the
    // fixture holds and before the database.
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Query> m_query;
    std::unique_ptr<DataGrid> m_grid; // goes before its query
};

// The texts a column shows, top to bottom.
QStringList shown(const DataGrid &grid, int column)
{
    QStringList out;
    // Reads through the view's model, so the texts come in sorted and filtered order and in
    // display form, not as the query's raw values.
    const QAbstractItemModel *model = grid.view()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data().toString();
    return out;
}

// The query row of the selected grid line, -1 without one.
int selectedQueryRow(const DataGrid &grid)
{
    // Only a single selected line counts; none or several give -1.
    const QModelIndexList rows = grid.view()->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return -1;
    // listedRows maps a grid line to its query row; value falls back to -1 when the line is out of
    // range.
    return grid.listedRows().value(rows.first().row(), -1);
}

void show(DataGrid &grid, int width = 900)
{
    // Clicks and geometry checks need a real, exposed window. A failing QVERIFY here returns only
    // from this helper, not from the calling test.
    grid.resize(width, 360);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
}

void clickHeading(DataGrid &grid, int column)
{
    QHeaderView *header = grid.view()->horizontalHeader();
    // Six pixels past the section's left edge at mid-height, so the click lands inside the
    // heading.
    const QPoint at(header->sectionViewportPosition(column) + 6, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void clickRow(DataGrid &grid, int row, int column = Room)
{
    QTableView *view = grid.view();
    const QModelIndex index = view->model()->index(row, column);
    // Scrolling first keeps visualRect inside the viewport, so the click hits the cell even on
    // long or wide lists.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

FilterPopup *openFilterButton(DataGrid &grid, int column)
{
    // Returns null when the header is not a FilterHeader. The popup is then looked up as a child
    // of the grid.
    auto *header = qobject_cast<FilterHeader *>(grid.view()->horizontalHeader());
    if (!header)
        return nullptr;
    const QRect button = header->buttonRect(column);
    // Aims two pixels left of the button's centre.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center() - QPoint(2, 0));
    return grid.findChild<FilterPopup *>();
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    // The filter returns false, so the widget still paints; it only counts.
    PaintCounter(QWidget *widget, int *count) : m_count(count) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_count;
        return false;
    }

private:
    int *m_count;
};

// Waits up to sixty seconds and returns an empty string if the program has not finished by then;
// only standard output is read.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT

private slots:
    // Calls TestDatabase::engines() once before any slot runs and discards its result.
    void initTestCase() { TestDatabase::engines(); }

    // Shared by every data function that only varies the engine; each of those slots then fetches
    // an engine column.
    void engines_data() { TestDatabase::engineRows(); }

    // A click on a heading sorts by the typed value, a second click reverses; the query's own
    // rows keep their order and its current row stays selected.
    void sorting_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("ascending");
        // One row per engine and case, named with the engine first. Expected texts are in display
        // form, so a null shows as an empty string and sorts first.
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e) + u' ';
            auto row = [&](const char *name, int column, const QStringList &values,
                           const QStringList &asc) {
                QTest::newRow(qPrintable(n + QString::fromUtf8(name)))
                    << e << column << values << asc;
            };
            // Currency sorts by amount, not by text: as text, 10 and 100.5 would come before 9.
            row("money", Total, {"100.5", "9", "NULL", "10", "0.1"},
                {"", "0.1", "9", "10", "100.5"});
            row("integers", Meter, {"12", "3", "NULL", "100", "-5"}, {"", "-5", "3", "12", "100"});
            row("dates", PaidOn, {"2024-03-01", "2023-12-31", "NULL", "2024-02-29"},
                {"", "2023-12-31", "2024-02-29", "2024-03-01"});
            // Tenant names sort by pinyin (a, li, wang, zhang), not by code point.
            row("pinyin", Tenant, {"张三", "李四", "NULL", "阿明", "王五"},
                {"", "阿明", "李四", "王五", "张三"});
            // Room is a plain text column, yet numbers in it sort by value: 9, 10, 101, 1001.
            row("room numbers as text", Room, {"101", "9", "1001", "10"},
                {"9", "10", "101", "1001"});
            row("null and empty text first", Tenant, {"赵六", "", "NULL", "阿明"},
                {"", "", "阿明", "赵六"});
        }
    }
    void sorting()
    {
        QFETCH(Engine, engine);
        QFETCH(int, column);
        QFETCH(QStringList, values);
        QFETCH(QStringList, ascending);
        Fixture f(engine);
        const QString field = chargeColumns().at(column).field;
        QList<QStringList> rows;
        for (const QString &v : values)
            rows << QStringList{v};
        DataGrid &grid = f.grid(field, rows);
        Query &q = f.query();
        show(grid);
        // Moving off row 0 makes the later checks show that sorting keeps a current row that is
        // not the first.
        q.moveTo(1);
        const int qc = q.columnIndex(field);
        auto queryOrder = [&] {
            QStringList out;
            for (int r = 0; r < q.rowCount(); ++r)
                out << Query::displayText(q.value(r, qc));
            return out;
        };
        // The query's own order before sorting; the grid must never reorder the query itself.
        const QStringList before = queryOrder();

        clickHeading(grid, column);
        QCOMPARE(grid.sortColumn(), column);
        QCOMPARE(grid.sortOrder(), Qt::AscendingOrder);
        QHeaderView *header = grid.view()->horizontalHeader();
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), column);
        QCOMPARE(shown(grid, column), ascending);
        QCOMPARE(queryOrder(), before);
        QCOMPARE(q.recNo(), 1);
        QCOMPARE(selectedQueryRow(grid), 1);

        clickHeading(grid, column);
        QCOMPARE(grid.sortOrder(), Qt::DescendingOrder);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(shown(grid, column), descending);
        QCOMPARE(queryOrder(), before);
        QCOMPARE(selectedQueryRow(grid), 1);

        // A column of -1 drops the sort, so the grid shows the query's order again.
        grid.sortByColumn(-1);
        QCOMPARE(shown(grid, column), before);
    }

    // A sort in force is applied again to what a refresh reads: the same texts, new texts in
    // their place, texts met in another order.
    void sortedAfterRefresh_data() { engines_data(); }
    // Starts ascending on Room; every refresh below must put the sort back in force without
    // another click.
    void sortedAfterRefresh()
    {
        QFETCH(Engine, engine);
        Fixture f(engine);
        DataGrid &grid = f.grid("房号", {{"12"}, {"3"}, {"101"}});
        show(grid);
        clickHeading(grid, Room);
        QCOMPARE(shown(grid, Room), QStringList({"3", "12", "101"}));
        Query &q = f.query();
        q.refresh();
        QCOMPARE(shown(grid, Room), QStringList({"3", "12", "101"}));
        f.insert("房号", {{"7"}, {"1001"}});
        q.refresh();
        QCOMPARE(shown(grid, Room), QStringList({"3", "7", "12", "101", "1001"}));
        // Deleting and reinserting 3 and 12 gives them new ids, so they come last in query order,
        // yet the sorted grid still shows them in place.
        f.connection().execute("delete from 收费表 where 房号='12' or 房号='3'");
        f.insert("房号", {{"3"}, {"12"}});
        q.refresh();
        QCOMPARE(shown(grid, Room), QStringList({"3", "7", "12", "101", "1001"}));
        // The changed value takes its new place: 101 becomes 2 and moves to the front.
        f.connection().execute("update 收费表 set 房号='2' where 房号='101'");
        q.refresh();
        QCOMPARE(shown(grid, Room), QStringList({"2", "3", "7", "12", "1001"}));
    }

    // Distinct values offered per column, "(空白)" for null and empty, several filters combined,
    // headings marked, one call lifting them all.
    void filtering_data() { engines_data(); }
    // Filters keep a set of display texts per column; the rows are listed in query order unless a
    // sort is set.
    void filtering()
    {
        QFETCH(Engine, engine);
        Fixture f(engine);
        DataGrid &grid = f.grid("房号,承租人,状态,证件号", {{"101", "张三", "已交费", "1"},
                                                            {"102", "李四", "未交费", "22"},
                                                            {"103", "NULL", "未交费", "333"},
                                                            {"104", "张三", "未交费", "4444"},
                                                            {"105", "", "已交费", "55555"},
                                                            {"106", "王五", "已交费", "666666"}});
        const QAbstractItemModel *model = grid.view()->model();

        // Null and empty text merge into the single entry (空白), and the duplicate 张三 is offered
        // once, with values in pinyin order.
        QCOMPARE(grid.filterValues(Tenant), QStringList({"(空白)", "李四", "王五", "张三"}));
        QCOMPARE(grid.filterValues(State), QStringList({"未交费", "已交费"}));
        QVERIFY(!grid.isFiltered());

        grid.setFilter(State, {"未交费"});
        QCOMPARE(shown(grid, Room), QStringList({"102", "103", "104"}));
        QVERIFY(grid.isFiltered());
        QVERIFY(grid.isColumnFiltered(State));
        QVERIFY(!grid.isColumnFiltered(Tenant));
        QVERIFY(model->headerData(State, Qt::Horizontal, GridProxyModel::FilteredRole).toBool());
        QVERIFY(!model->headerData(Tenant, Qt::Horizontal, GridProxyModel::FilteredRole).toBool());
        QVERIFY(model->headerData(State, Qt::Horizontal, Qt::ToolTipRole)
                    .toString()
                    .contains("未交费"));
        // The other column offers only what the first filter lets through.
        QCOMPARE(grid.filterValues(Tenant), QStringList({"(空白)", "李四", "张三"}));

        // Filters on different columns combine: 未交费 and a tenant of 张三 or blank leaves 103 (null)
        // and 104 (张三).
        grid.setFilter(Tenant, {"张三", "(空白)"});
        QCOMPARE(shown(grid, Room), QStringList({"103", "104"}));
        // listedRows gives query rows in the grid's order, here the third and fourth.
        QCOMPARE(grid.listedRows(), QList<int>({2, 3}));
        QCOMPARE(grid.listedRowCount(), 2);
        grid.sortByColumn(Room, Qt::DescendingOrder);
        QCOMPARE(shown(grid, Room), QStringList({"104", "103"}));
        // A column's own filter does not narrow what it offers.
        QCOMPARE(grid.filterValues(State), QStringList({"未交费", "已交费"}));

        // Lifting the filters keeps the descending sort, so all six come back from 106 down.
        grid.clearFilters();
        QVERIFY(!grid.isFiltered());
        QCOMPARE(shown(grid, Room), QStringList({"106", "105", "104", "103", "102", "101"}));
        QVERIFY(!model->headerData(State, Qt::Horizontal, GridProxyModel::FilteredRole).toBool());

        // An empty set of values is a filter that passes nothing, unlike clearFilter, which lifts
        // the column's filter.
        grid.setFilter(Tenant, {});
        QCOMPARE(grid.listedRowCount(), 0);
        grid.clearFilter(Tenant);
        QCOMPARE(grid.listedRowCount(), 6);

        // A masked column keeps its values to itself.
        QVERIFY(
            !model->headerData(IdCard, Qt::Horizontal, GridProxyModel::FilterableRole).toBool());
        QVERIFY(grid.filterValues(IdCard).isEmpty());
        // A filter on a masked column is ignored, so the grid stays unfiltered and lists all six
        // rows.
        grid.setFilter(IdCard, {"******"});
        QVERIFY(!grid.isFiltered());
        QCOMPARE(grid.listedRowCount(), 6);
    }

    // The drop-down under a heading, driven as an operator does.
    void filterPopup_data() { engines_data(); }
    // The popup lists the values the grid offers for its column, all ticked when the column has no
    // filter.
    void filterPopup()
    {
        QFETCH(Engine, engine);
        Fixture f(engine);
        DataGrid &grid = f.grid("房号,承租人,状态", {{"101", "张三", "已交费"},
                                                     {"102", "李四", "未交费"},
                                                     {"103", "张三", "未交费"},
                                                     {"104", "王五", "未交费"}});
        show(grid);

        FilterPopup *popup = openFilterButton(grid, State);
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->values(), QStringList({"未交费", "已交费"}));
        QCOMPARE(popup->checkedValues(), popup->values());
        auto *list = popup->findChild<QListView *>("filterValues");
        QVERIFY(list);
        // Clicking the second entry, 已交费, unticks it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(popup->checkedValues(), QStringList({"未交费"}));
        QTest::mouseClick(popup->findChild<QPushButton *>("filterOk"), Qt::LeftButton);
        QCOMPARE(shown(grid, Room), QStringList({"102", "103", "104"}));
        QVERIFY(grid.isColumnFiltered(State));
        // The popup goes away after OK, maybe not at once, hence the retrying check.
        QTRY_VERIFY(!grid.findChild<FilterPopup *>());

        // A right-click on a heading opens it too; the search narrows the choice.
        QHeaderView *header = grid.view()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(Tenant) + 6, header->height() / 2);
        // The context menu event is sent to the header viewport directly, as a right-click would
        // deliver it.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &menu);
        popup = grid.findChild<FilterPopup *>();
        QVERIFY(popup);
        // With State at 未交费, only 102 to 104 count, so the popup offers these three tenants.
        QCOMPARE(popup->values(), QStringList({"李四", "王五", "张三"}));
        auto *search = popup->findChild<QLineEdit *>("filterSearch");
        // insert is used because a Chinese character cannot be typed as a single key click.
        search->insert(QStringLiteral("张")); // as an input method types it
        QCOMPARE(popup->findChild<QListView *>("filterValues")->model()->rowCount(), 1);
        // Return confirms the one value the search leaves, so only 103 (张三, 未交费) is listed.
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(shown(grid, Room), QStringList({"103"}));
        QCOMPARE(grid.filterValues(Tenant), QStringList({"李四", "王五", "张三"}));
        QTRY_VERIFY(!grid.findChild<FilterPopup *>());

        // Unticking everything leaves nothing to confirm; cancel changes nothing.
        popup = openFilterButton(grid, Tenant);
        QVERIFY(popup);
        // Reopened, the popup shows the filter in force, so the All box is partly checked.
        QCOMPARE(popup->checkedValues(), QStringList({"张三"}));
        auto *all = popup->findChild<QCheckBox *>("filterAll");
        QCOMPARE(all->checkState(), Qt::PartiallyChecked);
        // One click ticks all three values, a second unticks them all; with nothing ticked, OK is
        // disabled.
        all->click();
        QCOMPARE(popup->checkedValues().size(), 3);
        all->click();
        QVERIFY(popup->checkedValues().isEmpty());
        QVERIFY(!popup->findChild<QPushButton *>("filterOk")->isEnabled());
        QTest::mouseClick(popup->findChild<QPushButton *>("filterCancel"), Qt::LeftButton);
        QCOMPARE(shown(grid, Room), QStringList({"103"}));
        QTRY_VERIFY(!grid.findChild<FilterPopup *>());

        // Ticking every value lifts the column's filter.
        popup = openFilterButton(grid, Tenant);
        QVERIFY(popup);
        // Ticking every value lifts the column's filter instead of keeping one that passes all;
        // State's filter is untouched.
        popup->findChild<QCheckBox *>("filterAll")->click();
        QTest::mouseClick(popup->findChild<QPushButton *>("filterOk"), Qt::LeftButton);
        QVERIFY(!grid.isColumnFiltered(Tenant));
        QVERIFY(grid.isColumnFiltered(State));
        QTRY_VERIFY(!grid.findChild<FilterPopup *>());

        popup = openFilterButton(grid, Tenant);
        QVERIFY(popup);
        // Clear all lifts the filters of every column, not just the one whose popup is open.
        QTest::mouseClick(popup->findChild<QPushButton *>("filterClearAll"), Qt::LeftButton);
        QVERIFY(!grid.isFiltered());
        QCOMPARE(grid.listedRowCount(), 4);
    }

    // Count and exact sums of the rows listed, under their columns wherever these are.
    void footer_data() { engines_data(); }
    // Footer figures are taken over the listed rows; the grid is narrow so it must scroll
    // sideways.
    void footer()
    {
        QFETCH(Engine, engine);
        Fixture f(engine);
        DataGrid &grid =
            f.grid("房号,状态,合计,上次电数", {{"101", "未交费", "0.1", "2000000000"},
                                               {"102", "未交费", "0.2", "2000000000"},
                                               {"103", "未交费", "NULL", "7"},
                                               {"104", "已交费", "1234567.8901", "1"}});
        Query &q = f.query();
        show(grid, 420);

        QCOMPARE(grid.footerText(Room), QStringLiteral("4"));
        // Sums are decimal: 0.1 + 0.2 + 1234567.8901 = 1234568.1901, with the null skipped; a
        // double sum of 0.1 and 0.2 would not give exactly 0.3.
        QCOMPARE(grid.footerText(Total), QStringLiteral("1234568.1901"));
        // 2000000000 × 2 + 7 + 1 = 4000000008, beyond a 32-bit int, so the sum must not overflow.
        QCOMPARE(grid.footerText(Meter), QStringLiteral("4000000008"));
        QCOMPARE(grid.footerText(Tenant), QString());

        grid.setFilter(State, {"未交费"});
        // Under the filter only 101 to 103 count: 0.1 + 0.2 + null = 0.3, and 2000000000 × 2 + 7 =
        // 4000000007.
        QCOMPARE(grid.footerText(Room), QStringLiteral("3"));
        QCOMPARE(grid.footerText(Total), QStringLiteral("0.3"));
        QCOMPARE(grid.footerText(Meter), QStringLiteral("4000000007"));

        // An edited row counts with its new amount.
        q.moveTo(0);
        q.edit();
        q.setValue(u"合计", QStringLiteral("0.15"));
        q.post();
        QCOMPARE(grid.footerText(Total), QStringLiteral("0.35"));

        auto *footer = grid.findChild<GridFooter *>();
        QVERIFY(footer);
        QVERIFY(footer->isVisible());
        QTableView *view = grid.view();
        QHeaderView *header = view->horizontalHeader();
        auto aligned = [&](int column) {
            // A footer cell lines up when its global left edge and its width match those of its
            // heading.
            const int cell = footer->mapToGlobal(footer->cellRect(column).topLeft()).x();
            const int heading =
                view->viewport()
                    ->mapToGlobal(QPoint(header->sectionViewportPosition(column), 0))
                    .x();
            return cell == heading &&
                   footer->cellRect(column).width() == header->sectionSize(column);
        };
        QVERIFY(aligned(Total));
        // Widening Room shifts Total to the right; the footer must follow the header's section
        // sizes.
        header->resizeSection(Room, 140);
        QVERIFY(aligned(Total));
        // The scroll bar sits under the footer and scrolls rows, headings and footer together.
        auto *bar = grid.findChild<QScrollBar *>("horizontalScrollBar");
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(bar->geometry().top() >= footer->geometry().bottom());
        // Lets paints left over from the resize pass, so the counter only sees those caused by
        // scrolling.
        QTest::qWait(50); // paints pending from the resize go first
        int paints = 0;
        PaintCounter counter(footer, &paints);
        bar->setValue(bar->maximum());
        QCOMPARE(view->horizontalScrollBar()->value(), bar->maximum());
        QTRY_VERIFY(paints > 0);
        // At the far right, Room has scrolled off to the left while Meter still lines up.
        QVERIFY(header->sectionViewportPosition(Room) < 0);
        QVERIFY(aligned(Meter));
        // Moving Meter to the first visual place; footer cells follow the header's visual order,
        // not the model's.
        header->moveSection(header->visualIndex(Meter), 0);
        QVERIFY(aligned(Meter));
        QVERIFY(aligned(Total));

        // No footer line when no column asks for one.
        grid.setColumns({{"房号", "房号"}, {"合计", "合计"}});
        QVERIFY(!footer->isVisible());
    }

    // Selecting a line moves the query; the query moving selects its line; through sorting and
    // filtering, and without disturbing a window's own pass over the rows.
    void currentRowSync_data() { engines_data(); }
    // Six rows; the filters and clicks below use their Total and State values.
    void currentRowSync()
    {
        QFETCH(Engine, engine);
        Fixture f(engine);
        DataGrid &grid = f.grid("房号,状态,合计", {{"101", "未交费", "30"},
                                                   {"102", "已交费", "10"},
                                                   {"103", "未交费", "50"},
                                                   {"104", "未交费", "20"},
                                                   {"105", "已交费", "40"},
                                                   {"106", "未交费", "60"}});
        Query &q = f.query();
        show(grid);
        // Right after showing, the grid selects the query's current row, row 0.
        QCOMPARE(selectedQueryRow(grid), 0);

        clickHeading(grid, Total);
        QCOMPARE(shown(grid, Room), QStringList({"102", "104", "101", "105", "103", "106"}));
        QCOMPARE(q.text(u"房号"), QStringLiteral("101")); // sorting does not move the query
        QCOMPARE(grid.view()->currentIndex().row(), 2);

        clickRow(grid, 0);
        QCOMPARE(q.text(u"房号"), QStringLiteral("102"));
        QTest::keyClick(grid.view(), Qt::Key_Down);
        QCOMPARE(q.text(u"房号"), QStringLiteral("104"));
        // Ctrl+End selects the last line, 106, and the query follows.
        QTest::keyClick(grid.view(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(q.text(u"房号"), QStringLiteral("106"));

        q.moveTo(2); // 103
        QCOMPARE(grid.view()->currentIndex().row(), 4);
        QCOMPARE(selectedQueryRow(grid), 2);

        // Filtered out: the next line that stays listed, as the list was, becomes current.
        clickRow(grid, 3); // 105
        QCOMPARE(q.text(u"房号"), QStringLiteral("105"));
        // 105 is 已交费 and filtered out; in the list as it was, 102, 104, 101, 105, 103, 106, the
        // next line still listed is 103.
        grid.setFilter(State, {"未交费"});
        QCOMPARE(shown(grid, Room), QStringList({"104", "101", "103", "106"}));
        QCOMPARE(q.text(u"房号"), QStringLiteral("103"));
        QCOMPARE(selectedQueryRow(grid), q.recNo());
        // ... else the line before it.
        clickRow(grid, 3); // 106
        // Now 106 is filtered out and nothing follows it, so the line before it, 103, becomes
        // current.
        grid.setFilter(Room, {"101", "103"});
        QCOMPARE(shown(grid, Room), QStringList({"101", "103"}));
        QCOMPARE(q.text(u"房号"), QStringLiteral("103"));
        grid.clearFilter(Room);

        // The query moving onto a row not listed leaves no selection and is not moved back.
        QCoreApplication::processEvents();
        q.first();
        QCOMPARE(selectedQueryRow(grid), 0); // a single move shows at once
        // Query row 1 is 102, filtered out by State; the selection empties later and the query
        // stays on row 1.
        q.next();
        QCOMPARE(q.recNo(), 1);
        QTRY_VERIFY(grid.view()->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(q.recNo(), 1);
        // A window's pass over every row, filtered or not: the view shows where it ends.
        int seen = 0;
        // Visits all six query rows, the filtered ones too, and ends with recNo 5 (106); the grid
        // selects it once the pass is over.
        for (q.first(); !q.eof(); q.next())
            ++seen;
        QCOMPARE(seen, 6);
        QCOMPARE(q.recNo(), 5);
        QTRY_COMPARE(selectedQueryRow(grid), 5);

        // Reopened on a row not listed: the window's handler sees the row it opened on, then the
        // grid settles on a listed one.
        q.moveTo(1);
        // refresh keeps recNo at 1 right away; only afterwards does the grid move the query to a
        // listed row.
        q.refresh();
        QCOMPARE(q.recNo(), 1);
        QTRY_VERIFY(grid.listedRows().contains(q.recNo()));
        QCOMPARE(selectedQueryRow(grid), q.recNo());
        QCOMPARE(shown(grid, Room), QStringList({"104", "101", "103", "106"}));

        // With the filters lifted, the same query row stays selected and all six are listed.
        grid.clearFilters();
        const int before = q.recNo();
        QCOMPARE(selectedQueryRow(grid), before);
        QCOMPARE(grid.listedRowCount(), 6);
    }

    // A pending edit that cannot be stored keeps the query, and the selection, where they are.
    void refusedMove_data() { engines_data(); }
    // The row under the pending edit is deleted behind the query's back, so storing the edit
    // fails.
    void refusedMove()
    {
        QFETCH(Engine, engine);
        ScriptedPrompts prompts;
        Fixture f(engine);
        DataGrid &grid = f.grid("房号,合计", {{"101", "1"}, {"102", "2"}});
        Query &q = f.query();
        grid.setPrompts(&prompts);
        show(grid);
        q.edit();
        q.setValue(u"合计", QStringLiteral("5"));
        f.connection().execute("delete from 收费表 where 房号='101'");
        // The scripted prompts expect one message, the one shown when storing fails.
        prompts.expectMessage();
        clickRow(grid, 1);
        QVERIFY(prompts.verify());
        // The move is refused: the query stays on row 0 in Edit state and the selection returns
        // there.
        QCOMPARE(q.recNo(), 0);
        QCOMPARE(q.state(), Query::State::Edit);
        QTRY_COMPARE(selectedQueryRow(grid), 0);
    }

    // Delete asks first, only where the window allows it, and removes the stored row shown.
    void deleteRow_data() { engines_data(); }
    void deleteRow()
    {
        QFETCH(Engine, engine);
        ScriptedPrompts prompts;
        Fixture f(engine);
        DataGrid &grid =
            f.grid("房号,合计", {{"101", "30"}, {"102", "10"}, {"103", "50"}, {"104", "20"}});
        Query &q = f.query();
        grid.setPrompts(&prompts);
        show(grid);
        grid.sortByColumn(Total, Qt::DescendingOrder);
        QCOMPARE(shown(grid, Room), QStringList({"103", "101", "104", "102"}));
        clickRow(grid, 1);
        QCOMPARE(q.text(u"房号"), QStringLiteral("101"));

        // Deleting is off by default, so the key asks nothing and removes nothing.
        QTest::keyClick(grid.view(), Qt::Key_Delete); // not allowed here: nothing asked
        QVERIFY(prompts.verify());
        QVERIFY(prompts.log().isEmpty());
        QCOMPARE(f.count("1=1"), 4);

        grid.setDeleteEnabled(true);
        // The question is answered no, so nothing is removed.
        prompts.expectQuestion("Delete record?", false);
        QTest::keyClick(grid.view(), Qt::Key_Delete);
        QVERIFY(prompts.verify());
        QCOMPARE(f.count("1=1"), 4);
        QCOMPARE(grid.listedRowCount(), 4);

        // Answered yes: 101 is removed from the table and from the list.
        prompts.expectQuestion("Delete record?", true);
        QTest::keyClick(grid.view(), Qt::Key_Delete);
        QVERIFY(prompts.verify());
        QCOMPARE(f.count("1=1"), 3);
        QCOMPARE(f.count("房号='101'"), 0);
        QCOMPARE(shown(grid, Room), QStringList({"103", "104", "102"}));
        // The line that took its place is the current row.
        QCOMPARE(q.text(u"房号"), QStringLiteral("104"));
        QCOMPARE(selectedQueryRow(grid), q.recNo());
        QCOMPARE(grid.view()->currentIndex().row(), 1);

        // A row another copy deleted meanwhile: the message, nothing else removed.
        f.connection().execute("delete from 收费表 where 房号='104'");
        prompts.expectQuestion("Delete record?", true);
        prompts.expectMessage();
        QVERIFY(!grid.deleteCurrentRow());
        QVERIFY(prompts.verify());
        QCOMPARE(f.count("1=1"), 2);
        QCOMPARE(grid.listedRowCount(), 3);
    }

    // Nothing is edited in the grid; Enter and a double click hand the row to the window.
    void noInPlaceEditing_data() { engines_data(); }
    void noInPlaceEditing()
    {
        QFETCH(Engine, engine);
        Fixture f(engine);
        DataGrid &grid = f.grid("房号,承租人,合计", {{"101", "张三", "30"}, {"102", "李四", "10"}});
        Query &q = f.query();
        show(grid);
        grid.sortByColumn(Total);
        QSignalSpy activated(&grid, &DataGrid::rowActivated);
        QTableView *view = grid.view();
        for (int c = 0; c < view->model()->columnCount(); ++c)
            QVERIFY(!(view->model()->index(0, c).flags() & Qt::ItemIsEditable));

        // The click and double click land on 102's Tenant cell; one rowActivated carries its query
        // row, 1.
        const QModelIndex cell = view->model()->index(0, Tenant);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toInt(), 1); // 102, the query's second row
        QCOMPARE(q.recNo(), 1);
        // F2 and typing open no editor, so the query stays in Browse with 李四 unchanged.
        QTest::keyClick(view, Qt::Key_F2);
        QTest::keyClicks(view, "x");
        QVERIFY(!view->isPersistentEditorOpen(cell));
        QVERIFY(view->findChildren<QLineEdit *>().isEmpty());
        QCOMPARE(q.state(), Query::State::Browse);
        QCOMPARE(q.text(u"承租人"), QStringLiteral("李四"));

        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(activated.count(), 2);
        QCOMPARE(activated.at(1).at(0).toInt(), 0);
    }

    // What each display kind shows.
    void displayKinds_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("right");
        // One row per engine and kind; display is the grid's text and right says whether it aligns
        // right.
        for (Engine e : TestDatabase::engines()) {
            const QString n = TestDatabase::engineName(e) + u' ';
            auto row = [&](const char *name, int column, const QString &stored,
                           const QString &display, bool right) {
                QTest::newRow(qPrintable(n + QString::fromUtf8(name)))
                    << e << column << stored << display << right;
            };
            row("currency", Total, "1234567.8901", "1234567.8901", true);
            // Trailing zeros are dropped: 12.50 shows as 12.5.
            row("currency trailing zeros", Total, "12.50", "12.5", true);
            row("date", PaidOn, "2024-02-29", "2024-02-29", false);
            row("masked", IdCard, "110105", "******", false);
            // A memo shows its first line with an ellipsis when more lines follow, whether the
            // breaks are CRLF or LF.
            row("memo first line", Note, "第一行\r\n第二行", "第一行…", false);
            // A single line followed only by a newline shows without an ellipsis.
            row("memo one line", Note, "只有一行\n", "只有一行", false);
            row("plain integer", Meter, "42", "42", true);
            row("plain text", Tenant, "张三", "张三", false);
            row("null", Tenant, QString(), "", false);
        }
    }
    void displayKinds()
    {
        QFETCH(Engine, engine);
        QFETCH(int, column);
        QFETCH(QString, stored);
        QFETCH(QString, display);
        QFETCH(bool, right);
        Fixture f(engine);
        // The query reads no stored rows here, so the appended row is row 0.
        Query &q = f.open("select top 1 * from 收费表");
        q.append();
        q.setValue(u"房号", QStringLiteral("1"));
        // For the null case the field is never set, so it stays null.
        if (!stored.isNull())
            q.setValue(chargeColumns().at(column).field, stored);
        q.post();
        DataGrid grid;
        grid.setColumns(chargeColumns());
        grid.setQuery(&q);
        const QModelIndex cell = grid.view()->model()->index(0, column);
        QCOMPARE(cell.data().toString(), display);
        QCOMPARE(bool(cell.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight), right);
        // A cut memo's tooltip holds the whole stored text, line breaks included.
        if (column == Note && display.endsWith(u"…"))
            QCOMPARE(cell.data(Qt::ToolTipRole).toString(), stored);
    }

    // Hidden columns, a field the result set lacks, every result column when none are given.
    void columnSetUp_data() { engines_data(); }
    void columnSetUp()
    {
        QFETCH(Engine, engine);
        Fixture f(engine);
        f.insert("房号,承租人", {{"101", "张三"}, {"102", "李四"}});
        Query &q = f.open();
        DataGrid grid;
        // Heading and field differ, the second column is hidden, and the third names a field the
        // result set lacks.
        grid.setColumns({{"房号", "房间", 70},
                         {"承租人", "承租人", 80, Kind::Plain, false},
                         {"没有的字段", "缺", 50, Kind::Plain, true, Footer::Sum}});
        grid.setQuery(&q);
        show(grid);
        QTableView *view = grid.view();
        QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("房间"));
        QCOMPARE(view->horizontalHeader()->sectionSize(0), 70);
        QVERIFY(view->isColumnHidden(1));
        // A missing field shows empty text in every row.
        QCOMPARE(view->model()->index(0, 2).data().toString(), QString());
        QCOMPARE(grid.filterValues(2), QStringList({"(空白)"}));
        // Every value in the missing column is equal, so the descending sort leaves the query's
        // order.
        grid.sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(shown(grid, 0), QStringList({"101", "102"}));
        grid.setFilter(2, {"(空白)"});
        QCOMPARE(grid.listedRowCount(), 2);
        // Summing a field that does not exist gives 0.
        QCOMPARE(grid.footerText(2), QStringLiteral("0"));

        // With no columns given, the grid takes every result column, using the field name as
        // heading, once the query reopens.
        grid.setColumns({});
        q.setSql("select 房号, 承租人 from 收费表 order by 房号");
        q.open();
        QCOMPARE(view->model()->columnCount(), 2);
        QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("承租人"));
        QCOMPARE(shown(grid, 1), QStringList({"张三", "李四"}));
        QVERIFY(!view->isColumnHidden(1));

        q.setSql("select * from 日志");
        q.open();
        // A table with different fields still gives one grid column per result column.
        QCOMPARE(view->model()->columnCount(), q.columnCount());
        // Columns set after opening apply at once; the Date kind shows only the date of a
        // datetime.
        grid.setColumns({{"日期", "日期", 90, Kind::Date}, {"事件", "事件"}});
        f.connection().execute("insert into 日志(事件,日期) values('登录','2008-03-05 09:05:03')");
        q.refresh();
        QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("2008-03-05"));
    }

    // Column widths, hidden columns and the sort survive filtering and a reopened query.
    void layoutSurvives_data() { engines_data(); }
    // Tenant is hidden from the start, and Total gets a width of 150.
    void layoutSurvives()
    {
        QFETCH(Engine, engine);
        Fixture f(engine);
        QList<GridColumn> columns = chargeColumns();
        columns[Tenant].visible = false;
        DataGrid &grid = f.grid(
            "房号,状态,合计",
            {{"101", "未交费", "3"}, {"102", "已交费", "1"}, {"103", "未交费", "2"}}, columns);
        Query &q = f.query();
        show(grid);
        QHeaderView *header = grid.view()->horizontalHeader();
        header->resizeSection(Total, 150);
        clickHeading(grid, Total);
        grid.setFilter(State, {"未交费"});
        // After the filter and a refresh, 102 (已交费) is gone and 103 (2) comes before 101 (3).
        q.refresh();
        QCOMPARE(header->sectionSize(Total), 150);
        QVERIFY(grid.view()->isColumnHidden(Tenant));
        QCOMPARE(shown(grid, Room), QStringList({"103", "101"}));
        QCOMPARE(header->sortIndicatorSection(), Total);
        f.connection().execute("insert into 收费表(房号,状态,合计) values('104','未交费','0.5')");
        // Reopening keeps the sort: the new 104 with 0.5 comes first and the width stays 150.
        q.open();
        QCOMPARE(shown(grid, Room), QStringList({"104", "103", "101"}));
        QCOMPARE(header->sectionSize(Total), 150);
    }

    // A row the query appends shows at the end and is selected, whatever the sort and filter.
    void appendedRow_data() { engines_data(); }
    // Ascending by Total with State at 未交费 lists 103 and 101.
    void appendedRow()
    {
        QFETCH(Engine, engine);
        Fixture f(engine);
        DataGrid &grid =
            f.grid("房号,状态,合计",
                   {{"101", "未交费", "3"}, {"102", "已交费", "1"}, {"103", "未交费", "2"}});
        Query &q = f.query();
        show(grid);
        grid.sortByColumn(Total);
        grid.setFilter(State, {"未交费"});
        // The appended row, with no Total and no State, is still listed, at the end and selected,
        // and the footer counts it.
        q.append();
        q.setValue(u"房号", QStringLiteral("109"));
        QCOMPARE(shown(grid, Room), QStringList({"103", "101", "109"}));
        QCOMPARE(selectedQueryRow(grid), 3);
        QCOMPARE(grid.footerText(Room), QStringLiteral("3"));
        // Cancelling removes it; the grid then settles on a listed row, which may take a moment.
        q.cancel();
        QCOMPARE(shown(grid, Room), QStringList({"103", "101"}));
        QTRY_VERIFY(grid.listedRows().contains(q.recNo()));
        QTRY_COMPARE(selectedQueryRow(grid), q.recNo());
    }

    // The query is destroyed while the grid lives: the grid clears its query and lists nothing,
    // and the Room count shows 0.
    void queryGoesFirst()
    {
        Fixture f(Engine::SQLite);
        f.insert("房号", {{"101"}});
        f.open();
        DataGrid grid;
        grid.setColumns(chargeColumns());
        std::unique_ptr<Query> q = f.takeQuery();
        grid.setQuery(q.get());
        QCOMPARE(grid.listedRowCount(), 1);
        q.reset();
        QCOMPARE(grid.query(), nullptr);
        QCOMPARE(grid.listedRowCount(), 0);
        QCOMPARE(grid.footerText(Room), QStringLiteral("0"));
    }

    // The list as shown, printed through the preview into a PDF with Chinese text.
    void print_data() { engines_data(); }
    // Prints 150 rows, of which 75 are listed, in descending Room order, with Note hidden under
    // its own heading and value.
    void print()
    {
        QFETCH(Engine, engine);
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
        QVERIFY2(!pdftotext.isEmpty() && !pdfinfo.isEmpty(),
                 "poppler-utils (scripts/packages.txt) is missing");
        Fixture f(engine);
        const QStringList names{"张三", "李四", "王五"};
        QList<QStringList> rows;
        for (int i = 1; i <= 150; ++i) {
            // Room numbers are padded to three digits, so 7 gives R007; odd numbers are 未交费 and
            // Total is i.5.
            rows << QStringList{QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')), names[i % 3],
                                i % 2 ? "未交费" : "已交费", QString::number(i) + ".5",
                                "隐藏列的值"};
        }
        QList<GridColumn> columns = chargeColumns();
        columns[Note].visible = false;
        columns[Note].heading = "不该打印";
        DataGrid &grid = f.grid("房号,承租人,状态,合计,备注", rows, columns);
        grid.setFilter(State, {"未交费"});
        grid.sortByColumn(Room, Qt::DescendingOrder);
        QCOMPARE(grid.listedRowCount(), 75);

        QTemporaryDir dir;
        const QString pdf = dir.filePath("list.pdf");
        ScriptedPrompts prompts;
        // The scripted preview confirms with this title and writes the PDF to the given path.
        prompts.expectPreview("催款提醒列表", pdf);
        grid.print(prompts, &grid, "催款提醒列表");
        QVERIFY(prompts.verify());
        QVERIFY(QFileInfo(pdf).size() > 0);

        const QRegularExpression pagesLine(QStringLiteral("Pages:\\s+(\\d+)"));
        // pdfinfo reports the page count; with 75 rows it must be at least two.
        const int pages = pagesLine.match(run(pdfinfo, {pdf})).captured(1).toInt();
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        const QString text = run(pdftotext, {"-layout", pdf, "-"});
        QVERIFY2(text.contains("催款提醒列表"), qPrintable(text.left(500)));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("总数:\\s*75"))));
        // 房号 appears in no other printed text, so its count equals the page count only if the
        // headings repeat on every page.
        QCOMPARE(text.count("房号"), pages); // the headings again on every page
        QVERIFY(text.contains("承租人"));
        QVERIFY(text.contains("张三"));
        QVERIFY(text.contains("149.5"));
        QVERIFY(!text.contains("不该打印"));
        QVERIFY(!text.contains("隐藏列的值"));
        // R002 is even, so 已交费, and must not be printed; R149 before R001 shows the descending
        // sort.
        QVERIFY(!text.contains("R002"));                      // filtered out
        QVERIFY(text.indexOf("R149") < text.indexOf("R001")); // in the order shown
        // Both placeholders are the page count, so this matches the label on the last page.
        QVERIFY(text.contains(QRegularExpression(
            QStringLiteral("第\\s*%1\\s*页\\s*/\\s*共\\s*%1\\s*页").arg(pages))));
    }

    // Nothing listed still prints the title, the headings and a count of nought on one page.
    void printEmpty_data() { engines_data(); }
    // 101 is 已交费, so the filter leaves nothing listed.
    void printEmpty()
    {
        QFETCH(Engine, engine);
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        QVERIFY2(!pdftotext.isEmpty(), "poppler-utils (scripts/packages.txt) is missing");
        Fixture f(engine);
        DataGrid &grid = f.grid("房号,状态", {{"101", "已交费"}});
        grid.setFilter(State, {"未交费"});
        QTemporaryDir dir;
        const QString pdf = dir.filePath("empty.pdf");
        ScriptedPrompts prompts;
        prompts.expectPreview("合同到期提醒", pdf);
        // Printing here is given no parent widget.
        grid.print(prompts, nullptr, "合同到期提醒");
        QVERIFY(prompts.verify());
        const QString text = run(pdftotext, {"-layout", pdf, "-"});
        QVERIFY2(text.contains("合同到期提醒"), qPrintable(text));
        // 交费日期 has no data in this test; its heading shows that every visible column is printed.
        QVERIFY(text.contains("交费日期"));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("总数:\\s*0"))));
        QVERIFY(!text.contains("101"));
        // pdftotext ends each page with a form feed, so one form feed means one page.
        QCOMPARE(text.count(u'\f'), 1); // one page
    }
};

// Builds the application and runs each private slot, once per data row.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
