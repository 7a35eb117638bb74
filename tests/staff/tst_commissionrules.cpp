#include "commission/CommissionRules.h"

#include <QtTest>

using namespace kirn;
using namespace kirn::staff;

namespace {

// A small rule table of a salon: every service 10 %, colouring (type 02) 12 %, the cut 0101 of a
// director (level 01) 15 %, designated directors 20 %, assistants ￥3.00 per wash (0105), card
// payments of stylists (level 02) 8 %, and the card business.
std::vector<CommissionRule> salonRules()
{
    std::vector<CommissionRule> rules;
    auto add = [&](int id, RuleTarget target, const QString &code, const QString &level, std::optional<Role> role,
                   std::optional<bool> designated, std::optional<PayKind> pay, CommissionMode mode, double value) {
        rules.push_back({id, target, code, level, role, designated, pay, mode, value});
    };
    add(1, RuleTarget::EveryService, {}, {}, Role::Main, {}, {}, CommissionMode::Percent, 10);
    add(2, RuleTarget::ServiceType, "02", {}, Role::Main, {}, {}, CommissionMode::Percent, 12);
    add(3, RuleTarget::Service, "0101", "01", Role::Main, {}, {}, CommissionMode::Percent, 15);
    add(4, RuleTarget::Service, "0101", "01", Role::Main, true, {}, CommissionMode::Percent, 20);
    add(5, RuleTarget::Service, "0105", {}, Role::Assistant, {}, {}, CommissionMode::PerUnit, 3);
    add(6, RuleTarget::EveryService, {}, "02", Role::Main, {}, PayKind::Card, CommissionMode::Percent, 8);
    add(7, RuleTarget::CardSale, {}, {}, {}, {}, {}, CommissionMode::Percent, 5);
    add(8, RuleTarget::TopUp, {}, {}, {}, {}, {}, CommissionMode::Percent, 2.5);
    // Same weight as rule 1: the lower number wins.
    add(9, RuleTarget::EveryService, {}, {}, Role::Main, {}, {}, CommissionMode::Percent, 99);
    // A service rule without a service never matches.
    add(10, RuleTarget::Service, {}, {}, {}, {}, {}, CommissionMode::Percent, 50);
    return rules;
}

} // namespace

class TestCommissionRules : public QObject
{
    Q_OBJECT

private slots:
    void commission_data()
    {
        QTest::addColumn<int>("business");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("designated");
        QTest::addColumn<int>("pay");
        QTest::addColumn<qint64>("performanceCents");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("expectedRule");      // 0: none
        QTest::addColumn<qint64>("expectedCents");

        const int line = int(RuleTarget::EveryService);
        const int main = int(Role::Main), assistant = int(Role::Assistant);
        const int cash = int(PayKind::Other), card = int(PayKind::Card);
        QTest::newRow("every service") << line << "0301" << "03" << "03" << main << false << cash << qint64(8000) << 1 << 1 << qint64(800);
        QTest::newRow("type before every service") << line << "0201" << "02" << "03" << main << false << cash << qint64(15000) << 1 << 2 << qint64(1800);
        QTest::newRow("service and level before type") << line << "0101" << "01" << "01" << main << false << cash << qint64(6000) << 1 << 3 << qint64(900);
        QTest::newRow("designated before either") << line << "0101" << "01" << "01" << main << true << cash << qint64(6000) << 1 << 4 << qint64(1200);
        QTest::newRow("service rule of another level") << line << "0101" << "01" << "02" << main << false << cash << qint64(6000) << 1 << 1 << qint64(600);
        QTest::newRow("card payment of a stylist") << line << "0301" << "03" << "02" << main << false << card << qint64(5000) << 1 << 6 << qint64(400);
        QTest::newRow("card rule not for other payments") << line << "0301" << "03" << "02" << main << false << cash << qint64(5000) << 1 << 1 << qint64(500);
        QTest::newRow("type before level and payment") << line << "0201" << "02" << "02" << main << false << card << qint64(5000) << 1 << 2 << qint64(600);
        QTest::newRow("assistant per unit") << line << "0105" << "01" << "03" << assistant << false << cash << qint64(2000) << 2 << 5 << qint64(600);
        QTest::newRow("assistant without a rule") << line << "0301" << "03" << "03" << assistant << false << cash << qint64(8000) << 1 << 0 << qint64(0);
        QTest::newRow("rounded half away") << line << "0301" << "03" << "03" << main << false << cash << qint64(5) << 1 << 1 << qint64(1);
        QTest::newRow("nothing taken") << line << "0301" << "03" << "03" << main << false << cash << qint64(0) << 1 << 1 << qint64(0);
        QTest::newRow("card sale") << int(RuleTarget::CardSale) << "" << "" << "03" << main << false << cash << qint64(80000) << 1 << 7 << qint64(4000);
        QTest::newRow("top-up") << int(RuleTarget::TopUp) << "" << "" << "03" << main << false << cash << qint64(30010) << 1 << 8 << qint64(750);
    }
    void commission()
    {
        QFETCH(int, business);
        QFETCH(QString, service);
        QFETCH(QString, type);
        QFETCH(QString, level);
        QFETCH(int, role);
        QFETCH(bool, designated);
        QFETCH(int, pay);
        QFETCH(qint64, performanceCents);
        QFETCH(int, quantity);
        QFETCH(int, expectedRule);
        QFETCH(qint64, expectedCents);
        CommissionCase c;
        c.business = RuleTarget(business);
        c.serviceId = service;
        c.serviceTypeId = type;
        c.levelId = level;
        c.role = Role(role);
        c.designated = designated;
        c.payKind = PayKind(pay);
        c.performance = Money::fromCents(performanceCents);
        c.quantity = quantity;
        const Commission result = commissionFor(salonRules(), c);
        QCOMPARE(result.ruleId.value_or(0), expectedRule);
        QCOMPARE(result.amount.cents(), expectedCents);
    }

    void noRulesGiveNothing()
    {
        CommissionCase c;
        c.performance = Money::fromCents(10000);
        const Commission result = commissionFor({}, c);
        QVERIFY(!result.ruleId);
        QCOMPARE(result.amount.cents(), qint64(0));
    }

    void serviceRulesNeverPayTheCardBusiness()
    {
        std::vector<CommissionRule> rules{{1, RuleTarget::EveryService, {}, {}, {}, {}, {}, CommissionMode::Percent, 10},
                                          {2, RuleTarget::TopUp, {}, {}, {}, {}, {}, CommissionMode::Percent, 3}};
        CommissionCase sale;
        sale.business = RuleTarget::CardSale;
        sale.performance = Money::fromCents(50000);
        QVERIFY(!commissionFor(rules, sale).ruleId);
        CommissionCase topUp = sale;
        topUp.business = RuleTarget::TopUp;
        QCOMPARE(commissionFor(rules, topUp).amount.cents(), qint64(1500));
    }

    void performanceAddsUpToTheBill_data()
    {
        QTest::addColumn<qint64>("bill");
        QTest::addColumn<QList<qint64>>("lines");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("as the lines") << qint64(10000) << QList<qint64>{6000, 4000} << QList<qint64>{6000, 4000};
        QTest::newRow("thirds") << qint64(10000) << QList<qint64>{1000, 1000, 1000} << QList<qint64>{3334, 3333, 3333};
        QTest::newRow("bill discount") << qint64(8550) << QList<qint64>{3800, 5000, 1200} << QList<qint64>{3249, 4275, 1026};
        QTest::newRow("free line") << qint64(5000) << QList<qint64>{5000, 0} << QList<qint64>{5000, 0};
        QTest::newRow("nothing paid") << qint64(0) << QList<qint64>{3800, 1200} << QList<qint64>{0, 0};
        QTest::newRow("one line") << qint64(3790) << QList<qint64>{4000} << QList<qint64>{3790};
    }
    void performanceAddsUpToTheBill()
    {
        QFETCH(qint64, bill);
        QFETCH(QList<qint64>, lines);
        QFETCH(QList<qint64>, expected);
        std::vector<Money> money;
        for (qint64 cents : lines)
            money.push_back(Money::fromCents(cents));
        const std::vector<Money> shares = linePerformance(Money::fromCents(bill), money);
        QList<qint64> got;
        for (const Money &m : shares)
            got << m.cents();
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(TestCommissionRules)
#include "tst_commissionrules.moc"
