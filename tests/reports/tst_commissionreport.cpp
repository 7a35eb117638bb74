// The staff performance report's statements on a shop whose figures are worked out by hand
// (tests/reports/CommissionShop.h): every kind of rule, a coupon that does not lower the
// performance, a member discount spread over the lines to the cent, card and cash payments, a
// bill reopened and paid again with another stylist, one reopened and left open.

#include "CommissionShop.h"
#include "ReportTestSupport.h"
#include "DemoMainWindow.h"
#include "ExactMoney.h"
#include "ShopInvariants.h"
#include "db/Database.h"
#include "queries/CommissionQueries.h"
#include "windows/Tfm_empcommission.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

#include <cmath>

using namespace kirn;
using namespace kirn::reports;
using kirn::test::TestEnvironment;
namespace pos = kirn::test::pos;

Q_DECLARE_METATYPE(kirn::reports::DateRange)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QStringList rowsOf(TestEnvironment &env, const ReportQuery &statement, const QStringList &fields,
                   const QStringList &money = {})
{
    return test::statementRows(env, statement, fields, money);
}

// The paid bills' takings of a range, in cents, as the turnover counts them.
qint64 takings(TestEnvironment &env, const QString &from, const QString &to)
{
    return std::llround(env.scalar("SELECT COALESCE(SUM(consumemoney), 0) FROM vw_paidbill WHERE consumedate BETWEEN ? AND ?",
                                   {from, to}).toDouble() * 100);
}

qint64 footerCents(DataGrid &grid, const char *field)
{
    return std::llround(grid.footerValue(grid.columnOf(QLatin1String(field))).value_or(-1) * 100);
}

const QStringList SummaryFields{"empid", "empname", "levelname", "sercount", "descount", "desrate", "cashperf",
                                "cardperf", "perf", "sercomm", "salecomm", "topupcomm", "totalcomm"};
const QStringList SummaryMoney{"cashperf", "cardperf", "perf", "sercomm", "salecomm", "topupcomm", "totalcomm"};

} // namespace

class TestCommissionReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KIRN_REQUIRE_ENGINE(); }

    // Per employee, in cents: cash and card performance as the stylist, commission on lines, card
    // sales and top-ups. The staff in service show with nothing done; 老王, out of service and
    // idle, does not; 小美's sale and top-up without a recorded commission count for no one.
    void summaryPerEmployee_data()
    {
        QTest::addColumn<DateRange>("range");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("10th to 11th") << DateRange{"2026-12-10", "2026-12-11"} << QStringList{
            "A01|阿杰|发型师|5|1|20|16000|6667|22667|2634|2250|0|4884",
            "B01|小林|发型师|0|0|0|0|0|0|0|0|0|0",
            "D01|陈总监|总监|1|0|0|8000|0|8000|1200|500|0|1700",
            "Z01|小周|助理|2|0|0|0|0|0|600|0|400|1000"};
        QTest::newRow("the 12th") << DateRange{"2026-12-12", "2026-12-12"} << QStringList{
            "A01|阿杰|发型师|0|0|0|0|0|0|0|0|0|0",
            "B01|小林|发型师|0|0|0|0|0|0|0|0|0|0",
            "D01|陈总监|总监|1|0|0|8000|0|8000|1200|0|0|1200",
            "Z01|小周|助理|0|0|0|0|0|0|0|999|0|999"};
        QTest::newRow("the 10th") << DateRange{"2026-12-10", "2026-12-10"} << QStringList{
            "A01|阿杰|发型师|2|1|50|11000|0|11000|1600|1500|0|3100",
            "B01|小林|发型师|0|0|0|0|0|0|0|0|0|0",
            "D01|陈总监|总监|1|0|0|8000|0|8000|1200|500|0|1700",
            "Z01|小周|助理|2|0|0|0|0|0|600|0|0|600"};
    }
    void summaryPerEmployee()
    {
        QFETCH(DateRange, range);
        QFETCH(QStringList, rows);
        TestEnvironment env;
        test::commission::Bills bills;
        QVERIFY(test::commission::buildShop(env, &bills));
        QCOMPARE(rowsOf(env, commissionSummary(range), SummaryFields, SummaryMoney), rows);
    }

    // The performance of every stylist adds up to the paid bills' takings of the range, to the cent.
    void performanceAddsUpToTheTakings()
    {
        TestEnvironment env;
        test::commission::Bills bills;
        QVERIFY(test::commission::buildShop(env, &bills));
        const QStringList perf = rowsOf(env, commissionSummary({"2026-12-01", "2026-12-31"}), {"perf"}, {"perf"});
        qint64 sum = 0;
        for (const QString &cents : perf)
            sum += cents.toLongLong();
        // 190.00 + 66.67 + 50.00 + 80.00
        QCOMPARE(sum, qint64(38667));
        QCOMPARE(std::llround(env.scalar("SELECT SUM(consumemoney) FROM vw_paidbill WHERE consumedate BETWEEN ? AND ?",
                                         {"2026-12-01", "2026-12-31"}).toDouble() * 100),
                 38667LL);
    }

    // The report window on the demo shop: the footer's performance is the turnover of the
    // paid bills, every tab filled, one employee's detail alone.
    void demoShopTotalsAgreeWithTheTakings()
    {
        test::DemoMainWindow shop;
        QVERIFY2(shop.ok, qPrintable(shop.error));
        shop.main->entry("G17")->trigger();
        auto *window = qobject_cast<Tfm_empcommission *>(shop.onlyWindow());
        QVERIFY(window);
        // A reversed range is refused.
        window->startEdit()->setDate(QDate(2026, 12, 12));
        window->endEdit()->setDate(QDate(2026, 12, 1));
        QTest::mouseClick(window->findChild<QPushButton *>("bntquery"), Qt::LeftButton);
        QCOMPARE(shop.env.prompter.texts(), QStringList{"开始日期不能大于结束日期!"});
        QVERIFY(!window->grid(Tfm_empcommission::Summary)->hasResult());

        window->startEdit()->setDate(QDate(2026, 11, 1));
        window->endEdit()->setDate(QDate(2026, 12, 12));
        QTest::mouseClick(window->findChild<QPushButton *>("bntquery"), Qt::LeftButton);
        DataGrid &summary = *window->grid(Tfm_empcommission::Summary);
        QCOMPARE(summary.rowCountOfResult(), 6);
        const qint64 taken = takings(shop.env, "2026-11-01", "2026-12-12");
        QVERIFY(taken > 0);
        QCOMPARE(footerCents(summary, "perf"), taken);
        QCOMPARE(footerCents(summary, "cashperf") + footerCents(summary, "cardperf"), taken);
        QCOMPARE(footerCents(summary, "totalcomm"),
                 footerCents(summary, "sercomm") + footerCents(summary, "salecomm") + footerCents(summary, "topupcomm"));
        QVERIFY(footerCents(summary, "salecomm") > 0 && footerCents(summary, "topupcomm") > 0);
        DataGrid &detail = *window->grid(Tfm_empcommission::Detail);
        QCOMPARE(footerCents(detail, "commission"), footerCents(summary, "sercomm"));

        // 阿杰's lines alone: his figures of the summary.
        QComboBox *choice = window->employeeChoice();
        choice->setCurrentIndex(choice->findData(QStringLiteral("S01")));
        QTest::mouseClick(window->findChild<QPushButton *>("bntquery"), Qt::LeftButton);
        int row = 0;
        while (row < summary.rowCountOfResult() && summary.value(row, "empid").toString() != QLatin1String("S01"))
            ++row;
        QCOMPARE(std::llround(detail.footerValue(detail.columnOf("commission")).value_or(-1) * 100),
                 std::llround(summary.value(row, "sercomm").toDouble() * 100));
        QCOMPARE(window->exportTitles(Tfm_empcommission::Detail),
                 (QStringList{"员工业绩提成明细表", "查询日期 从：2026-11-01 到：2026-12-12 员工：S01 阿杰"}));
        QCOMPARE(window->printSettings(Tfm_empcommission::Summary).linesBeforeGrid,
                 QStringList{"查询日期 从：2026-11-01 到：2026-12-12"});
        QCOMPARE(test::invariants::commission(shop.env.db()), QStringList());
    }

    // A shop drawn at random from a seed, through the front desk's operations: walk-ins and a
    // member paying by card, coupons, stylists and assistants, bills reopened and paid again or
    // left open. The stylists' performance adds up to the takings of every range.
    void randomShopTotalsAgreeWithTheTakings()
    {
        using frontdesk::Bill;
        TestEnvironment env;
        pos::addShop(env);
        test::commission::addStaffAndRules(env);
        QRandomGenerator rng(28);
        const char *const services[][3] = {{"0101", "50", "01"}, {"0102", "80", "01"}, {"0103", "20", "01"}, {"0201", "30", "02"}};
        const char *const stylists[] = {"A01", "B01", "D01"};
        QString error;
        const auto member = frontdesk::MemberRepository(env.db()).findByCard(QString::fromLatin1(pos::WellOff.card),
                                                                             frontdesk::MemberRepository::Usable::InUseOnly, &error);
        QVERIFY(member);
        int paidAgain = 0;
        int leftOpen = 0;
        for (int i = 0; i < 40; ++i) {
            test::commission::at(env, 1 + i / 4);
            const bool byCard = rng.bounded(5) == 0;
            std::optional<Bill> bill = byCard ? Bill::openForMember(env.context(), member->billMember())
                                              : Bill::openWalkIn(env.context());
            QVERIFY(bill);
            const int lines = 1 + int(rng.bounded(3));
            double sum = 0;
            for (int l = 0; l < lines; ++l) {
                const auto &s = services[rng.bounded(4)];
                QVERIFY(bill->addLine(test::commission::service(s[0], QByteArray(s[1]).toDouble(), s[2])));
                const int quantity = 1 + int(rng.bounded(2));
                QVERIFY(bill->setQuantity(l, quantity));
                sum += QByteArray(s[1]).toDouble() * quantity;
                QVERIFY(bill->setStaff(l, stylists[rng.bounded(3)], rng.bounded(2) ? "Z01" : "", rng.bounded(3) == 0));
            }
            auto pay = [&]() {
                if (!byCard)
                    return test::commission::payCash(env.context(), *bill, rng.bounded(3) == 0 ? 10 : 0);
                bill->setPayTypeName(QStringLiteral("卡付"));
                frontdesk::Checkout checkout(env.context(), *bill);
                frontdesk::PaymentRequest r;
                r.password = members::password::storedForm(QString::fromLatin1(pos::WellOff.password));
                // A discount that leaves odd cents to spread.
                r.amountAfterDiscount = kirn::Money::fromYuan(std::round(sum * 87.3) / 100);
                return bill->saveHeader() && checkout.prepare() && checkout.pay(r);
            };
            QVERIFY(pay());
            if (rng.bounded(6) == 0) {
                QVERIFY(frontdesk::reopenPaidBill(env.context(), *bill, QString::fromUtf8(pos::ModifierName)));
                if (rng.bounded(2) == 0) {
                    QVERIFY(bill->setStaff(0, "B01", {}, true));
                    QVERIFY(pay());
                    ++paidAgain;
                } else {
                    ++leftOpen;
                }
            }
        }
        QCOMPARE(test::invariants::commission(env.db()), QStringList());
        for (const auto &[from, to] : {std::pair{"2026-12-01", "2026-12-10"}, std::pair{"2026-12-03", "2026-12-05"},
                                       std::pair{"2026-12-07", "2026-12-07"}}) {
            const QStringList perf = rowsOf(env, commissionSummary({from, to}), {"perf"}, {"perf"});
            qint64 sum = 0;
            for (const QString &cents : perf)
                sum += cents.toLongLong();
            QCOMPARE(sum, takings(env, from, to));
        }
        QVERIFY(takings(env, "2026-12-01", "2026-12-10") > 0);
        // Card payments, assistants, designations and reopened bills were all drawn.
        QVERIFY(env.scalar("SELECT count(*) FROM LineCommission WHERE PayKind = 'card'").toInt() > 0);
        QVERIFY(env.scalar("SELECT count(*) FROM LineCommission WHERE Role = '助'").toInt() > 0);
        QVERIFY(env.scalar("SELECT count(*) FROM LineCommission WHERE Designated = 1").toInt() > 0);
        QVERIFY(paidAgain > 0 && leftOpen > 0);
    }

    // One row per line and person, stylist before assistant; one employee's rows alone.
    void detailRows_data()
    {
        QTest::addColumn<std::optional<QString>>("employee");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("everyone") << std::optional<QString>() << QStringList{
            "2026-12-10|one|A01|阿杰|服务0101|1|主|是|其他|5000|1000",
            "2026-12-10|one|Z01|小周|服务0101|1|助|是|其他|5000|0",
            "2026-12-10|one|D01|陈总监|服务0102|1|主|否|其他|8000|1200",
            "2026-12-10|one|A01|阿杰|服务0201|2|主|否|其他|6000|600",
            "2026-12-10|one|Z01|小周|服务0201|2|助|否|其他|6000|600",
            "2026-12-11|two|A01|阿杰|服务0101|1|主|否|卡付|4445|356",
            "2026-12-11|two|A01|阿杰|服务0103|1|主|否|卡付|2222|178",
            "2026-12-11|three|A01|阿杰|服务0101|1|主|否|其他|5000|500"};
        QTest::newRow("阿杰") << std::optional<QString>("A01") << QStringList{
            "2026-12-10|one|A01|阿杰|服务0101|1|主|是|其他|5000|1000",
            "2026-12-10|one|A01|阿杰|服务0201|2|主|否|其他|6000|600",
            "2026-12-11|two|A01|阿杰|服务0101|1|主|否|卡付|4445|356",
            "2026-12-11|two|A01|阿杰|服务0103|1|主|否|卡付|2222|178",
            "2026-12-11|three|A01|阿杰|服务0101|1|主|否|其他|5000|500"};
        QTest::newRow("小林, nothing") << std::optional<QString>("B01") << QStringList{};
    }
    void detailRows()
    {
        QFETCH(std::optional<QString>, employee);
        QFETCH(QStringList, rows);
        TestEnvironment env;
        test::commission::Bills bills;
        QVERIFY(test::commission::buildShop(env, &bills));
        QStringList actual = rowsOf(env, commissionDetail({"2026-12-10", "2026-12-11"}, employee),
                                    {"condate", "consumeid", "empid", "empname", "servername", "quantity", "role",
                                     "designated", "paykind", "performance", "commission"},
                                    {"performance", "commission"});
        // Bill numbers by their names in the fixture.
        for (QString &row : actual)
            row.replace(bills.one, "one").replace(bills.two, "two").replace(bills.three, "three");
        QCOMPARE(actual, rows);
    }
};

QTEST_MAIN(TestCommissionReport)
#include "tst_commissionreport.moc"
