/*
 * Drives the two date-range list windows, card sales and the log, through their controls against
 * the test shop. openWindow builds either window as a DateListWindow and shows it; query sets the
 * start and end date edits and clicks "bntquery", so each query goes through the path a user
 * takes. Results are read back from the window's grid, and the environment's prompter records the
 * messages the window shows.
 */
#include "ReportTestSupport.h"
#include "windows/SaleAndLogWindows.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kirn;
using namespace kirn::reports;
using kirn::test::TestEnvironment;

namespace {

// The flag picks the window class; both are then used only through the shared DateListWindow
// interface.
std::unique_ptr<DateListWindow> openWindow(TestEnvironment &env, bool log)
{
    std::unique_ptr<DateListWindow> window;
    if (log)
        window = std::make_unique<Tfmbwlog>(env.context());
    else
        window = std::make_unique<Tfmbw_sailcard>(env.context());
    window->show();
    return window;
}

void query(DateListWindow &window, const QDate &from, const QDate &to)
{
    window.startEdit()->setDate(from);
    window.endEdit()->setDate(to);
    // The button is found by object name, so both windows must name it "bntquery".
    QTest::mouseClick(window.findChild<QPushButton *>("bntquery"), Qt::LeftButton);
}

} // namespace

class TestSaleAndLogWindows : public QObject
{
    Q_OBJECT

private slots:
    void listsTheRange_data()
    {
        QTest::addColumn<bool>("log");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstField");
        QTest::addColumn<QString>("firstValue");
        QTest::newRow("card sales") << false << QDate(2026, 12, 1) << QDate(2026, 12, 12) << 2 << "CardID" << "C001";
        QTest::newRow("card sales of one day") << false << QDate(2026, 12, 5) << QDate(2026, 12, 5) << 1 << "CardID" << "C002";
        QTest::newRow("log") << true << QDate(2026, 12, 1) << QDate(2026, 12, 12) << 4 << "logtype" << "登录";
        QTest::newRow("log of one day") << true << QDate(2026, 12, 5) << QDate(2026, 12, 5) << 2 << "logtype" << "卡挂失";
    }
    void listsTheRange()
    {
        QFETCH(bool, log);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, rows);
        QFETCH(QString, firstField);
        QFETCH(QString, firstValue);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        auto window = openWindow(env, log);
        // Before any query, the start date shows 2026-12-12 in both windows.
        QCOMPARE(window->startEdit()->date(), QDate(2026, 12, 12));
        QCOMPARE(window->endEdit()->objectName(), QStringLiteral("datee"));
        query(*window, from, to);
        QCOMPARE(window->grid()->rowCountOfResult(), rows);
        // Row 0 is the first row in the grid's own order: the first card sold in the range, or the
        // first log entry.
        QCOMPARE(window->grid()->value(0, firstField).toString(), firstValue);
        // An empty prompter means the query ran without showing a message.
        QVERIFY(env.prompter.messages.isEmpty());
    }

    void cardSaleFooterSumsTheSellingPrices()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        auto window = openWindow(env, false);
        QCOMPARE(window->windowTitle(), QStringLiteral("卡销售查询"));
        QCOMPARE(window->findChild<QLabel *>("lbtitle")->text(), QStringLiteral("卡销售查询表"));
        query(*window, QDate(2026, 12, 1), QDate(2026, 12, 12));
        DataGrid &grid = *window->grid();
        const int sold = grid.columnOf("ICcardSailPrice");
        // The footer sums the selling prices, 500 + 300 = 800, not list prices such as 600; after
        // an empty range the same footer shows ￥0.00, so it is recomputed on each query.
        QCOMPARE(grid.footerText(sold), QStringLiteral("￥800.00"));
        QCOMPARE(grid.displayText(0, grid.columnOf("ICcardPrice")), QStringLiteral("￥600.00"));
        QCOMPARE(grid.displayText(0, sold), QStringLiteral("￥500.00"));
        query(*window, QDate(2026, 12, 6), QDate(2026, 12, 9));
        QCOMPARE(grid.footerText(sold), QStringLiteral("￥0.00"));
    }

    void startAfterEndIsRefused_data()
    {
        QTest::addColumn<bool>("log");
        QTest::newRow("card sales") << false;
        QTest::newRow("log") << true;
    }
    void startAfterEndIsRefused()
    {
        QFETCH(bool, log);
        // No shop is created; the refusal is checked through the message, the empty grid and the
        // unrecorded dates.
        TestEnvironment env;
        auto window = openWindow(env, log);
        query(*window, QDate(2026, 12, 5), QDate(2026, 12, 4));
        QCOMPARE(env.prompter.texts(), QStringList{"查询开始日期不能大于结束日期"});
        QVERIFY(!window->grid()->hasResult());
        QVERIFY(!window->queriedDates());
    }

    void printMessagesAndPage_data()
    {
        QTest::addColumn<bool>("log");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("row");
        QTest::newRow("card sales") << false << "卡销售表" << "李娜";
        QTest::newRow("log") << true << "日志表" << "卡号C002挂失";
    }
    void printMessagesAndPage()
    {
        QFETCH(bool, log);
        QFETCH(QString, title);
        QFETCH(QString, row);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        auto window = openWindow(env, log);
        QTemporaryDir dir;
        // The helper clicks print and returns the class name of the dialog that opened, or an
        // empty string when none did; the page text is then read from the given file.
        auto print = [&](const char *file) {
            return test::printPreviewToPdf([&] { QTest::mouseClick(window->findChild<QPushButton *>("bntprint"), Qt::LeftButton); },
                                           dir.filePath(file));
        };
        // Printing is refused twice before a page is made: with no query yet, and with a query
        // that found nothing; the empty result writes no file.
        QCOMPARE(print("none.pdf"), QString());
        QCOMPARE(env.prompter.texts(), QStringList{"尚未进行查询"});
        query(*window, QDate(2026, 12, 6), QDate(2026, 12, 9));
        QCOMPARE(print("empty.pdf"), QString());
        QCOMPARE(env.prompter.lastText(), QStringLiteral("没有查询数据"));
        QVERIFY(!QFile::exists(dir.filePath("empty.pdf")));

        env.prompter.clear();
        query(*window, QDate(2026, 12, 5), QDate(2026, 12, 5));
        // The settings hold the title, the header font size and the line stating the queried
        // dates, which appears again in the page text below.
        const GridPrintSettings settings = window->printSettings();
        QCOMPARE(settings.centreText, QStringList{title});
        QCOMPARE(settings.headerFontSize, 12);
        QCOMPARE(settings.linesBeforeGrid, QStringList{"查询日期从:2026-12-05到：2026-12-05"});
        QCOMPARE(print("page.pdf"), QStringLiteral("QPrintPreviewDialog"));
        const QString text = test::squeezed(test::pdfText(dir.filePath("page.pdf")));
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY(text.contains("查询日期从:2026-12-05到：2026-12-05"));
        QVERIFY(text.contains(row));
        QVERIFY(env.prompter.messages.isEmpty());
    }

    void logIsListedAsReturnedWithoutSorting()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        auto window = openWindow(env, true);
        query(*window, QDate(2026, 12, 1), QDate(2026, 12, 12));
        for (int c = 0; c < window->grid()->columnCount(); ++c)
            window->grid()->clickTitle(c);
        QVERIFY(env.prompter.messages.isEmpty());
        QStringList ids;
        for (int r = 0; r < window->grid()->rowCountOfResult(); ++r)
            ids << window->grid()->value(r, "logid").toString();
        QCOMPARE(ids, (QStringList{"1", "2", "3", "4"}));
    }
};

QTEST_MAIN(TestSaleAndLogWindows)
#include "tst_salelogwindows.moc"
