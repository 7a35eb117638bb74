/*
 * Checks the report SQL statements and the business statistics against a shop database built by
 * the test support, with a fresh TestEnvironment in each test. Each test fills the environment,
 * runs a ReportQuery through three local helpers (rows as text, the sum of one column, the SQLite
 * query plan) and compares the result with hand-computed figures. Many tests cross-check one
 * report against another, such as summaries against line totals or daily figures against the range
 * total. The plan tests run only on SQLite and require every date-ranged statement to reach its
 * business tables through an index.
 */
#include "ExactMoney.h"
#include "ReportTestSupport.h"
#include "db/Database.h"
#include "queries/BusinessStatistics.h"
#include "queries/CardSaleAndLogQueries.h"
#include "queries/MemberConsumptionQueries.h"
#include "queries/ServiceQueries.h"
#include "queries/TurnoverQueries.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace kirn;
using namespace kirn::reports;
using kirn::test::TestEnvironment;

// QTest data columns and QFETCH carry values as QVariant, so these types must be registered as
// metatypes before the _data slots below can use them as column types.
Q_DECLARE_METATYPE(kirn::reports::TurnoverScope)
Q_DECLARE_METATYPE(kirn::reports::DateRange)
Q_DECLARE_METATYPE(kirn::reports::ReportQuery)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Ten days, both ends included; most tests share this range, so most expected figures below are
// December sums of the shop that createFixtureShop builds.
const DateRange December{QStringLiteral("2026-12-01"), QStringLiteral("2026-12-10")};

// The expected lists below join the requested fields of a row with "|", e.g. "2026-12-01|38" for
// condate and conmoneysum.
QStringList rowsOf(TestEnvironment &env, const ReportQuery &statement, const QStringList &fields)
{
    return test::statementRows(env, statement, fields);
}

// Adds one column over all rows as double; if the statement fails to run, the sum stays 0, the
// same as for an empty result.
double sumOf(TestEnvironment &env, const ReportQuery &statement, const QString &field)
{
    QSqlQuery q(env.db());
    double sum = 0;
    if (db::execBound(q, statement.sql, statement.values))
        while (q.next())
            sum += q.value(field).toDouble();
    return sum;
}

// The plan of a statement, one detail line per step.
QStringList planOf(TestEnvironment &env, const ReportQuery &statement)
{
    QSqlQuery q(env.db());
    QStringList plan;
    // SQLite's EXPLAIN QUERY PLAN returns id, parent, notused and detail, so column 3 read below
    // is the detail text; a failure becomes a single line starting with "<failed>", which
    // dateRangesUseTheIndexes rejects.
    if (!db::execBound(q, QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.values))
        return {QStringLiteral("<failed> ") + q.lastError().text()};
    while (q.next())
        plan << q.value(3).toString();
    return plan;
}

} // namespace

class TestReportQueries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KIRN_REQUIRE_ENGINE(); }

    // --- turnover ------------------------------------------------------------------------------

    void turnoverLines_data()
    {
        QTest::addColumn<TurnoverScope>("scope");
        QTest::addColumn<DateRange>("range");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("shop");
        // An empty shop argument means every shop, as the "every shop" row of turnoverOfOneShop
        // shows. The two December totals differ by the card-paid bills FW00000004 (88 on
        // 2026-12-03) and FW00000007 (46.4 on 2026-12-10): 302 + 134.4 = 436.4.
        QTest::newRow("card bills left out, open bill never listed")
            << TurnoverScope::WithoutCardPayments << December
            << QStringList{"FW00000001", "FW00000002", "FW00000003", "FW00000005"} << 302.0 << QString();
        QTest::newRow("all business lists the card bills")
            << TurnoverScope::AllBusiness << December
            << QStringList{"FW00000001", "FW00000002", "FW00000003", "FW00000004", "FW00000005", "FW00000007"} << 436.4 << QString();
        QTest::newRow("one day is that day only")
            << TurnoverScope::AllBusiness << DateRange{"2026-12-03", "2026-12-03"}
            << QStringList{"FW00000002", "FW00000003", "FW00000004"} << 294.0 << QString();
        // FW00000008 is 100 on 2026-11-30 (138 − 38); it is listed only because the start day
        // itself counts, just as FW00000001 counts on the end day.
        QTest::newRow("both ends included")
            << TurnoverScope::WithoutCardPayments << DateRange{"2026-11-30", "2026-12-01"}
            << QStringList{"FW00000001", "FW00000008"} << 138.0 << QString();
        // A start after the end is not swapped: the range is empty rather than read backwards.
        QTest::newRow("reversed range selects nothing")
            << TurnoverScope::AllBusiness << DateRange{"2026-12-10", "2026-12-01"} << QStringList{} << 0.0 << QString();
        QTest::newRow("range without business")
            << TurnoverScope::AllBusiness << DateRange{"2027-01-01", "2027-01-31"} << QStringList{} << 0.0 << QString();
    }
    void turnoverLines()
    {
        QFETCH(TurnoverScope, scope);
        QFETCH(DateRange, range);
        QFETCH(QStringList, lines);
        QFETCH(double, total);
        QFETCH(QString, shop);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        // The line ids are sorted before comparing, so the statement's own row order does not
        // matter here.
        QStringList listed = rowsOf(env, reports::turnoverLines(scope, range, shop), {"conmxid"});
        listed.sort();
        QCOMPARE(listed, lines);
        // The total is summed from the lines, so the card-free December total of 302 is 38 + 206 +
        // 58 from the three days with bills.
        QCOMPARE(sumOf(env, reports::turnoverLines(scope, range, shop), "conmoney"), total);
        // The two summaries add up to the same total.
        QCOMPARE(sumOf(env, turnoverByDay(scope, range, shop), "conmoneysum"), total);
        QCOMPARE(sumOf(env, turnoverByPayType(scope, range, shop), "conmoneysum"), total);
    }

    // Every bill carries the shop number of the desk that opened it, walk-in bills as well: one
    // shop's figures hold its walk-in business.
    void turnoverOfOneShop_data()
    {
        QTest::addColumn<TurnoverScope>("scope");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("byPayType");
        const DateRange day{QStringLiteral("2026-12-12"), QStringLiteral("2026-12-12")};
        // Shop 01 keeps only its two walk-in bills of the day; shop 02's card-paid 46.4 bill shows
        // only under AllBusiness and then adds a "卡付" pay-type row.
        QTest::newRow("shop 01, its walk-in bills") << TurnoverScope::WithoutCardPayments << "01"
                                                    << QStringList{"刘海修剪|20", "男士精剪|38"} << QStringList{"微信|20", "现金|38"};
        QTest::newRow("shop 02 without its card bill") << TurnoverScope::WithoutCardPayments << "02"
                                                       << QStringList{"冷烫|168"} << QStringList{"银联|168"};
        QTest::newRow("shop 02 with its card bill") << TurnoverScope::AllBusiness << "02"
                                                    << QStringList{"冷烫|168", "女士精剪|46.4"}
                                                    << QStringList{"卡付|46.4", "银联|168"};
        QTest::newRow("every shop") << TurnoverScope::AllBusiness << ""
                                    << QStringList{"冷烫|168", "刘海修剪|20", "女士精剪|46.4", "男士精剪|38"}
                                    << QStringList{"卡付|46.4", "微信|20", "现金|38", "银联|168"};
        QTest::newRow("a shop without bills") << TurnoverScope::AllBusiness << "09" << QStringList{} << QStringList{};
        // The shop number is bound as a parameter, so this text matches no shop and yields no rows
        // instead of every row.
        QTest::newRow("a quote in the shop number is a value")
            << TurnoverScope::AllBusiness << "01' OR '1' = '1" << QStringList{} << QStringList{};
    }
    void turnoverOfOneShop()
    {
        QFETCH(TurnoverScope, scope);
        QFETCH(QString, shop);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, byPayType);
        TestEnvironment env;
        QVERIFY(test::createTwoShopDay(env));
        const DateRange day{QStringLiteral("2026-12-12"), QStringLiteral("2026-12-12")};
        QStringList listed = rowsOf(env, reports::turnoverLines(scope, day, shop), {"xfxmname", "conmoney"});
        listed.sort();
        QCOMPARE(listed, lines);
        // Pay-type rows are sorted too; each row is the pay type and the sum of its lines.
        QStringList types = rowsOf(env, turnoverByPayType(scope, day, shop), {"paytype", "conmoneysum"});
        types.sort();
        QCOMPARE(types, byPayType);
    }

    void turnoverSummaries_data()
    {
        QTest::addColumn<TurnoverScope>("scope");
        QTest::addColumn<QStringList>("byDay");
        QTest::addColumn<QStringList>("byPayType");
        // Days without paid bills, such as 2026-12-02, get no row here, unlike turnoverPerPeriod,
        // which lists them at 0. Under AllBusiness, 2026-12-03 grows by the 88 card bill to 294,
        // and 2026-12-10 appears with its 46.4 card bill.
        QTest::newRow("turnover") << TurnoverScope::WithoutCardPayments
                                  << QStringList{"2026-12-01|38", "2026-12-03|206", "2026-12-05|58"}
                                  << QStringList{"现金|96", "银联|206"};
        QTest::newRow("all business") << TurnoverScope::AllBusiness
                                      << QStringList{"2026-12-01|38", "2026-12-03|294", "2026-12-05|58", "2026-12-10|46.4"}
                                      << QStringList{"卡付|134.4", "现金|96", "银联|206"};
    }
    void turnoverSummaries()
    {
        QFETCH(TurnoverScope, scope);
        QFETCH(QStringList, byDay);
        QFETCH(QStringList, byPayType);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        // These lists are compared unsorted, so the expected lists also fix the row order the
        // statements return.
        QCOMPARE(rowsOf(env, turnoverByDay(scope, December), {"condate", "conmoneysum"}), byDay);
        QCOMPARE(rowsOf(env, turnoverByPayType(scope, December), {"paytype", "conmoneysum"}), byPayType);
    }

    // --- statistics ----------------------------------------------------------------------------

    void statisticsFigures_data()
    {
        QTest::addColumn<DateRange>("range");
        QTest::addColumn<QList<double>>("expected");
        // turnover, cash, card payments, bank card, coupons, services, goods, top-ups, card sales,
        // card balances, profit
        QTest::newRow("range: paid bills, top-ups and card sales; the open bills never count")
            << December << QList<double>{1414, 788, 134.4, 606, 20, 436.4, 12, 300, 800, 985.6, 1414};
        // Cash 50 + bank card 300 + coupon 20 = 370; from the other side, 58 of services + 12 of
        // goods + a 300 card sale give the same 370.
        QTest::newRow("one day with a coupon and goods")
            << DateRange{"2026-12-05", "2026-12-05"} << QList<double>{370, 50, 0, 300, 20, 58, 12, 0, 300, 985.6, 370};
        QTest::newRow("only a card bill and a bank top-up")
            << DateRange{"2026-12-10", "2026-12-10"} << QList<double>{100, 0, 46.4, 100, 0, 46.4, 0, 100, 0, 985.6, 100};
        QTest::newRow("nothing in range: zeros except the card balances")
            << DateRange{"2027-01-01", "2027-01-31"} << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 985.6, 0};
        QTest::newRow("reversed range: zeros except the card balances")
            << DateRange{"2026-12-10", "2026-12-01"} << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 985.6, 0};
    }
    void statisticsFigures()
    {
        QFETCH(DateRange, range);
        QFETCH(QList<double>, expected);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        QString error;
        const std::optional<BusinessFigures> f = BusinessStatistics(env.db()).compute(range, &error);
        QVERIFY2(f, qPrintable(error));
        // The order of this list matches the order of the expected numbers above; the loop runs
        // over expected.size() entries.
        const QList<Money> actual{f->turnover, f->cash,  f->cardPayments, f->bankCard,  f->coupons,     f->services,
                                  f->goods,    f->topUps, f->cardSales,   f->cardBalances, f->profit()};
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(actual.at(i) == test::yuan(expected.at(i)),
                     qPrintable(QStringLiteral("figure %1: %2, expected %3").arg(i).arg(actual.at(i).toPlainText()).arg(expected.at(i))));
    }

    // A row per payment type that occurs, at the till in the order of the types' codes, then the
    // card payments; the rows at the till add up to the turnover.
    void statisticsByPayType()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        // A type the shop added, used by one walk-in bill of the range.
        QVERIFY(env.exec("INSERT INTO PayType (PayTypeID, PayTypeName) VALUES ('04', '微信')"));
        QVERIFY(env.exec("UPDATE Consume SET PayTypeName = '微信' WHERE ConsumeID = 'ZD00000001'"));
        const std::optional<BusinessFigures> f = BusinessStatistics(env.db()).compute(December);
        QVERIFY(f);
        QStringList rows;
        for (const PayTypeFigures &t : f->byPayType)
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(t.payType)
                        .arg(t.paidFromCard)
                        .arg(t.bills.cents())
                        .arg(t.topUps.cents())
                        .arg(t.cardSales.cents())
                        .arg(t.total().cents());
        // Each row is type|paidFromCard|bills|topUps|cardSales|total in cents. The till rows add
        // up to the turnover: 77000 + 60600 + 3800 = 141400. The card row (paidFromCard 1) holds
        // the 13440 of card payments and is not part of that sum.
        QCOMPARE(rows, (QStringList{"现金|0|7000|20000|50000|77000", "银联|0|20600|10000|30000|60600",
                                    "微信|0|3800|0|0|3800", "卡付|1|13440|0|0|13440"}));
        QCOMPARE(f->turnover.cents(), 141400);
        QCOMPARE(f->cardPayments.cents(), 13440);
    }

    // One definition of a payment from the card, the bill naming the card that paid it: a bill a
    // member paid from his card under another type's name (as older versions let him) is a card
    // payment, a walk-in bill set to "卡付" (as older versions let the cashier) is money taken.
    void cardPaymentsByTheOneDefinition()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        QVERIFY(env.exec("UPDATE Consume SET PayTypeName = '微信' WHERE ConsumeID = 'ZD00000003'"));
        QVERIFY(env.exec("UPDATE Consume SET PayTypeName = '卡付' WHERE ConsumeID = 'ZD00000001'"));
        const std::optional<BusinessFigures> f = BusinessStatistics(env.db()).compute(December);
        QVERIFY(f);
        QCOMPARE(f->cardPayments.cents(), 13440);
        QCOMPARE(f->turnover.cents(), 141400);
        KIRN_COMPARE_EXACT(sumOf(env, reports::turnoverLines(TurnoverScope::WithoutCardPayments, December), "conmoney"), 302.0);
        QStringList listed = rowsOf(env, reports::turnoverLines(TurnoverScope::WithoutCardPayments, December), {"conmxid"});
        listed.sort();
        QCOMPARE(listed, (QStringList{"FW00000001", "FW00000002", "FW00000003", "FW00000005"}));
        const auto days = BusinessStatistics(env.db()).turnoverPerPeriod(December);
        QVERIFY(days);
        // Index 2 is 2026-12-03 because the per-day list includes the empty 2026-12-02.
        QCOMPARE(days->at(2), (PeriodTurnover{"2026-12-03", test::yuan(406)}));
    }

    void statisticsFailureIsReported()
    {
        TestEnvironment env;
        // No shop is created; the failure comes from the dropped view, and compute returns no
        // figures while writing an error text that names the view.
        QVERIFY(env.exec("DROP VIEW vw_sailcardmoney"));
        QString error;
        QVERIFY(!BusinessStatistics(env.db()).compute(December, &error));
        QVERIFY(error.contains("vw_sailcardmoney"));
    }

    void turnoverPerPeriod()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        const BusinessStatistics statistics(env.db());
        const auto days = statistics.turnoverPerPeriod(December);
        QVERIFY(days);
        // Every day of the range is present, in order, days without business at 0.
        QCOMPARE(days->size(), 10);
        QCOMPARE(days->first(), (PeriodTurnover{"2026-12-01", test::yuan(538)}));  // 38 + card sale 500
        QCOMPARE(days->at(1), (PeriodTurnover{"2026-12-02", test::yuan(0)}));
        QCOMPARE(days->at(2), (PeriodTurnover{"2026-12-03", test::yuan(406)}));    // 206 + top-up 200; card bill left out
        QCOMPARE(days->at(4), (PeriodTurnover{"2026-12-05", test::yuan(370)}));    // 70 + card sale 300; open bill left out
        QCOMPARE(days->last(), (PeriodTurnover{"2026-12-10", test::yuan(100)}));   // top-up; card bill left out
        Money sum;
        for (const PeriodTurnover &d : *days)
            sum += d.turnover;
        // Per-day turnover includes top-ups and card sales, so the days add up to the range
        // figure: 538 + 406 + 370 + 100 = 1414.
        QCOMPARE(sum, BusinessStatistics(env.db()).compute(December)->turnover);

        // Long ranges go by month, still covering every month of the range.
        const DateRange year{"2026-01-15", "2026-12-31"};
        // This range is far over 62 days, so it goes by month; the partial January still gets its
        // own entry, giving 12 months from 2026-01 to 2026-12.
        QCOMPARE(BusinessStatistics::periodFor(year), ChartPeriod::Month);
        const auto months = statistics.turnoverPerPeriod(year);
        QVERIFY(months);
        QCOMPARE(months->size(), 12);
        // November's figure is the 100 of the 2026-11-30 bill, and December's month equals the
        // 1414 of the day-by-day sum.
        QCOMPARE(months->at(10), (PeriodTurnover{"2026-11", test::yuan(100)}));
        QCOMPARE(months->at(11), (PeriodTurnover{"2026-12", test::yuan(1414)}));

        // A reversed range gives an empty list, not a failure: the optional holds a value, since
        // it is dereferenced here.
        QVERIFY(statistics.turnoverPerPeriod({"2026-12-10", "2026-12-01"})->isEmpty());
        QCOMPARE(statistics.turnoverPerPeriod({"2026-12-05", "2026-12-05"})->size(), 1);
    }

    void chartPeriodByLength_data()
    {
        QTest::addColumn<DateRange>("range");
        QTest::addColumn<bool>("daily");
        QTest::newRow("one day") << DateRange{"2026-12-12", "2026-12-12"} << true;
        // Both ends count: January's 31 days, February's 28 and three March days make 62, which is
        // still daily; one more day switches the chart to months.
        QTest::newRow("62 days") << DateRange{"2026-01-01", "2026-03-03"} << true;
        QTest::newRow("63 days") << DateRange{"2026-01-01", "2026-03-04"} << false;
    }
    void chartPeriodByLength()
    {
        QFETCH(DateRange, range);
        QFETCH(bool, daily);
        QCOMPARE(BusinessStatistics::periodFor(range) == ChartPeriod::Day, daily);
    }

    // --- services ------------------------------------------------------------------------------

    void serviceSummary_data()
    {
        QTest::addColumn<std::optional<QString>>("card");
        QTest::addColumn<QStringList>("rows");
        // Quantities and amounts add over the range: 女士精剪 is 58 + 46.4 = 104.4 over two bills, and
        // 男士精剪 is 38 + 38 = 76.
        QTest::newRow("all customers, paid bills only")
            << std::optional<QString>() << QStringList{"剪发|女士精剪|2|104.4", "剪发|男士精剪|2|76", "烫发|冷烫|1|168", "烫发|数码烫|1|88"};
        QTest::newRow("one card") << std::optional<QString>("C001") << QStringList{"烫发|数码烫|1|88"};
        // An empty card number is treated as a card number, not as "all customers", and matches no
        // card.
        QTest::newRow("empty card number lists nothing") << std::optional<QString>("") << QStringList{};
    }
    void serviceSummary()
    {
        QFETCH(std::optional<QString>, card);
        QFETCH(QStringList, rows);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        QStringList listed = rowsOf(env, reports::serviceSummary(December, card), {"sertype", "sername", "sernumber", "sermoney"});
        listed.sort();
        QCOMPARE(listed, rows);
    }

    void serviceIncomeListsEveryPaidLineOfTheRange()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        // Columns are fetched by their Chinese aliases; each paid service line of December is one
        // row, card-paid lines included.
        QStringList rows = rowsOf(env, serviceIncome(December),
                                  {"服务编号", "服务名称", "数量", "服务金额", "支付方式", "顾客姓名", "消费日期"});
        rows.sort();
        QCOMPARE(rows, (QStringList{"0101|男士精剪|1|38|现金|散客|2026-12-01", "0101|男士精剪|1|38|银联|散客|2026-12-03",
                                    "0102|女士精剪|1|46.4|卡付|李娜|2026-12-10", "0102|女士精剪|1|58|现金|散客|2026-12-05",
                                    "0201|数码烫|1|88|卡付|王丽|2026-12-03", "0202|冷烫|1|168|银联|散客|2026-12-03"}));
        // The clauses of its grid are appended without a blank.
        ReportQuery sorted = serviceIncome(December);
        sorted.sql += "order by b.Servermoney DESC";
        // 168 is December's largest service amount, so it comes first only if the appended clause
        // took effect.
        QCOMPARE(rowsOf(env, sorted, {"服务金额"}).first(), QStringLiteral("168"));
    }

    // --- members -------------------------------------------------------------------------------

    void memberBillsListPaidAndOpenBillsOfTheCard()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        // C001's list holds both its paid 88 bill and its open 30 bill of 2026-12-11, compared
        // unsorted, so in date order.
        QCOMPARE(rowsOf(env, memberBills("C001"), {"consumedate", "consumemoney", "consumeservermoney"}),
                 (QStringList{"2026-12-03|88|88", "2026-12-11|30|30"}));
        QVERIFY(rowsOf(env, memberBills("C999"), {"consumedate"}).isEmpty());
        // The card number is bound as a value, so this text matches no card rather than every
        // card.
        QVERIFY(rowsOf(env, memberBills("C001' OR '1'='1"), {"consumedate"}).isEmpty());
    }

    void cardMovementsSumToTheBalance_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("movements");
        // A reopened bill produces no movement, so C001 keeps three movements: the sale, the
        // top-up with its reward, and the card bill.
        QTest::newRow("sale, top-up with reward, card bill; reopened bill not moved") << "C001" << 3;
        QTest::newRow("sale, bank top-up, card bill") << "C002" << 3;
        QTest::newRow("member without card business") << "C003" << 0;
    }
    void cardMovementsSumToTheBalance()
    {
        QFETCH(QString, card);
        QFETCH(int, movements);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        QCOMPARE(rowsOf(env, cardMovements(card), {"XFJE"}).size(), movements);
        const double balance = cardHolder(env.db(), card)->balance;
        // qFuzzyCompare cannot compare values near zero, so 1 is added to both sides; this matters
        // for C003, whose movements sum to 0. cardHolder must find every card in this table,
        // because its result is dereferenced.
        QVERIFY(qFuzzyCompare(1 + sumOf(env, cardMovements(card), "XFJE"), 1 + balance));
    }

    void cardHolderOfACard()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        const auto holder = cardHolder(env.db(), "C002");
        QVERIFY(holder);
        QCOMPARE(holder->name, QStringLiteral("李娜"));
        KIRN_COMPARE_EXACT(holder->balance, 353.6);
        // The unknown card gives no holder without an error being asked for; after Member is
        // dropped, the same call also gives no holder but fills error.
        QVERIFY(!cardHolder(env.db(), "C999"));
        QString error;
        QVERIFY(env.exec("DROP TABLE Member"));
        QVERIFY(!cardHolder(env.db(), "C002", &error));
        QVERIFY(!error.isEmpty());
    }

    void membersLastSeenInRange_data()
    {
        QTest::addColumn<DateRange>("range");
        QTest::addColumn<QStringList>("members");
        QTest::newRow("december") << December << QStringList{"C001", "C002"};
        // Members are picked by the day they were last seen, so the single day 2026-12-10 finds
        // C002 alone.
        QTest::newRow("one day") << DateRange{"2026-12-10", "2026-12-10"} << QStringList{"C002"};
        QTest::newRow("november, never-visited member left out") << DateRange{"2026-11-01", "2026-11-30"} << QStringList{"C004"};
        QTest::newRow("reversed finds nothing") << DateRange{"2026-12-10", "2026-12-01"} << QStringList{};
    }
    void membersLastSeenInRange()
    {
        QFETCH(DateRange, range);
        QFETCH(QStringList, members);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        QStringList listed = rowsOf(env, membersLastSeenIn(range), {"membercardid"});
        listed.sort();
        QCOMPARE(listed, members);
    }

    // --- card sales and log --------------------------------------------------------------------

    void cardSalesAndLog_data()
    {
        QTest::addColumn<DateRange>("range");
        QTest::addColumn<QStringList>("sales");
        QTest::addColumn<int>("logEntries");
        // The selling prices 500 + 300 make the 800 of card sales in the statistics; the rows are
        // compared unsorted, so sales come in date order.
        QTest::newRow("december") << December << QStringList{"2026-12-01|C001|金卡|600|500|王丽", "2026-12-05|C002|银卡|300|300|李娜"} << 3;
        QTest::newRow("one day") << DateRange{"2026-12-05", "2026-12-05"} << QStringList{"2026-12-05|C002|银卡|300|300|李娜"} << 2;
        QTest::newRow("nothing") << DateRange{"2026-12-06", "2026-12-09"} << QStringList{} << 0;
    }
    void cardSalesAndLog()
    {
        QFETCH(DateRange, range);
        QFETCH(QStringList, sales);
        QFETCH(int, logEntries);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        QCOMPARE(rowsOf(env, cardSales(range), {"Sailcarddate", "CardID", "ICcardTypeName", "ICcardPrice", "ICcardSailPrice", "MemberName"}),
                 sales);
        // Only the number of log entries is checked, counted by their logid.
        QCOMPARE(rowsOf(env, reports::logEntries(range), {"logid"}).size(), logEntries);
    }

    // --- plans ---------------------------------------------------------------------------------

    // The date ranges are served by the date indexes: no statement reads a business table whole.
    void dateRangesUseTheIndexes_data()
    {
        QTest::addColumn<ReportQuery>("statement");
        // Each row is one statement whose plan is checked; the card-number statements have no date
        // range but are held to the same rule.
        QTest::newRow("turnover lines") << reports::turnoverLines(TurnoverScope::WithoutCardPayments, December);
        QTest::newRow("turnover by day") << turnoverByDay(TurnoverScope::AllBusiness, December);
        QTest::newRow("turnover by pay type") << turnoverByPayType(TurnoverScope::WithoutCardPayments, December);
        QTest::newRow("paid bill figures") << paidBillFiguresQuery(December);
        QTest::newRow("top-up figures") << topUpFiguresQuery(December);
        QTest::newRow("card sale figures") << cardSaleFiguresQuery(December);
        QTest::newRow("turnover per day") << turnoverPerPeriodQuery(December, ChartPeriod::Day);
        QTest::newRow("service summary") << reports::serviceSummary(December);
        QTest::newRow("service summary of a card") << reports::serviceSummary(December, QStringLiteral("C001"));
        QTest::newRow("service income") << serviceIncome(December);
        QTest::newRow("member bills") << memberBills("C001");
        QTest::newRow("card movements") << cardMovements("C001");
        QTest::newRow("members last seen") << membersLastSeenIn(December);
        QTest::newRow("card sales") << cardSales(December);
        QTest::newRow("log") << reports::logEntries(December);
    }
    void dateRangesUseTheIndexes()
    {
        // EXPLAIN QUERY PLAN and the wording of its steps are SQLite's, so other engines skip this
        // test.
        KIRN_SQLITE_ONLY();
        QFETCH(ReportQuery, statement);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        const QStringList plan = planOf(env, statement);
        // Scans of the statement's own intermediate results (views and subqueries run as
        // co-routines) read only what the indexed searches delivered.
        QStringList intermediate;
        for (const QString &step : plan) {
            QVERIFY2(!step.startsWith("<failed>"), qPrintable(step));
            // The second word of these steps names the view or subquery whose result later SCAN
            // steps read.
            if (step.startsWith("CO-ROUTINE ") || step.startsWith("MATERIALIZE "))
                intermediate << step.section(QLatin1Char(' '), 1);
        }
        for (const QString &step : plan) {
            // In SQLite's plan, a SCAN without "USING" reads every row of the named table, while
            // SEARCH steps and index scans pass; "SCAN x" passes only if x was named by a
            // CO-ROUTINE or MATERIALIZE step.
            const bool wholeTable = step.startsWith("SCAN ") && !step.contains("USING")
                                    && !intermediate.contains(step.section(QLatin1Char(' '), 1));
            QVERIFY2(!wholeTable, qPrintable(plan.join(" / ")));
        }
    }

    // The members seen in a range come from the index alone, not from member rows looked up one
    // by one across a table that grows with the years.
    void membersLastSeenReadOnlyTheirIndex()
    {
        KIRN_SQLITE_ONLY();
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        const QStringList plan = planOf(env, membersLastSeenIn(December));
        // In SQLite's plan, COVERING INDEX means the rows come from the index itself without
        // reading the table.
        QVERIFY2(plan.join(" / ").contains("USING COVERING INDEX ix_member_lastseen"), qPrintable(plan.join(" / ")));
    }
};

// QTEST_MAIN provides main(), which runs every private slot, each _data slot feeding the slot of
// the same name.
QTEST_MAIN(TestReportQueries)
#include "tst_reportqueries.moc"
