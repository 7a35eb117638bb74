/*
 * Exercises three member report windows against a fixture shop: the bill query, the movement
 * detail and the analysis by date range. Each test builds its own TestEnvironment, seeds it with
 * createFixtureShop and sometimes extra SQL, drives the window through its edits, buttons and grid
 * title clicks, then reads the grid's rows and footers. The environment's prompter records every
 * message a window raises, so an empty record shows that no prompt was raised. Card reading goes
 * through CardTestRig, which puts an issued card in a simulated reader.
 */
#include "CardTestRig.h"
#include "ReportTestSupport.h"
#include "ExactMoney.h"
#include "ui/DisplayFormat.h"
#include "windows/MemberConsumptionWindows.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kirn;
using kirn::test::yuan;
using namespace kirn::reports;
using kirn::test::CardTestRig;
using kirn::test::TestEnvironment;

namespace {

// Builds the issued-card record that the card-reading tests put in the reader. Only the card
// number varies; the balance, usable amount and blank value are fixed.
cards::CardIssue issueOf(const QString &number)
{
    cards::CardIssue issue;
    issue.cardNumber = number;
    issue.balance = yuan(632);
    issue.usableAmount = yuan(500);
    issue.blankPsc = QStringLiteral("2B2B2B");
    return issue;
}

// Collects one field of every result row as text, in the grid's current display order, so that a
// comparison checks both the values and how they are sorted.
QStringList column(DataGrid &grid, const QString &field)
{
    QStringList values;
    for (int r = 0; r < grid.rowCountOfResult(); ++r)
        values << grid.value(r, field).toString();
    return values;
}

} // namespace

class TestMemberConsumption : public QObject
{
    Q_OBJECT

private slots:
    // --- 会员消费查询 -------------------------------------------------------------------------

    void billQueryShowsMemberAndEveryBill()
    {
        // The fixture gives member C001 a paid card bill on 12-03 and a reopened bill on 12-11.
        // The insert below adds a third bill.
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        // A bill she paid in cash is hers too: it carries her card only as the member's card.
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, MemberCardNo, ConsumeName, ConsumeDate, ConsumeBeginTime,"
                         " ConsumeEndTime, ConsumeMoney, ConsumeGoodsMoney, ConsumeServerMoney, ConsumeCash,"
                         " PayTypeName, ConsumePayBoolean) VALUES ('ZD00000009', 'C001', '王丽', '2026-12-12',"
                         " '10:00:00', '10:30:00', 40, 0, 40, 40, '现金', 1)"));
        // The rig is not used here, so the read-card button must stay hidden.
        Tfmbr_mbcon window(env.context());
        window.show();
        QVERIFY(!window.readCardButton()->isVisible()); // no card reader in use
        // The spaces around the number show that the lookup trims its input before searching.
        QTest::keyClicks(window.cardEdit(), " C001 ");
        QTest::keyClick(window.cardEdit(), Qt::Key_Return);
        QCOMPARE(window.nameEdit()->text(), QStringLiteral("王丽"));
        QCOMPARE(window.balanceEdit()->text(), QStringLiteral("￥632.00"));
        DataGrid &grid = *window.grid();
        // The paid card bill, the reopened one and today's cash bill.
        QCOMPARE(column(grid, "consumedate"), (QStringList{"2026-12-03", "2026-12-11", "2026-12-12"}));
        // The three bills are 88 + 30 + 40 = 158, and both money footers show that total.
        QCOMPARE(grid.footerText(0), QStringLiteral("消费次数"));
        QCOMPARE(grid.footerText(1), QStringLiteral("￥158.00"));
        QCOMPARE(grid.footerText(2), QStringLiteral("￥158.00"));
        QVERIFY(env.prompter.messages.isEmpty());
    }

    void billQueryOfAnUnknownCard()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfmbr_mbcon window(env.context());
        window.show();
        window.cardEdit()->setText("C999");
        // The query is started through the button found by its object name, so the button's wiring
        // is tested and not just the slot.
        QTest::mouseClick(window.findChild<QPushButton *>("sptfind"), Qt::LeftButton);
        // An unknown card is not an error here: the fields and grid stay empty and no prompt is
        // raised.
        QCOMPARE(window.nameEdit()->text(), QString());
        QCOMPARE(window.balanceEdit()->text(), QString()); // no member, no balance
        QCOMPARE(window.grid()->rowCountOfResult(), 0);
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // Leaving out createFixtureShop is safe here, because a card number of only spaces is rejected
    // before any database access.
    void billQueryNeedsACardNumber()
    {
        TestEnvironment env;
        Tfmbr_mbcon window(env.context());
        window.show();
        window.activateWindow();
        window.cardEdit()->setText("   ");
        window.query();
        QCOMPARE(env.prompter.texts(), QStringList{"请刷卡读取会员卡号！"});
        QVERIFY(!window.grid()->hasResult());
    }

    // Her three bills lie in a different order by each column, so that a grid sorting by another
    // column than the one clicked shows another order: by date 30 (12-01), 88 (12-03), 40 (12-12);
    // by total 30, 40, 88; by services 40 (10 of services), 30, 88.
    void billQuerySorts_data()
    {
        // Each row names the column to sort on and the expected ascending order of the bill
        // totals. The descending order is that list reversed.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("date") << "consumedate" << QStringList{"30", "88", "40"};
        QTest::newRow("total") << "consumemoney" << QStringList{"30", "40", "88"};
        QTest::newRow("services") << "consumeservermoney" << QStringList{"40", "30", "88"};
    }
    void billQuerySorts()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, ascending);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        // Moving bill ZD00000008 (30) to 12-01 makes the date order 30, 88, 40. That differs from
        // the total order 30, 40, 88.
        QVERIFY(env.exec("UPDATE Consume SET ConsumeDate = '2026-12-01' WHERE ConsumeID = 'ZD00000008'"));
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, MemberCardNo, ConsumeName, ConsumeDate, ConsumeBeginTime,"
                         " ConsumeEndTime, ConsumeMoney, ConsumeGoodsMoney, ConsumeServerMoney, ConsumeCash,"
                         " PayTypeName, ConsumePayBoolean) VALUES ('ZD00000009', 'C001', '王丽', '2026-12-12',"
                         " '10:00:00', '10:30:00', 40, 30, 10, 40, '现金', 1)"));
        Tfmbr_mbcon window(env.context());
        window.show();
        // A title click before any query has no data to sort, so a prompt is expected instead.
        window.grid()->clickTitle(0);
        QCOMPARE(env.prompter.texts(), QStringList{"查询数据为空\r\n不能排序"});
        window.cardEdit()->setText("C001");
        window.query();
        const int c = window.grid()->columnOf(field);
        // The first click sorts ascending and the second reverses the order.
        window.grid()->clickTitle(c);
        QCOMPARE(column(*window.grid(), "consumemoney"), ascending);
        window.grid()->clickTitle(c);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(column(*window.grid(), "consumemoney"), descending);
        // The stored SQL never gains an ORDER BY clause, so the order checked above comes from the
        // grid and not from a new query.
        QCOMPARE(window.grid()->storedQuery().count("order by", Qt::CaseInsensitive), 0);
    }

    void billQueryPrint()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfmbr_mbcon window(env.context());
        window.show();
        // Printing with no result prompts. C003 has no bills, so the second print repeats the same
        // prompt, which gives a count of two.
        window.print();
        QCOMPARE(env.prompter.texts(), QStringList{"没有符合查询条件的数据可打印！"});
        window.cardEdit()->setText("C003");
        window.query();
        window.print();
        QCOMPARE(env.prompter.texts().size(), 2);
        QCOMPARE(env.prompter.lastText(), QStringLiteral("没有符合查询条件的数据可打印！"));

        window.cardEdit()->setText("C001");
        window.query();
        // The print settings are read before printing, to check the title, the header lines and
        // the header font.
        const GridPrintSettings first = window.printSettings();
        QCOMPARE(first.centreText, QStringList{"会员查询表"});
        QCOMPARE(first.linesBeforeGrid, (QStringList{"会员卡号：C001", "会员姓名王丽"}));
        QCOMPARE(first.headerFontFamily, QStringLiteral("黑体"));
        QCOMPARE(first.headerFontSize, 12);
        QTemporaryDir dir;
        // Printing twice from the same window checks that the header lines are set once per print
        // and are not added again on later prints.
        for (const char *name : {"one.pdf", "two.pdf"}) {
            const QString pdf = dir.filePath(name);
            // printPreviewToPdf returns the class name of the dialog that opened, and writes the
            // preview to the given file.
            QCOMPARE(test::printPreviewToPdf([&] { window.print(); }, pdf), QStringLiteral("QPrintPreviewDialog"));
            const QString text = test::squeezed(test::pdfText(pdf));
            // The same header on every print.
            QCOMPARE(text.count("会员查询表"), 1);
            QVERIFY(text.contains("会员卡号：C001"));
            QVERIFY(text.contains("会员姓名王丽"));
            QVERIFY(text.contains("2026-12-11"));
        }
    }

    void billQueryReadsTheCard()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        CardTestRig rig(env);
        QVERIFY(rig.insertIssuedCard("c1", issueOf("C001")));
        Tfmbr_mbcon window(env.context());
        window.show();
        QVERIFY(window.readCardButton()->isVisible());
        // The reader's call log is cleared so that the last call checked below comes from this
        // click alone.
        rig.reader().calls().clear();
        QTest::mouseClick(window.readCardButton(), Qt::LeftButton);
        QCOMPARE(window.cardEdit()->text(), QStringLiteral("C001"));
        QCOMPARE(rig.reader().calls().last(), QStringLiteral("IC_Down"));
        QVERIFY(env.prompter.messages.isEmpty());

        // No card in the reader: the card layer says so and the field stays.
        QVERIFY(rig.store().remove());
        QTest::mouseClick(window.readCardButton(), Qt::LeftButton);
        QCOMPARE(env.prompter.texts(), QStringList{"没有检测到IC卡，请插卡卡！"});
        QCOMPARE(window.cardEdit()->text(), QStringLiteral("C001"));
    }

    // --- 会员消费明细查询 -----------------------------------------------------------------------

    void detailFooterEqualsTheBalance_data()
    {
        // Each row pairs a card with its member name, the expected amount footer and that member's
        // stored balance.
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<double>("balance");
        QTest::newRow("C001") << "C001" << "王丽" << "￥632.00" << 632.0;
        QTest::newRow("C002") << "C002" << "李娜" << "￥353.60" << 353.6;
    }
    void detailFooterEqualsTheBalance()
    {
        QFETCH(QString, card);
        QFETCH(QString, name);
        QFETCH(QString, sum);
        QFETCH(double, balance);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        // The detail window fills in the name when Return is pressed. The name field itself is
        // disabled.
        Tfm_mbconmx window(env.context());
        window.show();
        QTest::keyClicks(window.cardEdit(), card);
        QTest::keyClick(window.cardEdit(), Qt::Key_Return);
        QCOMPARE(window.nameEdit()->text(), name);
        QVERIFY(!window.nameEdit()->isEnabled());
        QTest::mouseClick(window.findChild<QPushButton *>("Button1"), Qt::LeftButton);
        DataGrid &grid = *window.grid();
        QCOMPARE(grid.rowCountOfResult(), 3);
        QCOMPARE(grid.footerText(0), QStringLiteral("小计"));
        // The movement amounts sum to the balance: for C001, -88 + 220 + 500 = 632.
        QCOMPARE(grid.footerText(grid.columnOf("XFJE")), sum);
        // The stored balance is compared exactly, so the footer and the database must agree to the
        // cent.
        KIRN_COMPARE_EXACT(env.scalar("SELECT MemberRemainSuM FROM Member WHERE MemberCardID = ?", {card}).toDouble(), balance);
        QVERIFY(env.prompter.messages.isEmpty());
    }

    void detailMessages()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfm_mbconmx window(env.context());
        window.show();
        // Querying with an empty card prompts. The detail window's prompts differ from the bill
        // window's (no line break in the sort message).
        window.query();
        QCOMPARE(env.prompter.texts(), QStringList{"请刷卡或输入会员卡号"});
        window.grid()->clickTitle(0);
        QCOMPARE(env.prompter.lastText(), QStringLiteral("查询数据为空不能排序"));
        window.cardEdit()->setText("C999");
        window.lookUpMember();
        QCOMPARE(env.prompter.lastText(), QStringLiteral("没有此会员信息"));
        QCOMPARE(window.nameEdit()->text(), QString());
        // Print before a query does nothing.
        env.prompter.clear();
        QCOMPARE(test::printPreviewToPdf([&] { window.print(); }, QString()), QString());
        QVERIFY(env.prompter.messages.isEmpty());
    }

    void detailSortsByDateAndAmount()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfm_mbconmx window(env.context());
        window.show();
        window.cardEdit()->setText("C001");
        window.query();
        DataGrid &grid = *window.grid();
        const int amount = grid.columnOf("XFJE");
        // The first click sorts ascending (-88, 220, 500) and the second sorts descending.
        grid.clickTitle(amount);
        QCOMPARE(column(grid, "XFJE"), (QStringList{"-88", "220", "500"}));
        grid.clickTitle(amount);
        QCOMPARE(column(grid, "XFJE"), (QStringList{"500", "220", "-88"}));
        grid.clickTitle(0);
        // Sorting by date ascending puts 12-01 first. Descending puts 12-03, the latest movement,
        // first.
        QCOMPARE(column(grid, "XFRQ").first(), QStringLiteral("2026-12-01"));
        grid.clickTitle(0);
        QCOMPARE(column(grid, "XFRQ").first(), QStringLiteral("2026-12-03"));
        // XFNAME is not sortable: the click leaves it without a sort marker.
        grid.clickTitle(grid.columnOf("XFNAME")); // not a sort button
        QCOMPARE(grid.sortMarker(grid.columnOf("XFNAME")), SortMarker::None);
        // Sorting reorders the rows but leaves the footer total unchanged.
        QCOMPARE(grid.footerText(amount), QStringLiteral("￥632.00"));
    }

    void detailPrintAndCardReading()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        CardTestRig rig(env);
        // The card in the reader is C002. Reading it fills both the card number and the member
        // name.
        QVERIFY(rig.insertIssuedCard("c1", issueOf("C002")));
        Tfm_mbconmx window(env.context());
        window.show();
        QVERIFY(window.readCardButton()->isVisible());
        QTest::mouseClick(window.readCardButton(), Qt::LeftButton);
        QCOMPARE(window.cardEdit()->text(), QStringLiteral("C002"));
        QCOMPARE(window.nameEdit()->text(), QStringLiteral("李娜"));
        window.query();
        QCOMPARE(window.printSettings().centreText, QStringList{"会员消费明细查询"});
        QCOMPARE(window.printSettings().linesBeforeGrid, QStringList{"会员姓名：李娜       会员卡号：C002"});
        QTemporaryDir dir;
        const QString pdf = dir.filePath("detail.pdf");
        QCOMPARE(test::printPreviewToPdf([&] { window.print(); }, pdf), QStringLiteral("QPrintPreviewDialog"));
        const QString text = test::squeezed(test::pdfText(pdf));
        QVERIFY2(text.contains("会员姓名：李娜"), qPrintable(text));
        QVERIFY(text.contains("会员卡号：C002"));
        // 353.6 is C002's total, so the preview contains the grid footer as well as the header
        // lines.
        QVERIFY(text.contains("353.6"));
    }

    // --- 会员消费分析 -------------------------------------------------------------------------

    void analysisListsMembersSeenInTheRange()
    {
        // Both date edits start at the environment's today, 2026-12-12.
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfmanalyze_member window(env.context());
        window.show();
        QCOMPARE(window.startEdit()->date(), QDate(2026, 12, 12));
        QCOMPARE(window.endEdit()->date(), QDate(2026, 12, 12));
        window.startEdit()->setDate(QDate(2026, 11, 1));
        window.endEdit()->setDate(QDate(2026, 12, 10));
        QTest::mouseClick(window.findChild<QPushButton *>("bntquery"), Qt::LeftButton);
        DataGrid &grid = *window.grid();
        // Three members had bills in the chosen range, so the member count footer reads 3.
        QCOMPARE(grid.rowCountOfResult(), 3); // 张伟 never visited
        QCOMPARE(grid.footerText(0), QStringLiteral("会员总数："));
        QCOMPARE(grid.footerText(1), QStringLiteral("3"));
        // 632.00 (王丽) + 353.60 (李娜) = 985.60, so the third member adds nothing to the balance
        // total.
        QCOMPARE(grid.footerText(grid.columnOf("memberremainsum")), QStringLiteral("￥985.60"));
        QCOMPARE(grid.footerText(grid.columnOf("memberconsumeallmoney")), QStringLiteral("￥284.40"));

        const int last = grid.columnOf("memberlastertime");
        // One click sorts by last visit ascending.
        grid.clickTitle(last);
        QCOMPARE(column(grid, "membername"), (QStringList{"刘洋", "王丽", "李娜"}));
        // Two clicks give a descending balance order, so 王丽 with 632 comes first.
        grid.clickTitle(grid.columnOf("memberremainsum"));
        grid.clickTitle(grid.columnOf("memberremainsum"));
        QCOMPARE(column(grid, "membername").first(), QStringLiteral("王丽"));
        grid.clickTitle(grid.columnOf("membergardenid")); // not a sort button
        QCOMPARE(grid.sortMarker(grid.columnOf("membergardenid")), SortMarker::None);
        QVERIFY(env.prompter.messages.isEmpty());
    }

    void analysisWithReversedDatesFindsNothingSilently()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfmanalyze_member window(env.context());
        window.show();
        // Title click before any query has no rows to sort, so the empty-data prompt is expected.
        window.grid()->clickTitle(3);
        QCOMPARE(env.prompter.texts(), QStringList{"查询数据为空\r\n不能排序"});
        env.prompter.clear();
        // A start after the end is not rejected. The query runs, gives an empty result and raises
        // no prompt.
        window.startEdit()->setDate(QDate(2026, 12, 10));
        window.endEdit()->setDate(QDate(2026, 12, 1));
        window.query();
        QVERIFY(window.grid()->hasResult());
        QCOMPARE(window.grid()->rowCountOfResult(), 0);
        QVERIFY(env.prompter.messages.isEmpty());
    }
};

QTEST_MAIN(TestMemberConsumption)
#include "tst_memberconsumption.moc"
