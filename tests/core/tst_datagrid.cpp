/*
 * Tests the DataGrid widget against an in-memory table whose rows come from the test fixture,
 * together with the number formatting and statement trimming it relies on. Most cases set column
 * descriptions first and then fill the grid in one of two ways: with its own query through
 * showQuery, or with a caller's model through setSourceModel. The assertions then read back cell
 * text, footer totals, sort markers, the statement the model last ran, and the prompter's
 * messages. The footer expectations fit money amounts of 1.25 × (id − 8): id 1 gives -8.75, id 8
 * gives 0.00 and id 10 gives 2.50.
 */
#include "ExactMoney.h"
#include "GridFixture.h"
#include "TestEnvironment.h"
#include "db/StatementText.h"
#include "ui/DataGrid.h"
#include "ui/DisplayFormat.h"
#include "ui/GridFooter.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

namespace {

// Every footer and sorting case starts from this statement, so sort clauses and WHERE parts are
// appended to it directly.
const QString AllRows = QStringLiteral("SELECT id, name, money, qty, rate FROM GridRows");

// Columns for the footer cases: a fixed footer text, a money sum, a row count, and one column with
// no footer, which should read back empty.
QList<GridColumn> footerColumns()
{
    // A "|" in a title splits a group title from a sub-title, so the name and money columns share
    // one group heading.
    return {
        GridColumn("name", "顾客|姓名").withFooterText("合计："),
        GridColumn("money", "顾客|金额").withFormat("￥#,##0.00").withFooterSum(),
        GridColumn("qty", "数量").withFooterCount(),
        GridColumn("rate", "折扣").withFormat("##%"),
    };
}

// Only the name and money columns carry sort clauses; clicking id or qty must not sort.
QList<GridColumn> sortableColumns()
{
    return {
        GridColumn("id", "编号"),
        GridColumn("name", "顾客|姓名").sortable(" order by name ASC", " order by name DESC"),
        GridColumn("money", "顾客|金额").sortable(" order by money ASC", " order by money DESC"),
        GridColumn("qty", "数量"),
    };
}

// Reads the statement that actually ran. This can differ from the grid's stored query once a sort
// clause has been appended.
QString executedStatement(const DataGrid &grid)
{
    // Gives an empty string when the source model is not a QSqlQueryModel or there is no model
    // yet.
    const auto *model = qobject_cast<QSqlQueryModel *>(grid.sourceModel());
    return model ? model->query().lastQuery() : QString();
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT

private slots:
    // --- display formats ----------------------------------------------------------------

    void numberFormats_data()
    {
        // Each row feeds one format, one double and the exact text format::number must produce.
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("money thousands") << "￥#,##0.00" << 1234.5 << "￥1,234.50";
        QTest::newRow("money zero") << "￥#,##0.00" << 0.0 << "￥0.00";
        // A minus sign goes before the currency sign, not between the sign and the digits.
        QTest::newRow("money negative") << "￥#,##0.00" << -5.0 << "-￥5.00";
        QTest::newRow("money millions") << "￥#,##0.00" << 1234567.891 << "￥1,234,567.89";
        // The double nearest 1.005 lies just below it, yet the result is ￥1.01, so rounding
        // follows the decimal value rather than the binary one.
        QTest::newRow("money rounds decimal half up") << "￥#,##0.00" << 1.005 << "￥1.01";
        // -0.001 rounds to zero and must lose its minus sign instead of showing -￥0.00.
        QTest::newRow("money tiny negative is zero") << "￥#,##0.00" << -0.001 << "￥0.00";
        // "#" places after the point are optional: trailing zeros drop, and with no fraction the
        // point drops too, as in ￥1,234.
        QTest::newRow("optional decimals") << "￥###,###.##" << 1234.5 << "￥1,234.5";
        QTest::newRow("optional decimals whole") << "￥###,###.##" << 1234.0 << "￥1,234";
        QTest::newRow("optional decimals zero") << "￥###,###.##" << 0.0 << "￥0";
        QTest::newRow("optional decimals fraction") << "￥###,###.##" << 0.5 << "￥0.5";
        QTest::newRow("optional decimals rounding") << "￥#,###.##" << 12.345 << "￥12.35";
        // "%" appends the sign without scaling: 85 shows as 85%, not 8500%.
        QTest::newRow("percent") << "##%" << 85.0 << "85%";
        QTest::newRow("percent rounds") << "##%" << 85.5 << "86%";
        QTest::newRow("percent full") << "###%" << 100.0 << "100%";
        // "#" does not pad, so 7 under "###%" is just 7%, while "000" below pads 7 to 007.
        QTest::newRow("percent three digits small") << "###%" << 7.0 << "7%";
        QTest::newRow("two decimals") << "0.00" << 0.9 << "0.90";
        QTest::newRow("two decimals whole") << "0.00" << 95.0 << "95.00";
        QTest::newRow("grouped decimals") << "#,##0.00" << 1000000.0 << "1,000,000.00";
        QTest::newRow("grouped negative") << "#,##0.00" << -1234.567 << "-1,234.57";
        // Half rounds away from zero in both directions: 2.5 gives 3 and -2.5 gives -3.
        QTest::newRow("whole number") << "0" << 2.5 << "3";
        QTest::newRow("whole negative") << "0" << -2.5 << "-3";
        QTest::newRow("leading zeros") << "000" << 7.0 << "007";
        // An empty format falls back to format::general.
        QTest::newRow("no placeholder is general") << "" << 26.6 << "26.6";
    }
    void numberFormats()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        // format::number is the function under test here, called directly without a grid.
        QCOMPARE(format::number(format, value), expected);
    }

    void generalForm_data()
    {
        // The general form is the shortest text that reads back as the value, with no exponent at
        // either end of the range.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 38.0 << "38";
        QTest::newRow("one decimal") << 26.6 << "26.6";
        // 0.1 + 0.2 is 0.30000000000000004 in binary, and it must still show as 0.3.
        QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("fraction") << 0.85 << "0.85";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("large without exponent") << 1e16 << "10000000000000000";
        QTest::newRow("small without exponent") << 0.000015 << "0.000015";
        QTest::newRow("zero") << 0.0 << "0";
        // Negative zero shows without a sign.
        QTest::newRow("negative zero") << -0.0 << "0";
    }
    void generalForm()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(format::general(value), expected);
    }

    void displayText_data()
    {
        // display takes a QVariant, so nulls, text and integers are covered next to doubles.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << "￥#,##0.00" << QVariant() << "";
        // Text that is not a number passes through untouched even under a number format.
        QTest::newRow("text under a number format") << "0.00" << QVariant("无") << "无";
        // Text that parses as a number is formatted like a number: "12.5" under "0.00" gives
        // 12.50.
        QTest::newRow("numeric text") << "0.00" << QVariant("12.5") << "12.50";
        QTest::newRow("double without format") << "" << QVariant(26.6) << "26.6";
        QTest::newRow("noisy double without format") << "" << QVariant(0.1 + 0.2) << "0.3";
        QTest::newRow("integer") << "" << QVariant(qlonglong(42)) << "42";
        QTest::newRow("text without format") << "" << QVariant("2026-12-12") << "2026-12-12";
        // An integer value under a percent format is handled the same way as a double.
        QTest::newRow("discount") << "##%" << QVariant(95) << "95%";
    }
    void displayText()
    {
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(format::display(format, value), expected);
    }

    // --- footer --------------------------------------------------------------------------

    void footers_data()
    {
        // rows sets how many fixture rows exist; ownQuery picks between the grid's own query and a
        // caller's QSqlQueryModel, and both paths must give the same totals.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("ownQuery");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("count");
        QTest::newRow("own query, empty") << 0 << true << "￥0.00" << "0";
        QTest::newRow("own query, 3 rows") << 3 << true << "-￥22.50" << "3";
        // 600 rows: 1.25 × (180300 − 4800) = 219,375.00.
        QTest::newRow("own query, 600 rows") << 600 << true << "￥219,375.00" << "600";
        QTest::newRow("caller model, empty") << 0 << false << "￥0.00" << "0";
        QTest::newRow("caller model, 3 rows") << 3 << false << "-￥22.50" << "3";
        QTest::newRow("caller model, 600 rows") << 600 << false << "￥219,375.00" << "600";
    }
    void footers()
    {
        QFETCH(int, rows);
        QFETCH(bool, ownQuery);
        QFETCH(QString, sum);
        QFETCH(QString, count);
        // Each data row gets a fresh environment, so the table holds exactly the given number of
        // rows.
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, rows));
        DataGrid grid;
        grid.setColumns(footerColumns());
        // Declared outside the branch so the caller model outlives the grid's use of it in the
        // caller-model case.
        QSqlQueryModel callerModel;
        if (ownQuery) {
            QVERIFY(grid.showQuery(env.db(), AllRows));
        } else {
            callerModel.setQuery(AllRows, env.db());
            grid.setSourceModel(&callerModel);
        }
        // Footer columns alone turn the footer on, whichever way the rows arrive.
        QVERIFY(grid.footerVisible());
        QCOMPARE(grid.footerText(0), QStringLiteral("合计："));
        QCOMPARE(grid.footerText(1), sum);
        QCOMPARE(grid.footerText(2), count);
        // The rate column has no footer, so its footer text is empty rather than a zero.
        QCOMPARE(grid.footerText(3), QString());
        // The model fetches rows in batches, so fewer than 600 are loaded; the footer's 600 shows
        // its totals do not come from counting loaded rows.
        if (ownQuery && rows == 600) // totals over every row, while rows still load lazily
            QVERIFY(grid.model()->rowCount() < 600);
    }

    // A sum of money is whole cents: a thousand amounts of ￥0.01 add up to ￥10.00 exactly, not to
    // the 9.99999999999983 their binary values make, whether the grid adds them up itself or the
    // database does.
    void moneySumsAreWholeCents()
    {
        // Both the grid's own query and a caller's model must reach exactly 10.0.
        for (const bool ownQuery : {true, false}) {
            TestEnvironment env;
            QVERIFY(env.exec("CREATE TABLE Cents (amount REAL, weight REAL)"));
            // A recursive CTE inserts the same row 1000 times without a loop in C++.
            QVERIFY(env.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
                             " INSERT INTO Cents SELECT 0.01, 0.01 FROM n"));
            DataGrid grid;
            grid.setColumns({GridColumn("amount", "金额").asMoney().withFooterSum(),
                             GridColumn("weight", "重量").withFormat("0.00").withFooterSum()});
            QSqlQueryModel callerModel;
            const QString statement = QStringLiteral("SELECT amount, weight FROM Cents");
            if (ownQuery) {
                QVERIFY(grid.showQuery(env.db(), statement));
            } else {
                callerModel.setQuery(statement, env.db());
                grid.setSourceModel(&callerModel);
            }
            // The money column (asMoney) must give exactly 10.0 as a value, not only as rounded
            // text.
            QCOMPARE(grid.footerValue(0), std::optional<double>(10.0));
            QCOMPARE(grid.footerText(0), QStringLiteral("￥10.00"));
            // Other numbers are summed as they are.
            QVERIFY(grid.footerValue(1) && *grid.footerValue(1) != 10.0);
        }
    }

    // Checks the footer widget itself once the grid is on screen: its texts, the column width and
    // where it sits.
    void footerRowOnScreenShowsTotalsAndFits()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 600));
        DataGrid grid;
        grid.setColumns(footerColumns());
        // The query runs before show(), so the footer must still fill in once the grid appears.
        QVERIFY(grid.showQuery(env.db(), AllRows)); // queried before the grid is shown
        grid.resize(600, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        auto *footer = grid.findChild<GridFooter *>();
        QVERIFY(footer && footer->isVisible());
        // The footer texts may arrive only after further events are processed, so the comparison
        // retries until they do.
        QTRY_COMPARE(footer->texts().value(1), QStringLiteral("￥219,375.00"));
        QCOMPARE(footer->texts().value(0), QStringLiteral("合计："));
        // The money column must be wide enough for its total to fit without being cut off.
        QVERIFY(grid.columnWidth(1) > grid.fontMetrics().horizontalAdvance(QStringLiteral("￥219,375.00")));
        // The footer sits at the bottom of the viewport, with no gap below it.
        QCOMPARE(footer->geometry().bottom(), grid.viewport()->geometry().bottom());
    }

    // A grid on a page not shown leaves its totals until it is shown, then shows them; a new
    // result while it is out of sight is added up anew.
    void footerOfAGridOnAHiddenPage()
    {
        // The grid goes on the second tab, so right after show() it is hidden behind the first
        // page.
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 600));
        QTabWidget pages;
        auto *first = new QWidget;
        auto *grid = new DataGrid;
        grid->setColumns(footerColumns());
        pages.addTab(first, QStringLiteral("汇总"));
        pages.addTab(grid, QStringLiteral("明细"));
        pages.resize(600, 300);
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
        // The first query selects 300 rows while the grid is out of sight.
        QVERIFY(grid->showQuery(env.db(), AllRows + " WHERE id <= 300"));
        auto *footer = grid->findChild<GridFooter *>();
        QVERIFY(footer);
        // Gives pending events time to run, so an empty footer means no total was produced, not
        // just that one is still on its way.
        QTest::qWait(50);
        QCOMPARE(footer->texts().value(1), QString()); // nothing added up out of sight
        // A second query replaces the first while still hidden; the totals shown later must belong
        // to this one.
        QVERIFY(grid->showQuery(env.db(), AllRows));
        pages.setCurrentIndex(1);
        QTRY_COMPARE(footer->texts().value(1), QStringLiteral("￥219,375.00"));
        // 600 and not 300 confirms that the totals came from the newer query.
        QCOMPARE(grid->footerText(2), QStringLiteral("600"));
    }

    // Edits through the grid and rows added straight to the table must both change the totals at
    // once, with no new query.
    void footerFollowsEditsAndNewRows()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 3));
        QSqlTableModel table(nullptr, env.db());
        table.setTable("GridRows");
        // Manual submit keeps edits and inserted rows in the model only, and the footer must still
        // count them.
        table.setEditStrategy(QSqlTableModel::OnManualSubmit);
        QVERIFY(table.select());
        DataGrid grid;
        grid.setColumns(footerColumns());
        grid.setSourceModel(&table);
        QCOMPARE(grid.footerText(1), QStringLiteral("-￥22.50"));

        // The grid starts read-only, so editing has to be switched on before setData succeeds.
        grid.setReadOnly(false);
        QVERIFY(grid.model()->setData(grid.model()->index(0, 1), 100.0, Qt::EditRole));
        // Row 1's -8.75 becomes 100: -22.50 + 8.75 + 100 = 86.25.
        QCOMPARE(grid.footerText(1), QStringLiteral("￥86.25"));

        QVERIFY(table.insertRow(table.rowCount()));
        // The row is inserted on the table model, not through the grid; its money 13.75 brings the
        // sum to 86.25 + 13.75 = 100.00.
        QVERIFY(table.setData(table.index(3, table.fieldIndex("money")), 13.75));
        QCOMPARE(grid.footerText(2), QStringLiteral("4"));
        QCOMPARE(grid.footerText(1), QStringLiteral("￥100.00"));
    }

    void editingFollowsReadOnlyFlags()
    {
        // Read-only rules: the grid as a whole, then single columns marked withReadOnly.
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 2));
        QSqlTableModel table(nullptr, env.db());
        table.setTable("GridRows");
        QVERIFY(table.select());
        DataGrid grid;
        grid.setColumns({GridColumn("id", "编号").withReadOnly(), GridColumn("name", "姓名")});
        grid.setSourceModel(&table);

        // A new grid is read-only by default: cells are not editable and setData is refused.
        QVERIFY(grid.isReadOnly());
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!grid.model()->setData(grid.model()->index(0, 1), "改", Qt::EditRole));

        grid.setReadOnly(false);
        QVERIFY(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
        // Turning off grid-wide read-only leaves columns marked withReadOnly uneditable.
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(grid.model()->setData(grid.model()->index(0, 1), "改", Qt::EditRole));
        // An accepted edit reaches the caller's table model.
        QCOMPARE(table.data(table.index(0, table.fieldIndex("name"))).toString(), QStringLiteral("改"));
    }

    // --- columns, formats and colours ------------------------------------------------------

    void columnsArePickedByFieldName()
    {
        // Matches described columns against the fields a statement returns.
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 2));
        DataGrid grid;
        // Field names are matched without regard to case, and the grid keeps the described column
        // order, not the SELECT order.
        grid.setColumns({GridColumn("NAME", "姓名"), GridColumn("Money", "金额").withFormat("￥#,##0.00"),
                         GridColumn("nosuch", "无此字段")});
        QVERIFY(grid.showQuery(env.db(), "SELECT rate, money, name FROM GridRows ORDER BY id"));
        // The column with no matching field still counts, so there are 3 columns.
        QCOMPARE(grid.model()->columnCount(), 3);
        QCOMPARE(grid.displayText(1, 0), QStringLiteral("顾客2"));
        QCOMPARE(grid.displayText(1, 1), QStringLiteral("-￥7.50"));
        KIRN_COMPARE_EXACT(grid.value(1, 1).toDouble(), -7.5);
        // The column with no field shows empty text instead of failing.
        QCOMPARE(grid.displayText(1, 2), QString());
        // Looking a value up by field name also reaches rate, which no column describes, and
        // ignores case.
        QCOMPARE(grid.value(1, QStringLiteral("RATE")).toInt(), 2);
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("金额"));
        QCOMPARE(grid.columnOf("money"), 1);
    }

    // With no columns set, every field of the result becomes a column.
    void undescribedGridShowsEveryField()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 1));
        DataGrid grid;
        QVERIFY(grid.showQuery(env.db(), "SELECT name, money FROM GridRows"));
        QCOMPARE(grid.columnCount(), 2);
        // An undescribed column is titled with its field name.
        QCOMPARE(grid.column(1).title, QStringLiteral("money"));
        // With no format, money shows in the general form.
        QCOMPARE(grid.displayText(0, 1), QStringLiteral("-8.75"));
        // Undescribed columns have no footer, so the footer stays hidden.
        QVERIFY(!grid.footerVisible());
    }

    // A row colouring predicate sets the text colour of every cell in the rows it accepts.
    void rowsMatchingThePredicateAreRed()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 10)); // money < 0 for rows 1..7
        DataGrid grid;
        grid.setColumns(footerColumns());
        QVERIFY(grid.showQuery(env.db(), AllRows + " ORDER BY id"));
        // The predicate reads the field in upper case, so row lookup by name ignores case as well.
        grid.setRowColouring([](const GridRow &row) { return row.value("MONEY").toDouble() < 0; });
        for (int row = 0; row < 10; ++row) {
            for (int column = 0; column < grid.columnCount(); ++column) {
                const QVariant colour = grid.model()->index(row, column).data(Qt::ForegroundRole);
                // Ids 1 to 7 have negative money and must be red in every column.
                if (row < 7)
                    QCOMPARE(colour.value<QColor>(), QColor(Qt::red));
                else
                    QVERIFY(!colour.isValid() || colour.value<QColor>() != QColor(Qt::red));
            }
        }
    }

    // A hidden column is only out of view: its values can still be read, and it can be shown and
    // hidden again.
    void hiddenColumn()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 2));
        DataGrid grid;
        QList<GridColumn> columns = footerColumns();
        // The footerColumns list is a copy, so hiding the money column here changes only this
        // grid's columns.
        columns[1].hidden();
        grid.setColumns(columns);
        QVERIFY(grid.showQuery(env.db(), AllRows));
        QVERIFY(grid.isColumnHidden(1));
        QVERIFY(!grid.isColumnHidden(0));
        KIRN_COMPARE_EXACT(grid.value(0, QStringLiteral("money")).toDouble(), -8.75);
        grid.setColumnVisible(1, true);
        QVERIFY(!grid.isColumnHidden(1));
        // setColumnVisible also updates the column's description, not just the view.
        QVERIFY(grid.column(1).visible);
        grid.setColumnVisible(1, false);
        QVERIFY(grid.isColumnHidden(1));
    }

    // Compares a header with two title levels against one with a single level.
    void twoLevelTitles()
    {
        DataGrid oneLevel;
        oneLevel.setColumns({GridColumn("a", "姓名"), GridColumn("b", "卡号")});
        DataGrid twoLevels;
        twoLevels.setColumns({GridColumn("a", "会员|姓名"), GridColumn("b", "会员|卡号"), GridColumn("c", "余额")});
        twoLevels.resize(500, 300);
        twoLevels.show();
        QVERIFY(QTest::qWaitForWindowExposed(&twoLevels));
        // The one-level grid is never shown; its size hint is only the reference height.
        const int single = oneLevel.horizontalHeader()->sizeHint().height();
        QCOMPARE(twoLevels.horizontalHeader()->sizeHint().height(), 2 * single);
        QCOMPARE(twoLevels.column(1).groupTitle(), QStringLiteral("会员"));
        QCOMPARE(twoLevels.column(1).subTitle(), QStringLiteral("卡号"));
        // A grouped column's sub-title sits below its group title, so its rect starts below the
        // top.
        QVERIFY(twoLevels.titleRect(0).top() > 0);               // sub-title below the group
        // A column with no group in a two-level header takes the full header height.
        QCOMPARE(twoLevels.titleRect(2).top(), 0);               // one level: full height
        QCOMPARE(twoLevels.titleRect(2).height(), twoLevels.horizontalHeader()->height());
    }

    // --- sorting ---------------------------------------------------------------------------

    void sortMarkerCycleAndClauses()
    {
        // The prompter receives any message the grid shows, so the test can check that none was
        // shown.
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 5));
        DataGrid grid;
        grid.setColumns(sortableColumns());
        grid.setPrompter(&env.prompter);
        QVERIFY(grid.showQuery(env.db(), AllRows));
        QSignalSpy requested(&grid, &DataGrid::sortRequested);

        // Each step gives the marker expected after one more click on the money title, the clause
        // the click should request, and the id expected in the first row.
        struct Step { SortMarker marker; QString clause; int firstId; };
        const QList<Step> steps{
            {SortMarker::Ascending, " order by money ASC", 1},
            {SortMarker::Descending, " order by money DESC", 5},
            {SortMarker::None, QString(), 5}, // the result stays descending
            {SortMarker::Ascending, " order by money ASC", 1},
        };
        for (const Step &step : steps) {
            const qsizetype before = requested.size();
            grid.clickTitle(2);
            QCOMPARE(grid.sortMarker(2), step.marker);
            QCOMPARE(grid.value(0, QStringLiteral("id")).toInt(), step.firstId);
            // The stored query never changes; each sort runs the stored query plus the clause.
            QCOMPARE(grid.storedQuery(), AllRows);
            // An empty clause marks the step where no signal may be emitted.
            if (step.clause.isEmpty()) {
                QCOMPARE(requested.size(), before);
            } else {
                QCOMPARE(requested.size(), before + 1);
                // Argument 2 of sortRequested carries the clause text.
                QCOMPARE(requested.last().at(2).toString(), step.clause);
                QCOMPARE(executedStatement(grid), AllRows + step.clause);
            }
        }
        // Another column starts its own cycle; the first keeps its marker.
        grid.clickTitle(1);
        // A column not sorted before starts at Ascending, and the statement uses only its own
        // clause.
        QCOMPARE(grid.sortMarker(1), SortMarker::Ascending);
        QCOMPARE(grid.sortMarker(2), SortMarker::Ascending);
        QCOMPARE(executedStatement(grid), AllRows + " order by name ASC");
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // Clicking a title with no sort clauses, when there are rows, changes nothing and shows no
    // message.
    void unsortableTitleDoesNothing()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 3));
        DataGrid grid;
        grid.setColumns(sortableColumns());
        grid.setPrompter(&env.prompter);
        QVERIFY(grid.showQuery(env.db(), AllRows));
        QSignalSpy requested(&grid, &DataGrid::sortRequested);
        grid.clickTitle(3);
        QCOMPARE(grid.sortMarker(3), SortMarker::None);
        QCOMPARE(requested.size(), 0);
        QCOMPARE(executedStatement(grid), AllRows);
        QVERIFY(env.prompter.messages.isEmpty());
    }

    void sortingRefusedWithoutRows_data()
    {
        // queried says whether an empty query ran first; column picks a sortable or unsortable
        // title.
        QTest::addColumn<bool>("queried");
        QTest::addColumn<int>("column");
        QTest::newRow("before any query") << false << 2;
        QTest::newRow("empty result") << true << 2;
        // The message appears even for a title with no sort clauses when no query has run.
        QTest::newRow("unsortable title before any query") << false << 3;
    }
    void sortingRefusedWithoutRows()
    {
        QFETCH(bool, queried);
        QFETCH(int, column);
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 0));
        DataGrid grid;
        grid.setColumns(sortableColumns());
        grid.setPrompter(&env.prompter);
        // The message text shown when sorting is refused.
        grid.setEmptySortMessage(QStringLiteral("查询数据为空不能排序"));
        if (queried)
            QVERIFY(grid.showQuery(env.db(), AllRows));
        QSignalSpy requested(&grid, &DataGrid::sortRequested);
        grid.clickTitle(column);
        // Exactly one message is shown, with the text set above.
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("查询数据为空不能排序")});
        QCOMPARE(grid.sortMarker(column), SortMarker::None);
        QCOMPARE(requested.size(), 0);
    }

    // A grid with no sortable columns and no query shows no message when a title is clicked.
    void gridWithoutSortableTitlesStaysQuiet()
    {
        TestEnvironment env;
        DataGrid grid;
        grid.setColumns(footerColumns());
        grid.setPrompter(&env.prompter);
        grid.clickTitle(0);
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // With a caller's model the grid does not run the sort itself; the caller re-queries in
    // response to sortRequested.
    void callerModelSortsThroughTheSignal()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 4));
        QSqlQueryModel model;
        const QString stored = AllRows;
        model.setQuery(stored, env.db());
        DataGrid grid;
        grid.setColumns(sortableColumns());
        grid.setSourceModel(&model);
        QObject::connect(&grid, &DataGrid::sortRequested, &grid,
                         [&](int, SortMarker, const QString &clause) { model.setQuery(stored + clause, env.db()); });
        grid.clickTitle(2);
        // The second click moves the marker to Descending, so id 4, which has the largest money,
        // comes first.
        grid.clickTitle(2);
        QCOMPARE(model.query().lastQuery(), stored + " order by money DESC");
        QCOMPARE(grid.value(0, QStringLiteral("id")).toInt(), 4);
        // The caller's model reset must not clear the marker.
        QCOMPARE(grid.sortMarker(2), SortMarker::Descending); // the caller's re-query keeps markers
    }

    // Sorting through a real mouse click on the header rather than through clickTitle.
    void clickingTheHeaderSorts()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 3));
        DataGrid grid;
        grid.setColumns(sortableColumns());
        grid.resize(600, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(grid.showQuery(env.db(), AllRows));
        // Clicks the centre of the money title's rectangle in the header viewport.
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, grid.titleRect(2).center());
        QCOMPARE(grid.sortMarker(2), SortMarker::Ascending);
        QCOMPARE(executedStatement(grid), AllRows + " order by money ASC");
    }

    // A new showQuery clears sort markers and becomes the statement that later clauses are
    // appended to.
    void newQueryClearsMarkers()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 3));
        DataGrid grid;
        grid.setColumns(sortableColumns());
        QVERIFY(grid.showQuery(env.db(), AllRows));
        grid.clickTitle(2);
        QVERIFY(grid.showQuery(env.db(), AllRows + " WHERE id > 1"));
        QCOMPARE(grid.sortMarker(2), SortMarker::None);
        grid.clickTitle(2);
        // The next click starts again at Ascending and extends the new statement, WHERE part
        // included.
        QCOMPARE(executedStatement(grid), AllRows + " WHERE id > 1 order by money ASC");
    }

    // A failed query leaves no rows and no totals from the previous result.
    void failedQueryLeavesNoResult()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 3));
        DataGrid grid;
        grid.setColumns(footerColumns());
        QVERIFY(grid.showQuery(env.db(), AllRows));
        QString error;
        // The empty braces pass no bound values, so the error string lands in the fourth argument.
        QVERIFY(!grid.showQuery(env.db(), "SELECT * FROM NoSuchTable", {}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!grid.hasResult());
        QCOMPARE(grid.model()->rowCount(), 0);
        QCOMPARE(grid.footerText(1), QString());
        // The fixed footer text does not depend on rows, so it stays.
        QCOMPARE(grid.footerText(0), QStringLiteral("合计："));
    }

    // Bound values are used by both the shown query and the totals.
    void boundValuesReachQueryAndTotals()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 10));
        DataGrid grid;
        grid.setColumns(footerColumns());
        // The quoted text is bound as one value, so it matches no name; only id > 8 selects rows,
        // ids 9 and 10.
        QVERIFY(grid.showQuery(env.db(), AllRows + " WHERE name = ? OR id > ?", {QStringLiteral("顾客1' OR '1'='1"), 8}));
        QCOMPARE(grid.rowCountOfResult(), 2);
        QCOMPARE(grid.footerText(2), QStringLiteral("2"));
        QCOMPARE(grid.footerText(1), QStringLiteral("￥3.75")); // rows 9 and 10: 1.25 + 2.50
    }

    // The totals query leaves the closing ORDER BY out, with the values bound to it; the rows
    // on show keep their order.
    void totalsWithoutTheClosingOrder()
    {
        // Bound values are 7 for id > ? and 9 for the CASE in the ORDER BY.
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 10));
        DataGrid grid;
        grid.setColumns(footerColumns());
        QVERIFY(grid.showQuery(env.db(), AllRows + " WHERE id > ? ORDER BY CASE WHEN id = ? THEN 0 ELSE 1 END, id DESC",
                               {7, 9}));
        QCOMPARE(grid.rowCountOfResult(), 3);
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("顾客9"));
        QCOMPARE(grid.model()->index(1, 0).data().toString(), QStringLiteral("顾客10"));
        QCOMPARE(grid.footerText(2), QStringLiteral("3"));
        // The totals query must drop the ORDER BY together with its one bound value, binding only
        // 7.
        QCOMPARE(grid.footerText(1), QStringLiteral("￥3.75")); // rows 8 to 10: 0.00 + 1.25 + 2.50
    }

    // Each row gives a statement, the text expected once its closing ORDER BY is removed, and how
    // many "?" placeholders were removed with it.
    void closingOrderOfAStatement_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("withoutOrder");
        QTest::addColumn<int>("placeholders");
        QTest::newRow("closing order") << "SELECT a FROM t ORDER BY a" << "SELECT a FROM t" << 0;
        QTest::newRow("lower case, spaces") << "select a from t order   by a desc" << "select a from t" << 0;
        QTest::newRow("values bound in the order")
            << "SELECT a FROM t WHERE b = ? ORDER BY CASE WHEN c = ? THEN 0 ELSE ? END, a"
            << "SELECT a FROM t WHERE b = ?" << 2;
        // A "?" inside a quoted text is not a placeholder, so none are counted.
        QTest::newRow("question mark in a text") << "SELECT a FROM t ORDER BY a = '?'" << "SELECT a FROM t" << 0;
        // Only an ORDER BY at the outermost level can be removed; ones inside parentheses stay.
        QTest::newRow("order inside a subquery") << "SELECT a FROM (SELECT a FROM t ORDER BY a LIMIT 3) x"
                                                 << "SELECT a FROM (SELECT a FROM t ORDER BY a LIMIT 3) x" << 0;
        QTest::newRow("order of a window") << "SELECT row_number() OVER (ORDER BY a) FROM t"
                                           << "SELECT row_number() OVER (ORDER BY a) FROM t" << 0;
        // With LIMIT or OFFSET the order decides which rows are picked, so the statement is left
        // whole.
        QTest::newRow("limit picks the rows") << "SELECT a FROM t ORDER BY a LIMIT 10" << "SELECT a FROM t ORDER BY a LIMIT 10" << 0;
        QTest::newRow("offset picks the rows") << "SELECT a FROM t ORDER BY a OFFSET ?" << "SELECT a FROM t ORDER BY a OFFSET ?" << 0;
        // ORDER and BY must be whole words, and one inside a quoted text does not count.
        QTest::newRow("words only") << "SELECT reorder, border_by FROM t" << "SELECT reorder, border_by FROM t" << 0;
        QTest::newRow("order in a text") << "SELECT 'x ORDER BY y' FROM t" << "SELECT 'x ORDER BY y' FROM t" << 0;
        QTest::newRow("inner order, outer order") << "SELECT a FROM (SELECT a FROM t ORDER BY a) x ORDER BY a DESC"
                                                  << "SELECT a FROM (SELECT a FROM t ORDER BY a) x" << 0;
        QTest::newRow("no order") << "SELECT a FROM t" << "SELECT a FROM t" << 0;
    }
    void closingOrderOfAStatement()
    {
        QFETCH(QString, statement);
        QFETCH(QString, withoutOrder);
        QFETCH(int, placeholders);
        // Starts at -1 so the test notices if withoutClosingOrder never writes the count.
        int dropped = -1;
        QCOMPARE(db::withoutClosingOrder(statement, &dropped), withoutOrder);
        QCOMPARE(dropped, placeholders);
    }
};

// Runs every slot of TestDataGrid in an application; the moc include is required because the class
// is declared here with Q_OBJECT.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
