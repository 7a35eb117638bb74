/*
 * Opens each report window of the demo main window from its menu entry and from the side bar, and
 * checks the window's identity, caption and start dates. It then compares two reports on the demo
 * data with sums taken straight from the database. Each test builds a DemoShop, whose main window
 * provides the entries, sub-windows and environment these checks read.
 */
#include "DemoMainWindow.h"
#include "ExactMoney.h"
#include "TestEnvironment.h"
#include "WindowCatalog.h"
#include "db/DemoData.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"
#include "permissions/Permissions.h"
#include "ui/DisplayFormat.h"
#include "windows/MemberConsumptionWindows.h"
#include "windows/SaleAndLogWindows.h"
#include "windows/Tfm_count.h"
#include "windows/TurnoverWindows.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace kirn;
using kirn::test::TestEnvironment;

namespace {

using DemoShop = test::DemoMainWindow;

// Runs a one-value query on the environment and returns the value as a double.
double scalar(TestEnvironment &env, const char *sql)
{
    return env.scalar(QString::fromUtf8(sql)).toDouble();
}

} // namespace

class TestReportMenus : public QObject
{
    Q_OBJECT

private slots:
    void everyReportOpensFromItsMenuEntry_data()
    {
        // Each row gives a menu entry code, the class and object name its window must have, and
        // the sub-window caption.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::newRow("G10") << "G10" << "Tfm_count" << "营业统计分析";
        QTest::newRow("G11") << "G11" << "Tfmsailbydate" << "按日期查询营业";
        QTest::newRow("G12") << "G12" << "Tfm_daysail" << "营业额报表";
        QTest::newRow("G13") << "G13" << "Tfm_analyzeser" << "服务收入分析";
        QTest::newRow("G14") << "G14" << "Tfmcount_ser" << "服务分类汇总";
        QTest::newRow("G4") << "G4" << "Tfmanalyze_member" << "会员消费分析";
        QTest::newRow("G15") << "G15" << "Tfmbw_sailcard" << "卡销售查询";
        QTest::newRow("G16") << "G16" << "Tfmbwlog" << "日志查询";
        QTest::newRow("G17") << "G17" << "Tfm_empcommission" << "员工业绩提成";
        QTest::newRow("C12") << "C12" << "Tfmbr_mbcon" << "会员消费查询";
        QTest::newRow("C13") << "C13" << "Tfm_mbconmx" << "会员消费明细查询";
        QTest::newRow("E4") << "E4" << "Tfm_goodsinbrow" << "产品进货明细";
        QTest::newRow("E5") << "E5" << "Tfm_goodsusebrow" << "产品领用明细";
        QTest::newRow("E6") << "E6" << "Tfm_goodssalebrow" << "产品零售明细";
        QTest::newRow("E7") << "E7" << "Tfm_goodsflow" << "产品进销存流";
    }
    void everyReportOpensFromItsMenuEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, className);
        QFETCH(QString, caption);
        DemoShop shop;
        QVERIFY(shop.ok);
        shop.main->entry(entry)->trigger();
        QWidget *window = shop.onlyWindow();
        QVERIFY(window);
        QCOMPARE(window->objectName(), className);
        // The namespace is removed from the meta-object class name, so the C++ class and the
        // object name must both match.
        QCOMPARE(QString::fromLatin1(window->metaObject()->className()).section("::", -1), className);
        QCOMPARE(shop.subWindows().first()->windowTitle(), caption);
        // A second choice brings the same window forward.
        shop.main->entry(entry)->trigger();
        QCOMPARE(shop.subWindows().size(), 1);
        // Every date edit shows a date by today's rule.
        for (QDateEdit *edit : window->findChildren<QDateEdit *>())
            QVERIFY(edit->date() == QDate(2026, 12, 12) || edit->date() == QDate(2026, 12, 5));
        QVERIFY(shop.env.prompter.messages.isEmpty());
        // The guard turns null once the window is destroyed. QTRY_VERIFY waits for that, because
        // closing may finish after closeAll returns.
        QPointer<QWidget> guard(window);
        shop.closeAll();
        QTRY_VERIFY(guard.isNull());
    }

    // Side-bar items: direct ones act on their entry, the turnover and service items show popups.
    void sideBarOpensTheReports_data()
    {
        // An empty popup name means the side-bar item opens its window directly. Otherwise the
        // item shows a menu and the named action in it is triggered.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("className");
        QTest::newRow("收支总表") << "报表查询" << "营业额表" << "POPSZ_G10" << "Tfm_count";
        QTest::newRow("营业额会总表") << "报表查询" << "营业额表" << "POPSZ_G11" << "Tfmsailbydate";
        QTest::newRow("营业额明细表") << "报表查询" << "营业额表" << "POPSZ_G12" << "Tfm_daysail";
        QTest::newRow("服务收入分析") << "报表查询" << "服务分析表" << "popser_G13" << "Tfm_analyzeser";
        QTest::newRow("服务分类汇总分析") << "报表查询" << "服务分析表" << "popser_G14" << "Tfmcount_ser";
        QTest::newRow("会员消费分析表") << "报表查询" << "会员消费分析表" << "" << "Tfmanalyze_member";
        QTest::newRow("会员卡销售表") << "报表查询" << "会员卡销售表" << "" << "Tfmbw_sailcard";
        QTest::newRow("日志表") << "报表查询" << "日志表" << "" << "Tfmbwlog";
        QTest::newRow("员工业绩提成") << "报表查询" << "员工业绩提成" << "" << "Tfm_empcommission";
        QTest::newRow("总消费查询") << "业务处理" << "会员管理" << "Popmenu_C12" << "Tfmbr_mbcon";
        QTest::newRow("消费明细查询") << "业务处理" << "会员管理" << "Popmenu_C13" << "Tfm_mbconmx";
    }
    void sideBarOpensTheReports()
    {
        QFETCH(QString, page);
        QFETCH(QString, item);
        QFETCH(QString, popup);
        QFETCH(QString, className);
        DemoShop shop;
        QVERIFY(shop.ok);
        // Each side-bar page is a QListWidget named after its page, and the item must occur on it
        // exactly once.
        auto *list = shop.main->findChild<QListWidget *>(QStringLiteral("Outbar1_") + page);
        QVERIFY(list);
        const auto items = list->findItems(item, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        // The click signal is emitted directly, so the main window's handler runs without mouse
        // geometry.
        emit list->itemClicked(items.first());
        if (!popup.isEmpty()) {
            auto *action = shop.main->findChild<QAction *>(popup);
            QVERIFY2(action, qPrintable(popup));
            auto *menu = qobject_cast<QMenu *>(action->parent());
            QVERIFY(menu);
            // The menu may appear after the click returns, so the test waits until it is visible
            // before triggering the action.
            QTRY_VERIFY(menu->isVisible());
            action->trigger();
            // The menu is hidden by hand, because triggering the action does not close it.
            menu->hide();
        }
        QWidget *window = shop.onlyWindow();
        QVERIFY(window);
        QCOMPARE(window->objectName(), className);
    }

    // On the demo shop the statistics agree with the rows they come from, summed independently.
    void demoShopStatistics()
    {
        DemoShop shop;
        QVERIFY(shop.ok);
        shop.main->entry("G10")->trigger();
        auto *window = qobject_cast<reports::Tfm_count *>(shop.onlyWindow());
        QVERIFY(window);
        window->startEdit()->setDate(QDate(2026, 11, 1));
        window->endEdit()->setDate(QDate(2026, 12, 12));
        window->compute();
        TestEnvironment &env = shop.env;
        // SQLite's total() returns 0.0 rather than NULL when no row matches. Each query limits
        // only the start date, 2026-11-01.
        const double bills = scalar(env, "SELECT total(ConsumeMoney) FROM Consume WHERE ConsumePayBoolean = 1 AND"
                                         " PayTypeName <> '卡付' AND ConsumeDate >= '2026-11-01'");
        const double topUps = scalar(env, "SELECT total(Card_AddReduceMoney) FROM Card_AddReduce WHERE Card_AddReduceDate >= '2026-11-01'");
        const double sales = scalar(env, "SELECT total(c.ICcardSailPrice) FROM CardSailer s JOIN ICcard c ON c.ICLicenseID = s.CardID"
                                         " WHERE s.Sailcarddate >= '2026-11-01'");
        const double card = scalar(env, "SELECT total(ConsumeMoney) FROM Consume WHERE ConsumePayBoolean = 1 AND"
                                        " PayTypeName = '卡付' AND ConsumeDate >= '2026-11-01'");
        const double balances = scalar(env, "SELECT total(MemberRemainSuM) FROM Member");
        // Nonzero parts keep the equalities below from passing on empty data.
        QVERIFY(bills > 0 && topUps > 0 && card > 0);
        // Turnover counts non-card paid bills, top-ups and card sales. Card payments are kept
        // apart, which avoids counting money already taken as a top-up twice.
        KIRN_COMPARE_CENTS(window->figures()->turnover, bills + topUps + sales);
        KIRN_COMPARE_CENTS(window->figures()->cardPayments, card);
        QCOMPARE(window->findChild<QLabel *>("all")->text(), test::yuanText(bills + topUps + sales));
        // The remaining-balance label sums every member's balance, without the date range.
        QCOMPARE(window->findChild<QLabel *>("cardremain")->text(), test::yuanText(balances));
        QVERIFY(window->findChild<QWidget *>("charturnover"));
        QVERIFY(shop.env.prompter.messages.isEmpty());
    }

    // On the demo shop every card's movements add up to its balance.
    void demoShopMemberDetailMatchesEveryBalance()
    {
        DemoShop shop;
        QVERIFY(shop.ok);
        shop.main->entry("C13")->trigger();
        auto *window = qobject_cast<reports::Tfm_mbconmx *>(shop.onlyWindow());
        QVERIFY(window);
        QSqlQuery members(shop.env.db());
        // Each demo member's card is queried in turn, and the amount footer must equal the stored
        // balance.
        QVERIFY(members.exec("SELECT MemberCardID, MemberRemainSuM FROM Member"));
        int checked = 0;
        while (members.next()) {
            window->cardEdit()->setText(members.value(0).toString());
            window->query();
            const int amount = window->grid()->columnOf("XFJE");
            QCOMPARE(window->grid()->footerText(amount), test::yuanText(members.value(1).toDouble()));
            ++checked;
        }
        // Requiring at least five members makes sure the loop ran over real demo data and did not
        // pass on an empty table.
        QVERIFY(checked >= 5);
    }
};

QTEST_MAIN(TestReportMenus)
#include "tst_reportmenus.moc"
