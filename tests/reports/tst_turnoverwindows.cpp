/*
 * Qt Test cases for the two three-tab turnover list windows. Tfm_daysail holds the turnover
 * report; Tfmsailbydate holds all business, including card-paid bills. Both are used through
 * TurnoverListWindow. Each tab has its own pair of date edits, its own grid and its own query,
 * print, export and close buttons, whose names end in the tab index plus one. The tests cover
 * querying each tab and the shop filter of a shared database. They also cover refused and failed
 * queries, titles that never sort, and print taking its condition line from the latest query of
 * any tab. Export writes a workbook and remembers the folder it saved to.
 */
#include "ReportTestSupport.h"
#include "bill/Bill.h"
#include "windows/ShopFilter.h"
#include "windows/TurnoverWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kirn;
using namespace kirn::reports;
using kirn::test::TestEnvironment;

namespace {

// Builds either window behind the base pointer and shows it so activation runs; the unique_ptr
// owns and deletes it.
std::unique_ptr<TurnoverListWindow> openWindow(TestEnvironment &env, bool allBusiness)
{
    std::unique_ptr<TurnoverListWindow> window;
    if (allBusiness)
        window = std::make_unique<Tfmsailbydate>(env.context());
    else
        window = std::make_unique<Tfm_daysail>(env.context());
    window->show();
    return window;
}

// Sets only the given tab's own pair of date edits.
void setDates(TurnoverListWindow &window, int tab, const QDate &from, const QDate &to)
{
    window.startEdit(tab)->setDate(from);
    window.endEdit(tab)->setDate(to);
}

void clickButton(QWidget &window, const QString &objectName)
{
    auto *button = window.findChild<QPushButton *>(objectName);
    QVERIFY2(button, qPrintable(objectName));
    QTest::mouseClick(button, Qt::LeftButton);
}

const QDate First(2026, 12, 1);
const QDate Tenth(2026, 12, 10);

} // namespace

class TestTurnoverWindows : public QObject
{
    Q_OBJECT

private slots:
    void layoutAndDatesOnActivation_data()
    {
        QTest::addColumn<bool>("allBusiness");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("firstTab");
        QTest::newRow("turnover") << false << "营业额报表" << "实际营业额明细";
        QTest::newRow("all business") << true << "按日期查询营业" << "所有营业数据明细";
    }
    void layoutAndDatesOnActivation()
    {
        QFETCH(bool, allBusiness);
        QFETCH(QString, caption);
        QFETCH(QString, firstTab);
        TestEnvironment env;
        auto window = openWindow(env, allBusiness);
        QCOMPARE(window->windowTitle(), caption);
        QTabWidget *pages = window->findChild<QTabWidget *>("PageControl1");
        QVERIFY(pages);
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(0), firstTab);
        QCOMPARE(pages->tabText(1), QStringLiteral("按日期汇总"));
        QCOMPARE(pages->tabText(2), QStringLiteral("按支付方式汇总"));
        // Six date edits, two per tab, all start at today.
        for (int i = 1; i <= 6; ++i) {
            auto *edit = window->findChild<QDateEdit *>(QStringLiteral("DateEdit%1").arg(i));
            QVERIFY(edit);
            QCOMPARE(edit->date(), QDate(2026, 12, 12));
        }
        QCOMPARE(window->grid(0)->objectName(), QStringLiteral("DBGridEh1"));
        QCOMPARE(window->grid(0)->column(0).title, QStringLiteral("日期"));
        QCOMPARE(window->grid(0)->column(9).title, QStringLiteral("小计"));
    }

    void queryEachTab_data()
    {
        QTest::addColumn<bool>("allBusiness");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("total");
        // The turnover report's totals are ￥134.40 below the all-business report's, 436.40 −
        // 302.00: the card-paid lines only the latter lists.
        QTest::newRow("turnover lines") << false << 0 << 4 << "￥302.00";
        QTest::newRow("turnover by day") << false << 1 << 3 << "￥302.00";
        QTest::newRow("turnover by pay type") << false << 2 << 2 << "￥302.00";
        QTest::newRow("all lines") << true << 0 << 6 << "￥436.40";
        QTest::newRow("all by day") << true << 1 << 4 << "￥436.40";
        QTest::newRow("all by pay type") << true << 2 << 3 << "￥436.40";
    }
    void queryEachTab()
    {
        QFETCH(bool, allBusiness);
        QFETCH(int, tab);
        QFETCH(int, rows);
        QFETCH(QString, total);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        auto window = openWindow(env, allBusiness);
        setDates(*window, tab, First, Tenth);
        // Query buttons are numbered from 1, so tab 0 uses bntquery1.
        clickButton(*window, QStringLiteral("bntquery%1").arg(tab + 1));
        DataGrid *grid = window->grid(tab);
        QVERIFY(grid->hasResult());
        QCOMPARE(grid->rowCountOfResult(), rows);
        QCOMPARE(grid->footerText(0), QStringLiteral("合计："));
        // The line tab totals its conmoney column; the summary tabs keep their total in column 1.
        QCOMPARE(grid->footerText(tab == 0 ? grid->columnOf("conmoney") : 1), total);
        QCOMPARE(window->conditionDates(), (DateRange{"2026-12-01", "2026-12-10"}));
        // The other tabs stay as they were.
        QVERIFY(!window->grid((tab + 1) % 3)->hasResult());
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // The tenth has only a card-paid bill: one ￥46.40 line in the all-business report, none in the
    // turnover report.
    void cardBillOnlyInTheAllBusinessReport()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        for (bool all : {false, true}) {
            auto window = openWindow(env, all);
            setDates(*window, 0, Tenth, Tenth);
            window->query(0);
            QCOMPARE(window->grid(0)->rowCountOfResult(), all ? 1 : 0);
            if (all)
                QCOMPARE(window->grid(0)->value(0, "paytype").toString(), QStringLiteral("卡付"));
            // A range without rows shows the footer sum 0.
            QCOMPARE(window->grid(0)->footerText(9), all ? QStringLiteral("￥46.40") : QStringLiteral("￥0.00"));
        }
    }

    // Shops of a chain on one database: the shop list shows only when the bills carry more than
    // one shop number, and limits every tab, its print and its export to the shop chosen. Every
    // bill carries the shop number of the desk that opened it, walk-in bills as well.
    void shopFilterWhereShopsShareTheDatabase()
    {
        // The braces end the first window before the two-shop data is added.
        TestEnvironment env;
        {
            // One desk, one shop: no list.
            std::optional<frontdesk::Bill> bill = frontdesk::Bill::openWalkIn(env.context());
            QVERIFY(bill && bill->payInCash(kirn::Money()));
            auto single = openWindow(env, true);
            auto *shops = single->findChild<QComboBox *>("cmbshop");
            QVERIFY(shops);
            QVERIFY(!shops->isVisible());
            QCOMPARE(single->shopFilter()->shop(), QString());
        }
        // Adds bills of shops 01 and 02 on 2026-12-12.
        QVERIFY(test::createTwoShopDay(env));
        auto window = openWindow(env, true);
        auto *shops = window->findChild<QComboBox *>("cmbshop");
        QVERIFY(shops->isVisible());
        QStringList items;
        for (int i = 0; i < shops->count(); ++i)
            items << shops->itemText(i);
        // The first entry stands for every shop and is selected at first.
        QCOMPARE(items, (QStringList{"全部门店", "01", "02"}));
        QCOMPARE(shops->currentIndex(), 0);

        const QDate day(2026, 12, 12);
        // Shop 01 took walk-in bills only: they are its business.
        shops->setCurrentIndex(1);
        for (int tab = 0; tab < TurnoverListWindow::TabCount; ++tab) {
            setDates(*window, tab, day, day);
            clickButton(*window, QStringLiteral("bntquery%1").arg(tab + 1));
            DataGrid *grid = window->grid(tab);
            QCOMPARE(grid->footerText(tab == 0 ? grid->columnOf("conmoney") : 1), QStringLiteral("￥58.00"));
        }
        QCOMPARE(window->grid(0)->rowCountOfResult(), 2);
        shops->setCurrentIndex(2);
        // The dates set in the previous loop stay in the edits, so only the buttons are clicked.
        for (int tab = 0; tab < TurnoverListWindow::TabCount; ++tab) {
            clickButton(*window, QStringLiteral("bntquery%1").arg(tab + 1));
            DataGrid *grid = window->grid(tab);
            // Each tab totals ￥214.40 for shop 02; together with shop 01's ￥58.00 that makes
            // ￥272.40.
            QCOMPARE(grid->footerText(tab == 0 ? grid->columnOf("conmoney") : 1), QStringLiteral("￥214.40"));
        }
        QCOMPARE(window->grid(0)->rowCountOfResult(), 2);
        // With one shop chosen, the print and export condition lines end with that shop's number.
        QVERIFY(window->printSettings(0).linesBeforeGrid.first().endsWith(QStringLiteral(" 门店：02")));
        QVERIFY(window->exportTitles(0).at(1).endsWith(QStringLiteral(" 门店：02")));

        // Every shop again: the whole chain, and the condition lines without a shop.
        shops->setCurrentIndex(0);
        window->query(0);
        QCOMPARE(window->grid(0)->rowCountOfResult(), 4);
        QCOMPARE(window->printSettings(0).linesBeforeGrid, QStringList{"查询条件: 2026-12-12 到： 2026-12-12"});
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // A reversed range prompts once and keeps the tab's earlier rows and the recorded dates. Equal
    // dates query without a second prompt.
    void startAfterEndIsRefused()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        auto window = openWindow(env, false);
        setDates(*window, 1, First, Tenth);
        window->query(1);
        setDates(*window, 1, Tenth, First);
        clickButton(*window, "bntquery2");
        QCOMPARE(env.prompter.texts(), QStringList{"开始日期不能大于结束日期!"});
        // The earlier result and its dates stay.
        QCOMPARE(window->grid(1)->rowCountOfResult(), 3);
        QCOMPARE(window->conditionDates().from, QStringLiteral("2026-12-01"));
        // Equal dates are allowed.
        setDates(*window, 1, Tenth, Tenth);
        window->query(1);
        QCOMPARE(env.prompter.messages.size(), 1);
    }

    // On an empty database the line tab still queries, with a result but no rows. Once its view is
    // dropped the query fails, the error text names the view, and the result is cleared.
    void failedQueryIsReportedAndLeavesNoResult()
    {
        TestEnvironment env;
        auto window = openWindow(env, true);
        window->query(0);
        QVERIFY(window->grid(0)->hasResult());
        QVERIFY(env.exec("DROP VIEW vw_yye_conall"));
        window->query(0);
        QCOMPARE(env.prompter.messages.size(), 1);
        QCOMPARE(env.prompter.messages.first().kind, PromptKind::Error);
        QVERIFY(env.prompter.lastText().contains("vw_yye_conall"));
        QVERIFY(!window->grid(0)->hasResult());
    }

    // No title in these grids sorts: every click leaves the marker at None and the first row
    // unchanged.
    void titlesDoNotSort()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        auto window = openWindow(env, true);
        setDates(*window, 0, First, Tenth);
        window->query(0);
        const QString before = window->grid(0)->value(0, "conmxid").toString();
        for (int c = 0; c < window->grid(0)->columnCount(); ++c) {
            window->grid(0)->clickTitle(c);
            QCOMPARE(window->grid(0)->sortMarker(c), SortMarker::None);
        }
        // Clicking the title of an unqueried tab's grid raises no prompt here.
        window->grid(1)->clickTitle(0);
        QCOMPARE(window->grid(0)->value(0, "conmxid").toString(), before);
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // Print of any tab takes its condition line from the most recent query of any tab.
    void printUsesTheDatesOfTheLastQueryOfAnyTab()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        auto window = openWindow(env, false);
        setDates(*window, 0, First, Tenth);
        window->query(0);
        setDates(*window, 1, QDate(2026, 12, 3), QDate(2026, 12, 5));
        window->query(1);
        // The first two bound values of the latest query are tab 1's dates.
        QCOMPARE(window->lastQuery().values.mid(0, 2), (QVariantList{"2026-12-03", "2026-12-05"}));

        // Tab 0's print settings carry tab 1's dates because they follow the latest query.
        const GridPrintSettings settings = window->printSettings(0);
        QCOMPARE(settings.centreText, QStringList{"营业额报表"});
        QCOMPARE(settings.linesBeforeGrid, QStringList{"查询条件: 2026-12-03 到： 2026-12-05"});
        QCOMPARE(settings.headerFontFamily, QStringLiteral("宋体"));
        QCOMPARE(settings.headerFontSize, 10);

        QTemporaryDir dir;
        const QString pdf = dir.filePath("tab1.pdf");
        QCOMPARE(test::printPreviewToPdf([&] { clickButton(*window, "bntprint1"); }, pdf), QStringLiteral("QPrintPreviewDialog"));
        const QString text = test::squeezed(test::pdfText(pdf));
        QVERIFY2(text.contains("营业额报表"), qPrintable(text));
        QVERIFY(text.contains("查询条件:2026-12-03到：2026-12-05"));
        // Tab 1's own rows: the lines of 2026-12-01 to 2026-12-10.
        QVERIFY2(text.contains("FW00000001"), qPrintable(text));
        QVERIFY(text.contains("FW00000005"));
        QVERIFY(text.contains("302.00"));
    }

    // Printing a tab never queried still shows its title and column heads, with no rows.
    void printOfAnUnqueriedTabPrintsTheEmptyGrid()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        auto window = openWindow(env, true);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("empty.pdf");
        QCOMPARE(test::printPreviewToPdf([&] { window->print(2); }, pdf), QStringLiteral("QPrintPreviewDialog"));
        const QString text = test::squeezed(test::pdfText(pdf));
        QVERIFY2(text.contains("所有营业数据按支付方式汇总报表"), qPrintable(text));
        QVERIFY(text.contains("支付方式"));
        QVERIFY(!text.contains("现金"));
    }

    void exportOfATabReadsBack()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        auto window = openWindow(env, true);
        clickButton(*window, "bntexcel2");
        // Export does nothing before a query, not even a prompt.
        QVERIFY(env.desktop.opened.isEmpty()); // not queried yet: nothing happens
        QVERIFY(env.prompter.messages.isEmpty());

        setDates(*window, 1, First, Tenth);
        window->query(1);
        // The save dialog offers the title in the documents folder; the operator picks a file.
        QTemporaryDir folder;
        // A chosen name without an extension is saved with .xlsx added.
        env.desktop.choices << folder.filePath(QStringLiteral("十二月营业"));
        clickButton(*window, "bntexcel2");
        QCOMPARE(env.desktop.suggestedPaths,
                 QStringList{QDir(env.desktop.documentsFolder()).filePath(QStringLiteral("所有营业数据按日期汇总表.xlsx"))});
        const QString saved = folder.filePath(QStringLiteral("十二月营业.xlsx"));
        QCOMPARE(env.desktop.opened, QStringList{saved});
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("已导出到 ") + QDir::toNativeSeparators(saved)});
        const test::Workbook book(saved);
        QCOMPARE(book.sheetNames, QStringList{"所有营业数据按日期汇总表"});
        QCOMPARE(book.text("A1"), QStringLiteral("所有营业数据按日期汇总表"));
        QCOMPARE(book.text("A2"), QStringLiteral("查询日期 从：2026-12-01 到: 2026-12-10"));
        QCOMPARE(book.text("A3"), QStringLiteral("日期"));
        QCOMPARE(book.text("B3"), QStringLiteral("金额"));
        QCOMPARE(book.text("A4"), QStringLiteral("2026-12-01"));
        // Amounts are numbers the spreadsheet can add up.
        QCOMPARE(book.text("B5"), QStringLiteral("294"));
        QVERIFY(book.isNumber("B5"));
        QCOMPARE(book.text("A7"), QStringLiteral("2026-12-10"));
        QCOMPARE(book.text("B7"), QStringLiteral("46.4"));
        QVERIFY(book.isNumber("B7"));
        QVERIFY(!book.isNumber("A7"));
        // The footer's total is the last row.
        QCOMPARE(book.text("A8"), QStringLiteral("合计："));
        QCOMPARE(book.text("B8"), QStringLiteral("436.4"));
        QVERIFY(book.isNumber("B8"));
        // Three heading rows, four days and the footer end at row 8.
        QCOMPARE(book.lastRow(), 8);

        // The next export starts where this one went.
        env.desktop.choices << QString();
        clickButton(*window, "bntexcel2");
        QCOMPARE(env.desktop.suggestedPaths.last(), folder.filePath(QStringLiteral("所有营业数据按日期汇总表.xlsx")));
        QCOMPARE(env.desktop.opened.size(), 1);
    }

    void exportTitlesOfEveryTab_data()
    {
        QTest::addColumn<bool>("allBusiness");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("printTitle");
        QTest::addColumn<QString>("exportTitle");
        QTest::newRow("turnover 1") << false << 0 << "营业额报表" << "营业额明细表";
        QTest::newRow("turnover 2") << false << 1 << "营业额按日期汇总报表" << "营业额明细表";
        QTest::newRow("turnover 3") << false << 2 << "营业额按支付方式汇总报表" << "营业额明细表";
        QTest::newRow("all 1") << true << 0 << "所有营业数据明细汇总报表" << "所有营业数据明细表";
        QTest::newRow("all 2") << true << 1 << "所有营业数据按日期汇总报表" << "所有营业数据按日期汇总表";
        // Several tabs share one export title while each keeps its own print title.
        QTest::newRow("all 3") << true << 2 << "所有营业数据按支付方式汇总报表" << "营业额明细表";
    }
    void exportTitlesOfEveryTab()
    {
        QFETCH(bool, allBusiness);
        QFETCH(int, tab);
        QFETCH(QString, printTitle);
        QFETCH(QString, exportTitle);
        TestEnvironment env;
        auto window = openWindow(env, allBusiness);
        setDates(*window, tab, First, Tenth);
        window->query(tab);
        QCOMPARE(window->printSettings(tab).centreText, QStringList{printTitle});
        QCOMPARE(window->exportTitles(tab), (QStringList{exportTitle, "查询日期 从：2026-12-01 到: 2026-12-10"}));
    }

    void closeButtonClosesTheWindow()
    {
        TestEnvironment env;
        auto *window = new Tfm_daysail(env.context());
        // Deleting on close lets the QPointer turn null once the close button has closed the
        // window.
        window->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> guard(window);
        window->show();
        clickButton(*window, "bntclose3");
        // Deletion is deferred, so the check polls until the guard is null.
        QTRY_VERIFY(guard.isNull());
    }
};

QTEST_MAIN(TestTurnoverWindows)
#include "tst_turnoverwindows.moc"
