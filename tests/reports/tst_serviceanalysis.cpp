/*
 * Qt Test cases for the two service-analysis report windows: the per-service summary Tfmcount_ser
 * and the per-line income list Tfm_analyzeser. Checks that hold for both run in a loop through the
 * ServiceAnalysisWindow base. Each test builds a fresh TestEnvironment and usually loads the
 * fixture shop. It then shows the window, sets a range and queries. Finally it inspects the
 * DataGrid's rows, footer and sort markers, the prompter's messages, printed PDF text or an
 * exported workbook. Activation fills the date edits, so every test sets its range after show().
 * The expected dates rely on the environment's current day being 2026-12-12.
 */
#include "ExactMoney.h"
#include "ReportTestSupport.h"
#include "Tfmbinfo_mb.h"
#include "bill/Bill.h"
#include "windows/ServiceAnalysisWindows.h"
#include "windows/TurnoverWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kirn;
using namespace kirn::reports;
using kirn::test::TestEnvironment;

namespace {

// Sets both ends of the range through the window's accessors. Nothing is queried here, so callers
// still call query() or click the query button.
void setRange(ServiceAnalysisWindow &window, const QDate &from, const QDate &to)
{
    window.startEdit()->setDate(from);
    window.endEdit()->setDate(to);
}

// Finds a push button by object name and clicks it. A missing button marks the test failed with
// the name, but QVERIFY2 only returns from this helper, so the calling test carries on.
void clickButton(QWidget &window, const QString &objectName)
{
    auto *button = window.findChild<QPushButton *>(objectName);
    QVERIFY2(button, qPrintable(objectName));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Collects one field of every result row as text, in the grid's current order, so sorts and
// filters compare as plain lists. A grid without rows gives an empty list.
QStringList column(DataGrid &grid, const QString &field)
{
    QStringList values;
    for (int r = 0; r < grid.rowCountOfResult(); ++r)
        values << grid.value(r, field).toString();
    return values;
}

// The range that most queries use: the fixture shop's business from the first to the tenth,
// inclusive.
const QDate First(2026, 12, 1);
const QDate Tenth(2026, 12, 10);

} // namespace

class TestServiceAnalysis : public QObject
{
    Q_OBJECT

private slots:
    // Activation sets the range to the eight days ending today, 2026-12-05 to 2026-12-12, in both
    // windows. Each window keeps its own title.
    void activationShowsTheLastWeek()
    {
        TestEnvironment env;
        Tfmcount_ser summary(env.context());
        Tfm_analyzeser income(env.context());
        // The casts give the initializer list the base type, so the same checks run once per
        // window.
        for (ServiceAnalysisWindow *w : {static_cast<ServiceAnalysisWindow *>(&summary), static_cast<ServiceAnalysisWindow *>(&income)}) {
            w->show();
            QCOMPARE(w->findChild<QDateEdit *>("datepickb")->date(), QDate(2026, 12, 5));
            QCOMPARE(w->findChild<QDateEdit *>("datepickE")->date(), QDate(2026, 12, 12));
        }
        QCOMPARE(summary.windowTitle(), QStringLiteral("服务分类汇总"));
        QCOMPARE(income.windowTitle(), QStringLiteral("服务收入分析"));
    }

    void summaryOfAllCustomers()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfmcount_ser window(env.context());
        window.show();
        setRange(window, First, Tenth);
        clickButton(window, "bntquery");
        DataGrid &grid = *window.grid();
        // One row per service in the range; footer column 1 holds the label, and columns 2 and 3
        // hold the count and money totals.
        QCOMPARE(grid.rowCountOfResult(), 4);
        QCOMPARE(grid.footerText(1), QStringLiteral("总次数"));
        // The paid bills' quantities and line money: the open bill of 2026-12-05 is left out, and
        // the money is what the all-business report shows for the range.
        QCOMPARE(grid.footerText(2), QStringLiteral("6"));
        QCOMPARE(grid.footerText(3), QStringLiteral("￥436.40"));
        QCOMPARE(grid.column(0).title, QStringLiteral("服务|类型"));
        QCOMPARE(grid.column(3).title, QStringLiteral("服务|金额"));
        // The window records the queried range as ISO date text; print and export read it from
        // there.
        QCOMPARE(window.conditionDates(), (DateRange{"2026-12-01", "2026-12-10"}));
    }

    // Rows give the typed card number and the service names expected. Surrounding blanks are
    // trimmed. An empty number with the filter on lists nothing rather than every customer. A
    // quote is matched as a literal value, giving no rows.
    void summaryOfOneCard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("services");
        QTest::newRow("card, blanks trimmed") << "  C001 " << QStringList{"数码烫"};
        QTest::newRow("other card") << "C002" << QStringList{"女士精剪"};
        QTest::newRow("empty card lists nothing") << "" << QStringList{};
        QTest::newRow("quote stays a value") << "C0'1" << QStringList{};
    }
    void summaryOfOneCard()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, services);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfmcount_ser window(env.context());
        window.show();
        setRange(window, First, Tenth);
        // Turns the card filter on, so the typed number limits the query.
        window.findChild<QCheckBox *>("CheckBox1")->setChecked(true);
        window.findChild<QLineEdit *>("mbcardid")->setText(typed);
        window.query();
        // A query that matches nothing still counts as a result; only refused or failed queries
        // leave none.
        QVERIFY(window.grid()->hasResult());
        QCOMPARE(column(*window.grid(), "sername"), services);
        // No prompt shows that the quoted number did not break the query.
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // Rows give the picker button that ends the dialog and the card text expected afterwards.
    // Confirming copies the filtered card C002; closing keeps what was typed.
    void cardNumberFromTheMemberPicker_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("card");
        QTest::newRow("confirmed") << QByteArray("BitBtn1") << "C002";
        QTest::newRow("closed") << QByteArray("BitBtn2") << "typed";
    }
    void cardNumberFromTheMemberPicker()
    {
        QFETCH(QByteArray, button);
        QFETCH(QString, card);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfmcount_ser window(env.context());
        window.show();
        window.cardNumberEdit()->setText("typed");
        bool shown = false;
        // The picker is modal, so trigger() blocks in its event loop. This zero-delay shot runs
        // inside that loop, filters the picker for C002 and presses the chosen button. If no modal
        // picker is active it returns, `shown` stays false and the test fails.
        QTimer::singleShot(0, [&] {
            auto *picker = qobject_cast<members::Tfmbinfo_mb *>(QApplication::activeModalWidget());
            if (!picker)
                return;
            shown = true;
            picker->findChild<QLineEdit *>("edtcardid")->setText("C002");
            QTest::mouseClick(picker->findChild<QPushButton *>("bntfilter"), Qt::LeftButton);
            QTest::mouseClick(picker->findChild<QPushButton *>(button.constData()), Qt::LeftButton);
        });
        QAction *pick = window.findChild<QAction *>("mbcardidpick");
        QVERIFY(pick);
        // The pick action sits on the card edit itself rather than on a separate button.
        QVERIFY(window.cardNumberEdit()->actions().contains(pick));
        pick->trigger();
        QVERIFY(shown);
        QCOMPARE(window.cardNumberEdit()->text(), card);
        // Only the confirmed card is queried, to show that a picked number filters exactly like a
        // typed one.
        if (card == "C002") {
            window.cardFilter()->setChecked(true);
            window.startEdit()->setDate(First);
            window.endEdit()->setDate(Tenth);
            window.query();
            QCOMPARE(column(*window.grid(), "sername"), QStringList{"女士精剪"});
        }
    }

    // Both windows refuse a start after the end with one prompt and leave no result. Equal dates
    // form a valid one-day range.
    void startAfterEndIsRefused()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfmcount_ser summary(env.context());
        Tfm_analyzeser income(env.context());
        for (ServiceAnalysisWindow *w : {static_cast<ServiceAnalysisWindow *>(&summary), static_cast<ServiceAnalysisWindow *>(&income)}) {
            w->show();
            // Cleared per window so each prompt check sees only that window's message.
            env.prompter.clear();
            setRange(*w, Tenth, First);
            w->query();
            QCOMPARE(env.prompter.texts(), QStringList{"开始日期大于结束日期！\r\n请重新选择统计时间"});
            QVERIFY(!w->grid()->hasResult());
            // One day is allowed.
            setRange(*w, Tenth, Tenth);
            w->query();
            // The tenth alone yields one row in each window.
            QCOMPARE(w->grid()->rowCountOfResult(), 1);
        }
    }

    // Three clicks: ascending, descending, no marker with the descending order still shown; a
    // fourth sorts ascending again. The stored query never grows.
    void threeStateSortCycle()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfmcount_ser window(env.context());
        window.show();
        setRange(window, First, Tenth);
        window.query();
        DataGrid &grid = *window.grid();
        const QString stored = grid.storedQuery();
        QCOMPARE(column(grid, "sername").size(), 4);

        // Each step gives the marker expected after one more click on the name column, and whether
        // names must read ascending. The None step keeps the descending order, since dropping the
        // marker does not re-query.
        const struct { SortMarker marker; bool ascendingOrder; } steps[] = {
            {SortMarker::Ascending, true}, {SortMarker::Descending, false}, {SortMarker::None, false}, {SortMarker::Ascending, true}};
        for (const auto &step : steps) {
            grid.clickTitle(1);
            QCOMPARE(grid.sortMarker(1), step.marker);
            QStringList names = column(grid, "sername");
            // The expected order is built from the shown names themselves, so the check does not
            // depend on the fixture's service names.
            QStringList expected = names;
            std::sort(expected.begin(), expected.end());
            if (!step.ascendingOrder)
                std::reverse(expected.begin(), expected.end());
            QCOMPARE(names, expected);
            // Sorting changes only the order; the stored query text stays as queried, with no
            // clause appended per click.
            QCOMPARE(grid.storedQuery(), stored);
        }
        // Other markers stay as they are; the type column sorts by its own clause.
        grid.clickTitle(0);
        // Clicking the type column leaves the name column's ascending marker in place.
        QCOMPARE(grid.sortMarker(0), SortMarker::Ascending);
        QCOMPARE(grid.sortMarker(1), SortMarker::Ascending);
        QCOMPARE(column(grid, "sertype").first(), QStringLiteral("剪发"));
        grid.clickTitle(0);
        // A second click on the type column reverses it, so a different type comes first.
        QCOMPARE(column(grid, "sertype").first(), QStringLiteral("烫发"));
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // A line of 3 × ￥20 counts three times and ￥60, as the turnover report has it; a line of an
    // open bill counts nowhere. Bills made through the front desk's own operations.
    void quantitiesAndLineMoneyOfPaidBills()
    {
        TestEnvironment env;
        // The service type '01' the picked line refers to must exist before bills are made.
        QVERIFY(env.exec("INSERT INTO ServerClass (SerTypeID, SerTypeName) VALUES ('01', '剪发')"));
        // A service priced 20'00 cents, so three of them make 60'00 cents, ￥60.00.
        const frontdesk::PickedService fringe{QStringLiteral("0104"), QStringLiteral("刘海修剪"), kirn::Money::fromCents(20'00), QStringLiteral("01"), false};
        std::optional<frontdesk::Bill> paid = frontdesk::Bill::openWalkIn(env.context());
        // The paid bill has one line whose quantity is raised to 3, and is then paid in cash; each
        // step must succeed.
        QVERIFY(paid && paid->addLine(fringe) && paid->setQuantity(0, 3) && paid->payInCash(kirn::Money()));
        std::optional<frontdesk::Bill> open = frontdesk::Bill::openWalkIn(env.context());
        // The second bill is only saved, so it stays open and must count in no report.
        QVERIFY(open && open->addLine(fringe) && open->saveAll());
        // Bills take the environment's current day, so the reports query that single day.
        const QDate today(2026, 12, 12);

        Tfmcount_ser summary(env.context());
        summary.show();
        setRange(summary, today, today);
        summary.query();
        QCOMPARE(summary.grid()->rowCountOfResult(), 1);
        // Quantity 3 counts as three uses, not as one line.
        QCOMPARE(summary.grid()->value(0, "sernumber").toInt(), 3);
        QCOMPARE(summary.grid()->footerText(3), QStringLiteral("￥60.00"));

        Tfm_analyzeser income(env.context());
        income.show();
        setRange(income, today, today);
        income.query();
        QCOMPARE(income.grid()->rowCountOfResult(), 1);
        // The income grid names its fields with the column captions rather than with codes.
        QCOMPARE(income.grid()->value(0, "数量").toInt(), 3);
        KIRN_COMPARE_EXACT(income.grid()->value(0, "服务金额").toDouble(), 60.0);
        QCOMPARE(income.grid()->footerText(income.grid()->columnOf("服务金额")), QStringLiteral("￥60.00"));

        // The turnover report's line tab serves as a cross-check of the same ￥60.00.
        Tfm_daysail turnover(env.context());
        turnover.show();
        turnover.startEdit(0)->setDate(today);
        turnover.endEdit(0)->setDate(today);
        turnover.query(0);
        QCOMPARE(turnover.grid(0)->footerText(turnover.grid(0)->columnOf("conmoney")), QStringLiteral("￥60.00"));
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // Clicking the count and money titles twice leaves them unmarked and leaves the row order as
    // queried.
    void countAndMoneyTitlesSortNothing()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfmcount_ser window(env.context());
        window.show();
        setRange(window, First, Tenth);
        window.query();
        const QStringList before = column(*window.grid(), "sername");
        for (int c : {2, 3}) {
            window.grid()->clickTitle(c);
            window.grid()->clickTitle(c);
            QCOMPARE(window.grid()->sortMarker(c), SortMarker::None);
        }
        QCOMPARE(column(*window.grid(), "sername"), before);
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // Clicking a title before any query prompts and sorts nothing.
    void sortBeforeAQueryIsRefused()
    {
        TestEnvironment env;
        Tfm_analyzeser window(env.context());
        window.show();
        window.grid()->clickTitle(window.grid()->columnOf("消费日期"));
        QCOMPARE(env.prompter.texts(), QStringList{"查询数据为空\r\n不能排序"});
    }

    // A new query drops the old sort marker, and later sorts work on the new rows and totals.
    void sortAfterANewQueryUsesTheNewQuery()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfm_analyzeser window(env.context());
        window.show();
        setRange(window, First, Tenth);
        window.query();
        QCOMPARE(window.grid()->rowCountOfResult(), 6);
        const int money = window.grid()->columnOf("服务金额");
        window.grid()->clickTitle(money);
        // The first click sorts ascending, so the range's cheapest line, 38, comes first.
        KIRN_COMPARE_EXACT(window.grid()->value(0, "服务金额").toDouble(), 38.0);

        setRange(window, QDate(2026, 12, 5), QDate(2026, 12, 11));
        window.query();
        QCOMPARE(window.grid()->sortMarker(money), SortMarker::None);
        window.grid()->clickTitle(money);
        window.grid()->clickTitle(money);
        // Two clicks give descending order; 12-05 to 12-11 holds two lines, 58 and 46.4.
        QCOMPARE(column(*window.grid(), "服务金额"), (QStringList{"58", "46.4"}));
        QCOMPARE(window.grid()->footerText(1), QStringLiteral("2"));
        // Footer column 1 counts rows, 2, and the money total is 58 + 46.4 = ￥104.40.
        QCOMPARE(window.grid()->footerText(money), QStringLiteral("￥104.40"));
        const int date = window.grid()->columnOf("消费日期");
        window.grid()->clickTitle(date);
        // The date column sorts too: ascending puts 12-05 first, and a second click puts 12-10
        // first.
        QCOMPARE(column(*window.grid(), "消费日期").first(), QStringLiteral("2026-12-05"));
        window.grid()->clickTitle(date);
        QCOMPARE(column(*window.grid(), "消费日期").first(), QStringLiteral("2026-12-10"));
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // The printout takes its condition line from the last query, not from the edits, and shows the
    // rows and total.
    void printShowsTheConditionAndTitle()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfmcount_ser window(env.context());
        window.show();
        setRange(window, First, Tenth);
        window.query();
        setRange(window, Tenth, Tenth); // changed but not queried
        QTemporaryDir dir;
        const QString pdf = dir.filePath("summary.pdf");
        // The helper returns the class name of the dialog the click opened, and the preview is
        // written to the PDF.
        QCOMPARE(test::printPreviewToPdf([&] { clickButton(window, "bntprint"); }, pdf), QStringLiteral("QPrintPreviewDialog"));
        const QString text = test::squeezed(test::pdfText(pdf));
        QVERIFY2(text.contains("服务收入分析报表"), qPrintable(text));
        // The expected strings carry no blanks because the extracted text is squeezed.
        QVERIFY(text.contains("查询条件:2026-12-01到：2026-12-10"));
        QVERIFY(text.contains("数码烫"));
        QVERIFY(text.contains("436.4"));
    }

    // Export does nothing before a query. After one, it writes a title row, a condition row, a
    // header row, the data rows and a footer row.
    void exportReadsBack()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfm_analyzeser window(env.context());
        window.show();
        window.exportToSpreadsheet();
        // With no query, no file was written or opened.
        QVERIFY(env.desktop.opened.isEmpty());
        setRange(window, First, First);
        window.query();
        QTemporaryDir folder;
        // Queues the path the save dialog will return for the next export.
        env.desktop.choices << folder.filePath(QStringLiteral("服务收入.xlsx"));
        clickButton(window, "bntexcel");
        QCOMPARE(env.desktop.opened, QStringList{folder.filePath(QStringLiteral("服务收入.xlsx"))});
        // The dialog's suggested file name comes from the export title, whatever name the operator
        // then picks.
        QCOMPARE(QFileInfo(env.desktop.suggestedPaths.first()).fileName(), QStringLiteral("服务收入分析表.xlsx"));
        const test::Workbook book(env.desktop.opened.first());
        QCOMPARE(book.text("A1"), QStringLiteral("服务收入分析表"));
        QCOMPARE(book.text("A2"), QStringLiteral("分析日期 从：2026-12-01 到 2026-12-01"));
        QCOMPARE(book.text("A3"), QStringLiteral("服务|编号"));
        QCOMPARE(book.text("A4"), QStringLiteral("0101"));
        QCOMPARE(book.text("B4"), QStringLiteral("男士精剪"));
        QCOMPARE(book.text("C4"), QStringLiteral("1"));
        QCOMPARE(book.text("D4"), QStringLiteral("38"));
        QCOMPARE(book.text("E4"), QStringLiteral("散客"));
        QCOMPARE(book.text("F4"), QStringLiteral("2026-12-01"));
        QCOMPARE(book.text("G4"), QStringLiteral("现金"));
        // Money cells are stored as numbers, so the spreadsheet can add them.
        QVERIFY(book.isNumber("D4"));
        // The footer: the row count and the totals.
        QCOMPARE(book.text("A5"), QStringLiteral("记录数"));
        QCOMPARE(book.text("B5"), QStringLiteral("1"));
        QCOMPARE(book.text("D5"), QStringLiteral("38"));
        QVERIFY(book.isNumber("D5"));
        // One data row: three heading rows, the row and the footer end at row 5.
        QCOMPARE(book.lastRow(), 5);
    }
};

QTEST_MAIN(TestServiceAnalysis)
#include "tst_serviceanalysis.moc"
