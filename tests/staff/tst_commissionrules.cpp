#include "commission/CommissionRules.h"
#include "commission/RuleChecks.h"

#include <QtTest>

#include <cmath>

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

    // The rule table is stored only when every rule can be: the first problem, row by row, with
    // the part of the rule it lies in.
    void ruleChecks_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("sound") << 0 << QString() << -1;
        QTest::newRow("service not chosen") << 1 << "第2行：请选择提成的服务项目" << int(RuleField::Code);
        QTest::newRow("service unknown") << 2 << "第2行：没有编号为0999的服务项目" << int(RuleField::Code);
        QTest::newRow("type not chosen") << 3 << "第3行：请选择提成的服务类别" << int(RuleField::Code);
        QTest::newRow("type unknown") << 4 << "第3行：没有编号为09的服务类别" << int(RuleField::Code);
        QTest::newRow("level unknown") << 5 << "第1行：没有编号为07的员工职级" << int(RuleField::Level);
        QTest::newRow("percent over 100") << 6 << "第1行：提成比例不能大于100%" << int(RuleField::Value);
        QTest::newRow("100 percent") << 7 << QString() << -1;
        QTest::newRow("per unit over 100") << 8 << QString() << -1;
        QTest::newRow("negative") << 9 << "第4行：提成数值必须在0到100000之间" << int(RuleField::Value);
        QTest::newRow("too high") << 10 << "第4行：提成数值必须在0到100000之间" << int(RuleField::Value);
        QTest::newRow("not a number") << 11 << "第4行：提成数值必须在0到100000之间" << int(RuleField::Value);
        QTest::newRow("part of a cent") << 12 << "第4行：提成数值最多两位小数" << int(RuleField::Value);
        QTest::newRow("card sale per unit") << 13 << "第5行：售卡和充值的提成只能按金额的比例计算" << int(RuleField::Mode);
        QTest::newRow("top-up by role") << 14 << "第6行：售卡和充值的提成不分角色、指定和支付方式" << int(RuleField::Role);
        QTest::newRow("same conditions") << 15 << "第7行：与第1行的提成条件相同，同样的条件只能有一条方案" << int(RuleField::Target);
        QTest::newRow("same but designated") << 16 << QString() << -1;
        QTest::newRow("a service beside its type") << 17 << QString() << -1;
    }
    void ruleChecks()
    {
        QFETCH(int, change);
        QFETCH(QString, message);
        QFETCH(int, field);
        const KnownCodes known{{"0101", "0102"}, {"01", "02"}, {"01", "02"}};
        std::vector<CommissionRule> rules{
            {0, RuleTarget::EveryService, {}, "01", Role::Main, {}, {}, CommissionMode::Percent, 10},
            {0, RuleTarget::Service, "0101", "02", Role::Main, true, PayKind::Card, CommissionMode::Percent, 20},
            {0, RuleTarget::ServiceType, "02", {}, Role::Assistant, {}, {}, CommissionMode::PerUnit, 3},
            {0, RuleTarget::EveryService, {}, {}, Role::Assistant, {}, {}, CommissionMode::PerUnit, 2.5},
            {0, RuleTarget::CardSale, {}, {}, {}, {}, {}, CommissionMode::Percent, 5},
            {0, RuleTarget::TopUp, {}, {}, {}, {}, {}, CommissionMode::Percent, 2},
        };
        CommissionRule copy = rules[0];
        switch (change) {
        case 1: rules[1].code.clear(); break;
        case 2: rules[1].code = "0999"; break;
        case 3: rules[2].code = " "; break;
        case 4: rules[2].code = "09"; break;
        case 5: rules[0].levelId = "07"; break;
        case 6: rules[0].value = 100.01; break;
        case 7: rules[0].value = 100; break;
        case 8: rules[3].value = 150; break;
        case 9: rules[3].value = -0.01; break;
        case 10: rules[3].value = 100000.01; break;
        case 11: rules[3].value = std::nan(""); break;
        case 12: rules[3].value = 2.505; break;
        case 13: rules[4].mode = CommissionMode::PerUnit; break;
        case 14: rules[5].role = Role::Main; break;
        case 15: copy.value = 12; rules.push_back(copy); break;
        case 16: copy.designated = true; rules.push_back(copy); break;
        case 17: rules.push_back({0, RuleTarget::Service, "0102", {}, Role::Assistant, {}, {}, CommissionMode::PerUnit, 3}); break;
        default: break;
        }
        const std::optional<RuleProblem> problem = firstProblem(rules, known);
        QCOMPARE(problem ? problem->message : QString(), message);
        QCOMPARE(problem ? int(problem->field) : -1, field);
    }
};

QTEST_GUILESS_MAIN(TestCommissionRules)
#include "tst_commissionrules.moc"
