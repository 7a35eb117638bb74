/*
 * Tests the staff commission rules with QtTest. commissionFor picks the one rule of a table that
 * best fits a sale line (CommissionCase) and prices it, and matchingRule is checked only for
 * finding no rule. linePerformance splits a paid bill over its lines, and firstProblem checks a
 * whole rule table against the known codes. The data-driven tests store enums as ints, cast them
 * back in the test body and compare the chosen rule id and the amount in cents. The helper tables
 * are rebuilt on every call, so no row or test shares state with another.
 */
#include "commission/CommissionRules.h"
#include "commission/RuleChecks.h"
#include "commission/RuleCodes.h"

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
    // Each call fills a CommissionRule in its field order: id, target, code, level, role,
    // designated, payment, mode, value. An empty string or optional leaves that condition open,
    // which is how rule 1 fits every level and rule 7 fits any role.
    auto add = [&](int id, RuleTarget target, const QString &code, const QString &level, std::optional<Role> role,
                   std::optional<bool> designated, std::optional<PayKind> pay, CommissionMode mode, double value) {
        rules.push_back({id, target, code, level, role, designated, pay, mode, value});
    };
    add(1, RuleTarget::EveryService, {}, {}, Role::Main, {}, {}, CommissionMode::Percent, 10);
    add(2, RuleTarget::ServiceType, "02", {}, Role::Main, {}, {}, CommissionMode::Percent, 12);
    // Rules 3 and 4 differ only in designation, so a designated cut by a level-01 director must
    // rank above the plain rule 3.
    add(3, RuleTarget::Service, "0101", "01", Role::Main, {}, {}, CommissionMode::Percent, 15);
    add(4, RuleTarget::Service, "0101", "01", Role::Main, true, {}, CommissionMode::Percent, 20);
    // The per-unit value 3 means ￥3.00 for each unit, whatever the performance: 2 washes pay 2 ×
    // 300 = 600 cents.
    add(5, RuleTarget::Service, "0105", {}, Role::Assistant, {}, {}, CommissionMode::PerUnit, 3);
    // Rule 6 carries both a level and a payment condition, yet it loses to the type rule 2, so a
    // service type outranks these extra conditions.
    add(6, RuleTarget::EveryService, {}, "02", Role::Main, {}, PayKind::Card, CommissionMode::Percent, 8);
    add(7, RuleTarget::CardSale, {}, {}, {}, {}, {}, CommissionMode::Percent, 5);
    add(8, RuleTarget::TopUp, {}, {}, {}, {}, {}, CommissionMode::Percent, 2.5);
    // Same weight as rule 1: the lower number wins.
    add(9, RuleTarget::EveryService, {}, {}, Role::Main, {}, {}, CommissionMode::Percent, 99);
    // A service rule without a service never matches.
    add(10, RuleTarget::Service, {}, {}, {}, {}, {}, CommissionMode::Percent, 50);
    return rules;
}

// Service and goods rules side by side, some naming the same codes: every goods 5 %, goods type
// G1 8 %, the goods G101 12 % (15 % for level 02), every goods paid by card 6 %, the goods G300
// ￥2.00 per unit; every service 10 %, the service type G1 30 % and the service G101 40 %.
std::vector<CommissionRule> goodsAndServiceRules()
{
    std::vector<CommissionRule> rules;
    auto add = [&](int id, RuleTarget target, const QString &code, const QString &level, std::optional<Role> role,
                   std::optional<PayKind> pay, CommissionMode mode, double value) {
        // Designation stays empty for every rule here, because ruleChecks rejects any designation
        // on a goods rule.
        rules.push_back({id, target, code, level, role, {}, pay, mode, value});
    };
    add(1, RuleTarget::EveryService, {}, {}, Role::Main, {}, CommissionMode::Percent, 10);
    add(2, RuleTarget::EveryGoods, {}, {}, {}, {}, CommissionMode::Percent, 5);
    add(3, RuleTarget::GoodsType, "G1", {}, {}, {}, CommissionMode::Percent, 8);
    add(4, RuleTarget::Goods, "G101", {}, {}, {}, CommissionMode::Percent, 12);
    add(5, RuleTarget::Goods, "G101", "02", {}, {}, CommissionMode::Percent, 15);
    add(6, RuleTarget::EveryGoods, {}, {}, {}, PayKind::Card, CommissionMode::Percent, 6);
    // Rules 7 and 8 reuse goods codes on service targets, so the tests can show that codes are
    // matched only within their own kind.
    add(7, RuleTarget::ServiceType, "G1", {}, {}, {}, CommissionMode::Percent, 30);
    add(8, RuleTarget::Service, "G101", {}, {}, {}, CommissionMode::Percent, 40);
    // Per unit again: 3 units × ￥2.00 = 600 cents.
    add(9, RuleTarget::Goods, "G300", {}, {}, {}, CommissionMode::PerUnit, 2);
    add(10, RuleTarget::CardSale, {}, {}, {}, {}, CommissionMode::Percent, 3);
    // A goods rule without a goods never matches.
    add(11, RuleTarget::Goods, {}, {}, {}, {}, CommissionMode::Percent, 50);
    return rules;
}

} // namespace

// QtTest runs each private slot as one test; a slot with a _data twin runs once for every row
// added there.
class TestCommissionRules : public QObject
{
    Q_OBJECT

private slots:
    void commission_data()
    {
        // QFETCH needs exactly the column's type, so amounts are wrapped in qint64(...) in every
        // row, and enums travel as int.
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

        // A service line takes the business EveryService; the card sale and top-up rows pass their
        // own targets instead.
        const int line = int(RuleTarget::EveryService);
        const int main = int(Role::Main), assistant = int(Role::Assistant);
        // Any payment other than card is tested as PayKind::Other.
        const int cash = int(PayKind::Other), card = int(PayKind::Card);
        // 8000 × 10 % = 800 from rule 1; rule 9's 99 % fits as well but is not chosen.
        QTest::newRow("every service") << line << "0301" << "03" << "03" << main << false << cash << qint64(8000) << 1 << 1 << qint64(800);
        QTest::newRow("type before every service") << line << "0201" << "02" << "03" << main << false << cash << qint64(15000) << 1 << 2 << qint64(1800);
        QTest::newRow("service and level before type") << line << "0101" << "01" << "01" << main << false << cash << qint64(6000) << 1 << 3 << qint64(900);
        QTest::newRow("designated before either") << line << "0101" << "01" << "01" << main << true << cash << qint64(6000) << 1 << 4 << qint64(1200);
        // Level 02 misses rule 3's level 01, and rule 6 needs a card, so the line falls back to
        // rule 1: 6000 × 10 % = 600.
        QTest::newRow("service rule of another level") << line << "0101" << "01" << "02" << main << false << cash << qint64(6000) << 1 << 1 << qint64(600);
        QTest::newRow("card payment of a stylist") << line << "0301" << "03" << "02" << main << false << card << qint64(5000) << 1 << 6 << qint64(400);
        QTest::newRow("card rule not for other payments") << line << "0301" << "03" << "02" << main << false << cash << qint64(5000) << 1 << 1 << qint64(500);
        // Rule 6 fits both the level and the card, but rule 2's type wins: 5000 × 12 % = 600.
        QTest::newRow("type before level and payment") << line << "0201" << "02" << "02" << main << false << card << qint64(5000) << 1 << 2 << qint64(600);
        // Two units × 300 = 600; the performance of 2000 plays no part in a per-unit rule.
        QTest::newRow("assistant per unit") << line << "0105" << "01" << "03" << assistant << false << cash << qint64(2000) << 2 << 5 << qint64(600);
        // Rules 1, 2, 3, 4, 6 and 9 ask for Role::Main and rule 5 names another service, so
        // nothing fits and nothing is paid.
        QTest::newRow("assistant without a rule") << line << "0301" << "03" << "03" << assistant << false << cash << qint64(8000) << 1 << 0 << qint64(0);
        // 5 × 10 % = 0.5 cent, which rounds up to 1.
        QTest::newRow("rounded half away") << line << "0301" << "03" << "03" << main << false << cash << qint64(5) << 1 << 1 << qint64(1);
        // With zero performance rule 1 is still chosen, but it pays 0.
        QTest::newRow("nothing taken") << line << "0301" << "03" << "03" << main << false << cash << qint64(0) << 1 << 1 << qint64(0);
        QTest::newRow("card sale") << int(RuleTarget::CardSale) << "" << "" << "03" << main << false << cash << qint64(80000) << 1 << 7 << qint64(4000);
        // 30010 × 2.5 % = 750.25, which rounds down to 750.
        QTest::newRow("top-up") << int(RuleTarget::TopUp) << "" << "" << "03" << main << false << cash << qint64(30010) << 1 << 8 << qint64(750);
    }
    // Rebuilds the case from one row and prices it against the salon table. value_or(0) maps "no
    // rule" onto the 0 of expectedRule; this works because every rule id here is at least 1.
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

    // A goods line's seller: a goods rule before its goods type's before every goods', and never
    // a service rule, even one naming the same code; a service line never a goods rule.
    void goodsCommission_data()
    {
        QTest::addColumn<int>("business");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("pay");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("expectedRule"); // 0: none
        QTest::addColumn<qint64>("expectedCents");

        const int goods = int(RuleTarget::EveryGoods), service = int(RuleTarget::EveryService);
        const int cash = int(PayKind::Other), card = int(PayKind::Card);
        // With a fixed performance of 10000, each percent is 100 cents: rule 4 pays 12 % = 1200
        // over rule 3 and rule 2.
        QTest::newRow("goods before its type") << goods << "G101" << "G1" << "01" << cash << 1 << 4 << qint64(1200);
        // Level 02 also meets rule 5, which names the same goods with a level: 15 % = 1500.
        QTest::newRow("goods and level before goods") << goods << "G101" << "G1" << "02" << cash << 1 << 5 << qint64(1500);
        QTest::newRow("type before every goods") << goods << "G102" << "G1" << "01" << cash << 1 << 3 << qint64(800);
        QTest::newRow("every goods") << goods << "G201" << "G2" << "01" << cash << 1 << 2 << qint64(500);
        // An empty goods type fits neither rule 3 nor the code-less rule 11, so every goods pays 5
        // %.
        QTest::newRow("goods without a type") << goods << "G999" << "" << "01" << cash << 1 << 2 << qint64(500);
        // Rule 6's card condition ranks it above the plain every-goods rule 2: 6 % = 600.
        QTest::newRow("every goods paid by card") << goods << "G201" << "G2" << "01" << card << 1 << 6 << qint64(600);
        QTest::newRow("type before payment") << goods << "G102" << "G1" << "01" << card << 1 << 3 << qint64(800);
        // Three units × 200 = 600 from rule 9.
        QTest::newRow("goods per unit") << goods << "G300" << "G3" << "01" << cash << 3 << 9 << qint64(600);
        // A service line with the code G101 matches service rule 8 (40 % = 4000), never goods
        // rules 4 or 5.
        QTest::newRow("service of a goods' code") << service << "G101" << "G1" << "02" << cash << 1 << 8 << qint64(4000);
        QTest::newRow("service type of a goods type's code") << service << "0301" << "G1" << "01" << cash << 1 << 7 << qint64(3000);
        // The goods rules 5 and 6 would fit level 02 and the card, but a service line skips them
        // and gets rule 1: 10 % = 1000.
        QTest::newRow("service ignores goods rules") << service << "0301" << "03" << "02" << card << 1 << 1 << qint64(1000);
    }
    // Puts the item and type into the goods fields or the service fields according to the
    // business, so one code can be tried on either side. Role and designation keep
    // CommissionCase's defaults; the last row still expects rule 1, which asks for Role::Main.
    void goodsCommission()
    {
        QFETCH(int, business);
        QFETCH(QString, item);
        QFETCH(QString, type);
        QFETCH(QString, level);
        QFETCH(int, pay);
        QFETCH(int, quantity);
        QFETCH(int, expectedRule);
        QFETCH(qint64, expectedCents);
        CommissionCase c;
        c.business = RuleTarget(business);
        if (isGoodsTarget(c.business)) {
            c.goodsId = item;
            c.goodsTypeId = type;
        } else {
            c.serviceId = item;
            c.serviceTypeId = type;
        }
        c.levelId = level;
        c.payKind = PayKind(pay);
        // The performance is fixed at 10000 cents, so a percent rule pays 100 cents per percent.
        c.performance = Money::fromCents(10000);
        c.quantity = quantity;
        const Commission result = commissionFor(goodsAndServiceRules(), c);
        QCOMPARE(result.ruleId.value_or(0), expectedRule);
        QCOMPARE(result.amount.cents(), expectedCents);
    }

    // Service rules alone pay no goods line, goods rules alone no service line and no card
    // business.
    void goodsAndServiceRulesStayApart()
    {
        // Both tables use the same codes, so only the kind of target decides whether a rule
        // matches.
        const std::vector<CommissionRule> serviceOnly{{1, RuleTarget::EveryService, {}, {}, {}, {}, {}, CommissionMode::Percent, 10},
                                                      {2, RuleTarget::ServiceType, "01", {}, {}, {}, {}, CommissionMode::Percent, 20},
                                                      {3, RuleTarget::Service, "0101", {}, {}, {}, {}, CommissionMode::Percent, 30}};
        const std::vector<CommissionRule> goodsOnly{{1, RuleTarget::EveryGoods, {}, {}, {}, {}, {}, CommissionMode::Percent, 10},
                                                    {2, RuleTarget::GoodsType, "01", {}, {}, {}, {}, CommissionMode::Percent, 20},
                                                    {3, RuleTarget::Goods, "0101", {}, {}, {}, {}, CommissionMode::Percent, 30}};
        CommissionCase goodsLine;
        goodsLine.business = RuleTarget::EveryGoods;
        goodsLine.goodsId = "0101";
        goodsLine.goodsTypeId = "01";
        goodsLine.performance = Money::fromCents(10000);
        // The business is left at its default; the expected 3000 from rule 3 shows that this
        // default is priced as a service line.
        CommissionCase serviceLine;
        serviceLine.serviceId = "0101";
        serviceLine.serviceTypeId = "01";
        serviceLine.performance = Money::fromCents(10000);
        QVERIFY(!matchingRule(serviceOnly, goodsLine));
        QVERIFY(!matchingRule(goodsOnly, serviceLine));
        // Each table does pay its own kind of line: the most specific rule 3 gives 30 % of 10000 =
        // 3000.
        QCOMPARE(commissionFor(goodsOnly, goodsLine).amount.cents(), qint64(3000));
        QCOMPARE(commissionFor(serviceOnly, serviceLine).amount.cents(), qint64(3000));
        // Neither card business matches any goods rule.
        for (RuleTarget business : {RuleTarget::CardSale, RuleTarget::TopUp}) {
            CommissionCase cardBusiness;
            cardBusiness.business = business;
            cardBusiness.performance = Money::fromCents(10000);
            QVERIFY(!matchingRule(goodsOnly, cardBusiness));
        }
    }

    // Each goods target must survive a round trip through its stored code (codes::of, then
    // codes::targetFrom) and have its own display text. isGoodsTarget holds for these three
    // targets and fails for the five listed after them.
    void goodsTargetsHaveCodesAndWords()
    {
        const std::tuple<RuleTarget, const char *, const char *> targets[] = {
            {RuleTarget::Goods, "goods", "产品"}, {RuleTarget::GoodsType, "goodstype", "产品类别"},
            {RuleTarget::EveryGoods, "allgoods", "全部产品"}};
        for (const auto &[target, code, text] : targets) {
            QCOMPARE(codes::of(target), QString::fromLatin1(code));
            QCOMPARE(codes::targetFrom(QString::fromLatin1(code)), std::optional(target));
            QCOMPARE(targetText(target), QString::fromUtf8(text));
            QVERIFY(isGoodsTarget(target));
        }
        for (RuleTarget t : {RuleTarget::Service, RuleTarget::ServiceType, RuleTarget::EveryService, RuleTarget::CardSale,
                             RuleTarget::TopUp})
            QVERIFY(!isGoodsTarget(t));
    }

    // An empty table yields no rule id and a zero amount, even with ￥100 of performance.
    void noRulesGiveNothing()
    {
        CommissionCase c;
        c.performance = Money::fromCents(10000);
        const Commission result = commissionFor({}, c);
        QVERIFY(!result.ruleId);
        QCOMPARE(result.amount.cents(), qint64(0));
    }

    // A card sale finds no rule here: EveryService does not reach it, and the TopUp rule is for
    // the other card business. The top-up itself pays 50000 × 3 % = 1500.
    void serviceRulesNeverPayTheCardBusiness()
    {
        std::vector<CommissionRule> rules{{1, RuleTarget::EveryService, {}, {}, {}, {}, {}, CommissionMode::Percent, 10},
                                          {2, RuleTarget::TopUp, {}, {}, {}, {}, {}, CommissionMode::Percent, 3}};
        CommissionCase sale;
        sale.business = RuleTarget::CardSale;
        sale.performance = Money::fromCents(50000);
        QVERIFY(!commissionFor(rules, sale).ruleId);
        // Copying the sale keeps its performance of 50000, so only the business changes.
        CommissionCase topUp = sale;
        topUp.business = RuleTarget::TopUp;
        QCOMPARE(commissionFor(rules, topUp).amount.cents(), qint64(1500));
    }

    // linePerformance spreads the paid bill over the lines in proportion to their prices, and in
    // every row the shares add up to the bill exactly.
    void performanceAddsUpToTheBill_data()
    {
        QTest::addColumn<qint64>("bill");
        QTest::addColumn<QList<qint64>>("lines");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("as the lines") << qint64(10000) << QList<qint64>{6000, 4000} << QList<qint64>{6000, 4000};
        // 10000 / 3 = 3333.33 each; the leftover cent goes to the first line, giving 3334 + 3333 +
        // 3333.
        QTest::newRow("thirds") << qint64(10000) << QList<qint64>{1000, 1000, 1000} << QList<qint64>{3334, 3333, 3333};
        // The bill is 0.855 of the 10000 price: 3800 → 3249, 5000 → 4275 and 1200 → 1026, which
        // sum to 8550.
        QTest::newRow("bill discount") << qint64(8550) << QList<qint64>{3800, 5000, 1200} << QList<qint64>{3249, 4275, 1026};
        // A zero-priced line takes no share, so the paid line gets the whole bill.
        QTest::newRow("free line") << qint64(5000) << QList<qint64>{5000, 0} << QList<qint64>{5000, 0};
        QTest::newRow("nothing paid") << qint64(0) << QList<qint64>{3800, 1200} << QList<qint64>{0, 0};
        // A single line takes the whole bill, even when that is below its price.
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
        // shares holds one Money for each line, in the lines' order.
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
        // change selects one edit made in ruleChecks. message and field give the expected first
        // problem, or an empty string and -1 when the table passes.
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("sound") << 0 << QString() << -1;
        // Messages count rows from one: change 1 edits rules[1], and the message names the second
        // row.
        QTest::newRow("service not chosen") << 1 << "第2行：请选择提成的服务项目" << int(RuleField::Code);
        QTest::newRow("service unknown") << 2 << "第2行：没有编号为0999的服务项目" << int(RuleField::Code);
        QTest::newRow("type not chosen") << 3 << "第3行：请选择提成的服务类别" << int(RuleField::Code);
        QTest::newRow("type unknown") << 4 << "第3行：没有编号为09的服务类别" << int(RuleField::Code);
        QTest::newRow("level unknown") << 5 << "第1行：没有编号为07的员工职级" << int(RuleField::Level);
        QTest::newRow("percent over 100") << 6 << "第1行：提成比例不能大于100%" << int(RuleField::Value);
        // Exactly 100 percent passes, while 100.01 is rejected.
        QTest::newRow("100 percent") << 7 << QString() << -1;
        // The 100 cap holds only for Percent: 150 per unit passes, as long as it stays within the
        // 0 to 100000 bounds of the next rows.
        QTest::newRow("per unit over 100") << 8 << QString() << -1;
        QTest::newRow("negative") << 9 << "第4行：提成数值必须在0到100000之间" << int(RuleField::Value);
        QTest::newRow("too high") << 10 << "第4行：提成数值必须在0到100000之间" << int(RuleField::Value);
        QTest::newRow("not a number") << 11 << "第4行：提成数值必须在0到100000之间" << int(RuleField::Value);
        // 2.505 has three decimal places; values may have at most two.
        QTest::newRow("part of a cent") << 12 << "第4行：提成数值最多两位小数" << int(RuleField::Value);
        QTest::newRow("card sale per unit") << 13 << "第5行：售卡和充值的提成只能按金额的比例计算" << int(RuleField::Mode);
        QTest::newRow("top-up by role") << 14 << "第6行：售卡和充值的提成不分角色、指定和支付方式" << int(RuleField::Role);
        // The copy differs from row 1 only in its value, and the value is not one of the
        // conditions, so the two rules clash.
        QTest::newRow("same conditions") << 15 << "第7行：与第1行的提成条件相同，同样的条件只能有一条方案" << int(RuleField::Target);
        // Differing only in designation makes the conditions distinct.
        QTest::newRow("same but designated") << 16 << QString() << -1;
        QTest::newRow("a service beside its type") << 17 << QString() << -1;
        QTest::newRow("goods not chosen") << 18 << "第7行：请选择提成的产品" << int(RuleField::Code);
        QTest::newRow("goods unknown") << 19 << "第7行：没有编号为G999的产品" << int(RuleField::Code);
        // Goods codes are checked only against the goods list, so the service code 0101 is unknown
        // there.
        QTest::newRow("service code as goods") << 20 << "第7行：没有编号为0101的产品" << int(RuleField::Code);
        QTest::newRow("goods type not chosen") << 21 << "第7行：请选择提成的产品类别" << int(RuleField::Code);
        QTest::newRow("goods type unknown") << 22 << "第7行：没有编号为02的产品类别" << int(RuleField::Code);
        QTest::newRow("goods by role") << 23 << "第7行：产品的提成只归销售人，不分角色和指定" << int(RuleField::Role);
        // Even designated = false is rejected, so any set designation on a goods rule counts as a
        // problem.
        QTest::newRow("goods by designation") << 24 << "第7行：产品的提成只归销售人，不分角色和指定" << int(RuleField::Designated);
        QTest::newRow("goods rules sound") << 25 << QString() << -1;
        QTest::newRow("same goods conditions") << 26 << "第8行：与第7行的提成条件相同，同样的条件只能有一条方案" << int(RuleField::Target);
    }
    void ruleChecks()
    {
        QFETCH(int, change);
        QFETCH(QString, message);
        QFETCH(int, field);
        // The rows show that the first set holds the services, the fourth the goods and the fifth
        // the goods types; service types and levels both accept 01 and 02.
        const KnownCodes known{{"0101", "0102"}, {"01", "02"}, {"01", "02"}, {"G101", "G102"}, {"G1"}};
        // Builds a goods rule with no level, role, designation or payment, at 5 percent.
        const auto goodsRule = [](RuleTarget target, const QString &code) {
            return CommissionRule{0, target, code, {}, {}, {}, {}, CommissionMode::Percent, 5};
        };
        // The base table passes the check as it stands (row "sound"), so each case's result comes
        // only from its edit.
        std::vector<CommissionRule> rules{
            {0, RuleTarget::EveryService, {}, "01", Role::Main, {}, {}, CommissionMode::Percent, 10},
            {0, RuleTarget::Service, "0101", "02", Role::Main, true, PayKind::Card, CommissionMode::Percent, 20},
            {0, RuleTarget::ServiceType, "02", {}, Role::Assistant, {}, {}, CommissionMode::PerUnit, 3},
            {0, RuleTarget::EveryService, {}, {}, Role::Assistant, {}, {}, CommissionMode::PerUnit, 2.5},
            {0, RuleTarget::CardSale, {}, {}, {}, {}, {}, CommissionMode::Percent, 5},
            {0, RuleTarget::TopUp, {}, {}, {}, {}, {}, CommissionMode::Percent, 2},
        };
        // Cases 15 and 16 alter this copy of row 1 and append it as row 7, the row their messages
        // name.
        CommissionRule copy = rules[0];
        switch (change) {
        case 1: rules[1].code.clear(); break;
        case 2: rules[1].code = "0999"; break;
        // A code that is only a space counts as not chosen, just like a cleared code.
        case 3: rules[2].code = " "; break;
        case 4: rules[2].code = "09"; break;
        case 5: rules[0].levelId = "07"; break;
        case 6: rules[0].value = 100.01; break;
        case 7: rules[0].value = 100; break;
        case 8: rules[3].value = 150; break;
        case 9: rules[3].value = -0.01; break;
        case 10: rules[3].value = 100000.01; break;
        // NaN fails the range check with the same message as an out-of-range value.
        case 11: rules[3].value = std::nan(""); break;
        case 12: rules[3].value = 2.505; break;
        case 13: rules[4].mode = CommissionMode::PerUnit; break;
        case 14: rules[5].role = Role::Main; break;
        case 15: copy.value = 12; rules.push_back(copy); break;
        case 16: copy.designated = true; rules.push_back(copy); break;
        case 17: rules.push_back({0, RuleTarget::Service, "0102", {}, Role::Assistant, {}, {}, CommissionMode::PerUnit, 3}); break;
        case 18: rules.push_back(goodsRule(RuleTarget::Goods, " ")); break;
        case 19: rules.push_back(goodsRule(RuleTarget::Goods, "G999")); break;
        case 20: rules.push_back(goodsRule(RuleTarget::Goods, "0101")); break;
        case 21: rules.push_back(goodsRule(RuleTarget::GoodsType, {})); break;
        case 22: rules.push_back(goodsRule(RuleTarget::GoodsType, "02")); break;
        case 23: rules.push_back(goodsRule(RuleTarget::EveryGoods, {})); rules.back().role = Role::Main; break;
        case 24: rules.push_back(goodsRule(RuleTarget::Goods, "G101")); rules.back().designated = false; break;
        // Each of these four goods rules passes: card and level conditions are allowed on goods,
        // and so is 150 per unit.
        case 25:
            rules.push_back(goodsRule(RuleTarget::Goods, "G101"));
            rules.push_back(goodsRule(RuleTarget::GoodsType, "G1"));
            rules.push_back(goodsRule(RuleTarget::EveryGoods, {}));
            rules.back().payKind = PayKind::Card;
            rules.back().levelId = "02";
            rules.push_back(goodsRule(RuleTarget::Goods, "G102"));
            rules.back().mode = CommissionMode::PerUnit;
            rules.back().value = 150;
            break;
        // Two G101 rules at rows 7 and 8 that differ only in value; the message names both rows.
        case 26:
            rules.push_back(goodsRule(RuleTarget::Goods, "G101"));
            rules.push_back(goodsRule(RuleTarget::Goods, "G101"));
            rules.back().value = 8;
            break;
        default: break;
        }
        // firstProblem returns only the first problem found, or an empty optional when every rule
        // passes.
        const std::optional<RuleProblem> problem = firstProblem(rules, known);
        QCOMPARE(problem ? problem->message : QString(), message);
        QCOMPARE(problem ? int(problem->field) : -1, field);
    }
};

// Runs the tests without a GUI application; the moc include below is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCommissionRules)
#include "tst_commissionrules.moc"
