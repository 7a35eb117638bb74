// Two shops of a chain on one database: each prints its own receipt texts (a shop without its
// own row, or a text left empty, prints the parameter row's), and every report with figures
// shows one shop or the whole chain, the shops' figures adding up to the chain's.
//
// The chain's day, 2026-12-12, through the front desk's own operations where they exist:
//   desk of shop 01: walk-in 洗剪吹 50 by A01 (指定, 20 % = 10.00), cash
//   desk of shop 02: walk-in 烫发 80 by D01 (15 % = 12.00), cash
//   card sales:      S001 at 01 for 500 (现金, A01 15.00); S002 at 02 for 300 (银联, D01 9.00)
//   top-ups:         card 0005 (赵敏, issued by 02): 100 at 01 (现金, Z01 4.00), 200 at 02 (银联, B01 8.00)
// Shop 02 has a row of its own texts; shop 01 has none.

#include "../frontdesk/PosFixture.h"
#include "CommissionShop.h"
#include "ExactMoney.h"
#include "PdfText.h"
#include "ReportTestSupport.h"
#include "TestEnvironment.h"
#include "bill/Bill.h"
#include "bill/BillRepository.h"
#include "db/Database.h"
#include "printing/ShopReceiptTexts.h"
#include "queries/BusinessStatistics.h"
#include "queries/CardSaleAndLogQueries.h"
#include "queries/CommissionQueries.h"
#include "queries/MemberConsumptionQueries.h"
#include "queries/ServiceQueries.h"
#include "receipt/FrontDeskReceipt.h"
#include "services/ShopDirectory.h"
#include "windows/SaleRepository.h"
#include "windows/TopUpRepository.h"
#include "windows/MemberConsumptionWindows.h"
#include "windows/SaleAndLogWindows.h"
#include "windows/ServiceAnalysisWindows.h"
#include "windows/ShopFilter.h"
#include "windows/Tfm_count.h"
#include "windows/Tfm_empcommission.h"
#include "windows/TurnoverWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>

using namespace kirn;
using namespace kirn::reports;
using kirn::test::TestEnvironment;
namespace pos = kirn::test::pos;

namespace {

const QString Day = QStringLiteral("2026-12-12");
const DateRange OnDay{Day, Day};

// Shop 02's own texts.
const services::ShopRecord Lakeside{QStringLiteral("02"), QStringLiteral("丽人坊（湖滨店）"),
                                    QStringLiteral("湖滨路16号"), QStringLiteral("0571-8777555"),
                                    QStringLiteral("湖滨店欢迎您")};

struct ChainBills
{
    QString atOne;
    QString atTwo;
};

bool deskOf(TestEnvironment &env, const char *shop)
{
    const bool set = env.exec("UPDATE MyParameter SET PointID = ?", {QString::fromLatin1(shop)});
    env.context().reloadParameters();
    return set && env.context().parameters().pointId == QLatin1String(shop);
}

bool paidWalkIn(TestEnvironment &env, const char *service, double price, const char *stylist, bool designated,
                QString *consumeId)
{
    std::optional<frontdesk::Bill> bill = frontdesk::Bill::openWalkIn(env.context());
    if (!bill || !bill->addLine(test::commission::service(service, price))
        || !bill->setStaff(0, QString::fromLatin1(stylist), {}, designated)
        || !test::commission::payCash(env.context(), *bill))
        return false;
    *consumeId = bill->header().consumeId;
    return true;
}

// The chain above; false (after a failed check) when a step did not go through.
bool buildChain(TestEnvironment &env, ChainBills *bills)
{
    pos::addShop(env);
    test::commission::addStaffAndRules(env);
    if (QTest::currentTestFailed())
        return false;
    test::commission::at(env, 12);
    if (!deskOf(env, "01") || !paidWalkIn(env, "0101", 50, "A01", true, &bills->atOne) || !deskOf(env, "02")
        || !paidWalkIn(env, "0102", 80, "D01", false, &bills->atTwo))
        return false;
    // The card business of the day as the card windows store it, each at the shop that took it.
    return env.exec("INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICOutDate, ICcardPrice, ICcardSailPrice, ICUseMoney,"
                    " ICAddstock, ISUSE, JMSID) VALUES ('S001', '01', ?, 500, 500, 500, 1, 1, '01'),"
                    " ('S002', '01', ?, 300, 300, 300, 1, 1, '02')",
                    {Day, Day})
        && env.exec("INSERT INTO CardSailer (SailCardID, CardID, MemberName, Sailcarddate, paytype, Sailer1, Expound1)"
                    " VALUES ('SK-S001', 'S001', '钱一', ?, '现金', 'A01', 15), ('SK-S002', 'S002', '孙二', ?, '银联', 'D01', 9)",
                    {Day, Day})
        && env.exec("UPDATE ICcard SET JMSID = '02' WHERE ICLicenseID = ?", {QString::fromLatin1(pos::WellOff.card)})
        && env.exec("UPDATE Member SET MemberLasterTime = ? WHERE MemberCardID = ?",
                    {Day, QString::fromLatin1(pos::WellOff.card)})
        && env.exec("INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Card_AddReduceDate, Card_AddReduceMoney,"
                    " RewardMoney, paytype, sailer1, expound1, JMSID) VALUES"
                    " ('CZ-01', ?, ?, 100, 0, '现金', 'Z01', 4, '01'), ('CZ-02', ?, ?, 200, 0, '银联', 'B01', 8, '02')",
                    {QString::fromLatin1(pos::WellOff.card), Day, QString::fromLatin1(pos::WellOff.card), Day})
        && services::ShopDirectory(env.db()).save(Lakeside, nullptr);
}

// The rows of a statement (see statementRows), sorted: the shops' rows come in no set order.
QStringList rowsOf(TestEnvironment &env, const ReportQuery &statement, const QStringList &fields,
                   const QStringList &money = {})
{
    QStringList rows = test::statementRows(env, statement, fields, money);
    rows.sort();
    return rows;
}

qint64 cents(double amount)
{
    return std::llround(amount * 100);
}

qint64 cents(Money amount)
{
    return amount.cents();
}

printing::ShopTexts parameterTexts()
{
    return {QStringLiteral("丽人坊美发沙龙"), QStringLiteral("0571-8888666"), QStringLiteral("解放路88号"),
            QStringLiteral("谢谢惠顾")};
}

printing::ShopTexts lakesideTexts()
{
    return {Lakeside.name, Lakeside.tel, Lakeside.address, Lakeside.footer};
}

// The report windows with figures, each as it is opened from the menu.
const QList<std::pair<const char *, std::function<ReportWindow *(AppContext &)>>> &reportWindows()
{
    static const QList<std::pair<const char *, std::function<ReportWindow *(AppContext &)>>> windows = {
        {"营业统计分析", [](AppContext &c) { return new Tfm_count(c); }},
        {"服务分类汇总", [](AppContext &c) { return new Tfmcount_ser(c); }},
        {"服务收入分析", [](AppContext &c) { return new Tfm_analyzeser(c); }},
        {"会员总消费明细", [](AppContext &c) { return new Tfmbr_mbcon(c); }},
        {"会员消费明细", [](AppContext &c) { return new Tfm_mbconmx(c); }},
        {"会员消费分析", [](AppContext &c) { return new Tfmanalyze_member(c); }},
        {"卡销售查询", [](AppContext &c) { return new Tfmbw_sailcard(c); }},
        {"员工业绩提成", [](AppContext &c) { return new Tfm_empcommission(c); }},
        {"营业额报表", [](AppContext &c) { return new Tfm_daysail(c); }},
        {"按日期查询营业", [](AppContext &c) { return new Tfmsailbydate(c); }},
    };
    return windows;
}

} // namespace

class TestChainShops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KIRN_REQUIRE_ENGINE(); }

    // A receipt's shop texts: the shop's own row, each empty text (and a shop without a row, or
    // no shop number at all) from the parameter row.
    void shopTextsOfAShop_data()
    {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<QStringList>("row");       // name, address, tel, footer
        QTest::addColumn<QStringList>("expected");  // name, tel, address, footer as printed

        const QStringList parameters{"丽人坊美发沙龙", "0571-8888666", "解放路88号", "谢谢惠顾"};
        QTest::newRow("no row: the parameter row") << "03" << false << QStringList() << parameters;
        QTest::newRow("no shop number") << "" << false << QStringList() << parameters;
        QTest::newRow("a row of its own")
            << "02" << true << QStringList{"湖滨店", "湖滨路16号", "0571-8777555", "湖滨店欢迎您"}
            << QStringList{"湖滨店", "0571-8777555", "湖滨路16号", "湖滨店欢迎您"};
        QTest::newRow("empty texts come from the parameter row")
            << "02" << true << QStringList{"湖滨店", "", "  ", ""}
            << QStringList{"湖滨店", "0571-8888666", "解放路88号", "谢谢惠顾"};
    }
    void shopTextsOfAShop()
    {
        QFETCH(QString, shop);
        QFETCH(bool, withRow);
        QFETCH(QStringList, row);
        QFETCH(QStringList, expected);
        TestEnvironment env;
        pos::addShop(env);
        if (withRow)
            QVERIFY(services::ShopDirectory(env.db()).save({shop, row[0], row[1], row[2], row[3]}, nullptr));
        const printing::ShopTexts texts = printing::shopTextsOf(env.db(), env.context().parameters(), shop);
        QCOMPARE((QStringList{texts.name, texts.tel, texts.address, texts.footer}), expected);
    }

    // The shop rows themselves: added, changed in place, listed in order, deleted.
    void shopDirectoryKeepsOneRowPerShop()
    {
        TestEnvironment env;
        const services::ShopDirectory shops(env.db());
        QString error;
        QVERIFY2(shops.save({"02", "湖滨店", {}, {}, {}}, &error), qPrintable(error));
        QVERIFY2(shops.save({"01", "总店", "解放路88号", {}, {}}, &error), qPrintable(error));
        QVERIFY2(shops.save({"02", "湖滨店", "湖滨路16号", "0571-8777555", "欢迎"}, &error), qPrintable(error));
        const auto all = shops.all(&error);
        QVERIFY2(all, qPrintable(error));
        QCOMPARE(all->size(), 2);
        QCOMPARE(all->at(0).id, QStringLiteral("01"));
        QCOMPARE(all->at(1), (services::ShopRecord{"02", "湖滨店", "湖滨路16号", "0571-8777555", "欢迎"}));
        QVERIFY(shops.remove("02", &error));
        const auto gone = shops.find("02", &error);
        QVERIFY(gone && !*gone);
        QCOMPARE(env.scalar("SELECT count(*) FROM Shop").toInt(), 1);
    }

    // Every receipt prints the texts of the shop that took its record, whichever desk prints it.
    void receiptsPrintTheirOwnShop()
    {
        TestEnvironment env;
        ChainBills bills;
        QVERIFY(buildChain(env, &bills));
        // The desk of shop 01 reprints both bills.
        QVERIFY(deskOf(env, "01"));
        const frontdesk::BillRepository repository(env.db());
        for (const auto &[id, texts] : {std::pair{bills.atOne, parameterTexts()}, std::pair{bills.atTwo, lakesideTexts()}}) {
            QString error;
            const auto header = repository.loadHeader(id, &error);
            const auto lines = repository.loadLines(id, &error);
            QVERIFY2(header && lines, qPrintable(error));
            const frontdesk::BillReceipt receipt = frontdesk::frontDeskReceipt(env.context(), *header, *lines, std::nullopt);
            QCOMPARE(receipt.shop, texts);
        }
        // The card windows' records carry their shop back to the receipt.
        QString error;
        const auto sale = cards::SaleRepository(env.db()).loadSale("SK-S002", &error);
        QVERIFY2(sale, qPrintable(error));
        QCOMPARE(sale->shop, QStringLiteral("02"));
        QCOMPARE(printing::receiptShopTexts(env.context(), sale->shop), lakesideTexts());
        const auto topUp = cards::TopUpRepository(env.db()).loadTopUp("CZ-02", &error);
        QVERIFY2(topUp, qPrintable(error));
        QCOMPARE(topUp->pointId, QStringLiteral("02"));
        QCOMPARE(printing::receiptShopTexts(env.context(), topUp->pointId), lakesideTexts());
        // A record without a shop number prints the desk's own shop.
        QVERIFY(deskOf(env, "02"));
        QCOMPARE(printing::receiptShopTexts(env.context(), QString()), lakesideTexts());
    }

    // The statistics of each shop, worked out by hand, and every figure of the two shops adding
    // up to the chain's.
    void statisticsOfEachShop()
    {
        TestEnvironment env;
        ChainBills bills;
        QVERIFY(buildChain(env, &bills));
        auto figures = [&](const QString &shop) {
            QString error;
            const auto f = BusinessStatistics(env.db(), shop).compute(OnDay, &error);
            if (!f)
                qWarning() << error;
            return f.value_or(BusinessFigures{});
        };
        const BusinessFigures chain = figures({});
        const BusinessFigures one = figures("01");
        const BusinessFigures two = figures("02");
        KIRN_COMPARE_EXACT(one.turnover, 650);
        KIRN_COMPARE_EXACT(two.turnover, 580);
        KIRN_COMPARE_EXACT(chain.turnover, 1230);
        KIRN_COMPARE_EXACT(one.cash, 650);
        KIRN_COMPARE_EXACT(two.bankCard, 500);
        KIRN_COMPARE_EXACT(two.cash, 80);
        // Balances of the cards each shop issued: 0005 (赵敏) is shop 02's.
        KIRN_COMPARE_EXACT(two.cardBalances, pos::WellOff.balance);
        KIRN_COMPARE_EXACT(one.cardBalances, 0);
        const auto parts = [](const BusinessFigures &f) {
            return QList<qint64>{cents(f.turnover), cents(f.cash), cents(f.cardPayments),
                                 cents(f.bankCard), cents(f.coupons), cents(f.services),
                                 cents(f.goods), cents(f.topUps), cents(f.cardSales)};
        };
        for (int i = 0; i < parts(chain).size(); ++i)
            QCOMPARE(parts(one).at(i) + parts(two).at(i), parts(chain).at(i));

        // The chart of one shop.
        const auto periods = BusinessStatistics(env.db(), "02").turnoverPerPeriod(OnDay);
        QVERIFY(periods && periods->size() == 1);
        KIRN_COMPARE_EXACT(periods->first().turnover, 580);
        // Per payment type: shop 02 took 银联 and 现金 only.
        QStringList types;
        for (const PayTypeFigures &t : two.byPayType)
            types << t.payType + QLatin1Char('=') + QString::number(cents(t.total()));
        QCOMPARE(types, (QStringList{"现金=8000", "银联=50000"}));
    }

    // The statements of the other reports, for the chain and each shop.
    void reportStatementsOfEachShop()
    {
        TestEnvironment env;
        ChainBills bills;
        QVERIFY(buildChain(env, &bills));
        const QString card = QString::fromLatin1(pos::WellOff.card);
        struct Case
        {
            const char *name;
            std::function<ReportQuery(const QString &)> statement;
            QStringList fields;
            QStringList money;
            QStringList chain, one, two;
        };
        const QList<Case> cases = {
            {"service summary", [](const QString &s) { return serviceSummary(OnDay, std::nullopt, s); },
             {"sername", "sernumber", "sermoney"}, {"sermoney"},
             {"服务0101|1|5000", "服务0102|1|8000"}, {"服务0101|1|5000"}, {"服务0102|1|8000"}},
            {"service income", [](const QString &s) { return serviceIncome(OnDay, s); },
             {"服务编号", "服务金额"}, {"服务金额"}, {"0101|5000", "0102|8000"}, {"0101|5000"}, {"0102|8000"}},
            {"card sales", [](const QString &s) { return cardSales(OnDay, s); }, {"CardID", "jmsid"}, {},
             {"S001|01", "S002|02"}, {"S001|01"}, {"S002|02"}},
            {"a card's movements", [card](const QString &s) { return cardMovements(card, s); }, {"XFID", "XFJE"}, {"XFJE"},
             {"CZ-01|10000", "CZ-02|20000", "SK0005|100000"}, {"CZ-01|10000"}, {"CZ-02|20000", "SK0005|100000"}},
            {"members last seen", [](const QString &s) { return membersLastSeenIn(OnDay, s); }, {"membercardid"}, {},
             {"0005"}, {}, {"0005"}},
            {"commission summary", [](const QString &s) { return commissionSummary(OnDay, s); },
             {"empid", "perf", "sercomm", "salecomm", "topupcomm", "totalcomm"},
             {"perf", "sercomm", "salecomm", "topupcomm", "totalcomm"},
             {"A01|5000|1000|1500|0|2500", "B01|0|0|0|800|800", "D01|8000|1200|900|0|2100", "Z01|0|0|0|400|400"},
             {"A01|5000|1000|1500|0|2500", "B01|0|0|0|0|0", "D01|0|0|0|0|0", "Z01|0|0|0|400|400"},
             {"A01|0|0|0|0|0", "B01|0|0|0|800|800", "D01|8000|1200|900|0|2100", "Z01|0|0|0|0|0"}},
            {"commission detail", [](const QString &s) { return commissionDetail(OnDay, std::nullopt, s); },
             {"empid", "commission"}, {"commission"}, {"A01|1000", "D01|1200"}, {"A01|1000"}, {"D01|1200"}},
        };
        for (const Case &c : cases) {
            const auto rows = [&](const QString &shop) { return rowsOf(env, c.statement(shop), c.fields, c.money); };
            QVERIFY2(rows({}) == c.chain, qPrintable(QStringLiteral("%1, chain: %2").arg(c.name, rows({}).join(", "))));
            QVERIFY2(rows("01") == c.one, qPrintable(QStringLiteral("%1, 01: %2").arg(c.name, rows("01").join(", "))));
            QVERIFY2(rows("02") == c.two, qPrintable(QStringLiteral("%1, 02: %2").arg(c.name, rows("02").join(", "))));
        }
        // A member's bills at one shop: the walk-ins are nobody's, so the member has none today.
        QCOMPARE(rowsOf(env, memberBills(card, "02"), {"consumedate"}), QStringList());
    }

    // Every report window with figures offers the shops once the records carry two shop
    // numbers (with the names the chain gave them), and none while they carry one.
    void everyReportWindowOffersTheShops()
    {
        for (bool chain : {false, true}) {
            TestEnvironment env;
            if (chain) {
                ChainBills bills;
                QVERIFY(buildChain(env, &bills));
            } else {
                pos::addShop(env);
                std::optional<frontdesk::Bill> bill = frontdesk::Bill::openWalkIn(env.context());
                QVERIFY(bill && bill->payInCash(kirn::Money()));
            }
            for (const auto &[name, open] : reportWindows()) {
                std::unique_ptr<ReportWindow> window(open(env.context()));
                window->show();
                QVERIFY2(window->shopFilter(), name);
                auto *list = window->findChild<QComboBox *>("cmbshop");
                QVERIFY2(list, name);
                QVERIFY2(list->isVisible() == chain, name);
                if (chain) {
                    QStringList items;
                    for (int i = 0; i < list->count(); ++i)
                        items << list->itemText(i);
                    QVERIFY2(items == (QStringList{"全部门店", "01", "02 丽人坊（湖滨店）"}), name);
                }
            }
            QVERIFY(env.prompter.messages.isEmpty());
        }
    }

    // The statistics window of one shop: its figures, and its statement headed by the shop's
    // name with the shop after the dates; the chain's by the parameter row's name.
    void statisticsWindowOfOneShop()
    {
        TestEnvironment env;
        ChainBills bills;
        QVERIFY(buildChain(env, &bills));
        Tfm_count window(env.context());
        window.show();
        window.startEdit()->setDate(QDate(2026, 12, 12));
        window.endEdit()->setDate(QDate(2026, 12, 12));
        window.shopFilter()->list()->setCurrentIndex(2);
        window.compute();
        QVERIFY(window.figures());
        KIRN_COMPARE_EXACT(window.figures()->turnover, 580);

        QTemporaryDir dir;
        const QString file = dir.filePath("statement.pdf");
        {
            QPdfWriter writer(file);
            QVERIFY(window.renderStatement(writer));
        }
        const QString text = test::pdfText(file);
        QVERIFY2(text.contains(QStringLiteral("丽人坊（湖滨店）")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("门店：02 丽人坊（湖滨店）")), qPrintable(text));

        window.shopFilter()->list()->setCurrentIndex(0);
        window.compute();
        KIRN_COMPARE_EXACT(window.figures()->turnover, 1230);
        {
            QPdfWriter writer(file);
            QVERIFY(window.renderStatement(writer));
        }
        const QString chainText = test::pdfText(file);
        QVERIFY2(chainText.contains(QStringLiteral("丽人坊美发沙龙")), qPrintable(chainText));
        QVERIFY2(!chainText.contains(QStringLiteral("门店：")), qPrintable(chainText));
    }

    // The staff report of one shop on screen, in print and in the export.
    void staffReportOfOneShop()
    {
        TestEnvironment env;
        ChainBills bills;
        QVERIFY(buildChain(env, &bills));
        Tfm_empcommission window(env.context());
        window.show();
        window.startEdit()->setDate(QDate(2026, 12, 12));
        window.endEdit()->setDate(QDate(2026, 12, 12));
        window.shopFilter()->list()->setCurrentIndex(1);
        window.query();
        DataGrid *summary = window.grid(Tfm_empcommission::Summary);
        KIRN_COMPARE_EXACT(summary->footerValue(summary->columnOf("totalcomm")).value_or(-1), 29);
        const QString line = window.printSettings(Tfm_empcommission::Summary).linesBeforeGrid.value(0);
        QVERIFY2(line.endsWith(QStringLiteral(" 门店：01")), qPrintable(line));
        QVERIFY(window.exportTitles(Tfm_empcommission::Detail).value(1).contains(QStringLiteral(" 门店：01")));
        QVERIFY(env.prompter.messages.isEmpty());
    }
};

QTEST_MAIN(TestChainShops)
#include "tst_chainshops.moc"
