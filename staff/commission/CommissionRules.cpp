/*
 * Picks the commission rule for one case and prices it. Each rule is scored against the case as
 * five numbers (how closely its target names the line, then level, role, designation and payment),
 * or dropped when any of them contradicts the case. matchingRule keeps the highest score, compared
 * element by element from the left, and commissionFor turns the winner into money. The remaining
 * functions spread a bill over its lines and give the enums' display words.
 */
#include "commission/CommissionRules.h"

#include <array>

namespace kirn::staff {
namespace {

bool isCardBusiness(RuleTarget t)
{
    return t == RuleTarget::CardSale || t == RuleTarget::TopUp;
}

// How closely the rule's target names the case; nothing when it does not apply.
std::optional<int> targetWeight(const CommissionRule &rule, const CommissionCase &c)
{
    // A card sale or top-up takes only a rule of exactly its own target, weighted 0, so the switch
    // below is never reached for it.
    if (isCardBusiness(c.business))
        return rule.target == c.business ? std::optional(0) : std::nullopt;
    const bool goodsLine = isGoodsTarget(c.business);
    // A rule with an empty code names nothing, so it never matches, even a case whose id is also
    // empty.
    auto names = [&rule](const QString &code, int weight) {
        return !rule.code.isEmpty() && rule.code == code ? std::optional(weight) : std::nullopt;
    };
    switch (rule.target) {
    case RuleTarget::Service:
        return goodsLine ? std::nullopt : names(c.serviceId, 2);
    case RuleTarget::ServiceType:
        return goodsLine ? std::nullopt : names(c.serviceTypeId, 1);
    case RuleTarget::EveryService:
        return goodsLine ? std::nullopt : std::optional(0);
    case RuleTarget::Goods:
        return goodsLine ? names(c.goodsId, 2) : std::nullopt;
    case RuleTarget::GoodsType:
        return goodsLine ? names(c.goodsTypeId, 1) : std::nullopt;
    case RuleTarget::EveryGoods:
        return goodsLine ? std::optional(0) : std::nullopt;
    case RuleTarget::CardSale:
    case RuleTarget::TopUp:
        return std::nullopt;
    }
    return std::nullopt;
}

// 1 for a condition the rule names and the case meets, 0 for "either", nothing when they differ.
template <typename T>
std::optional<int> conditionWeight(const std::optional<T> &wanted, const T &actual)
{
    if (!wanted)
        return 0;
    return *wanted == actual ? std::optional(1) : std::nullopt;
}

// The array's order is the order of importance, since matchingRule compares whole arrays; any one
// missing part drops the rule.
std::optional<std::array<int, 5>> weightOf(const CommissionRule &rule, const CommissionCase &c)
{
    const auto target = targetWeight(rule, c);
    const auto level = rule.levelId.isEmpty() ? std::optional(0)
                       : rule.levelId == c.levelId ? std::optional(1)
                                                   : std::nullopt;
    const auto role = conditionWeight(rule.role, c.role);
    const auto designated = conditionWeight(rule.designated, c.designated);
    const auto pay = conditionWeight(rule.payKind, c.payKind);
    if (!target || !level || !role || !designated || !pay)
        return std::nullopt;
    return std::array<int, 5>{*target, *level, *role, *designated, *pay};
}

} // namespace

const CommissionRule *matchingRule(const std::vector<CommissionRule> &rules, const CommissionCase &c)
{
    const CommissionRule *best = nullptr;
    std::array<int, 5> bestWeight{};
    for (const CommissionRule &rule : rules) {
        const auto weight = weightOf(rule, c);
        if (!weight)
            continue;
        // std::array compares from its first element, so target outranks everything. A service
        // rule for any level, scoring {2,0,0,0,0}, beats a service-type rule matching every
        // condition at {1,1,1,1,1}. On an exact tie the lower id wins, whatever the rules' order
        // in the vector.
        if (!best || *weight > bestWeight || (*weight == bestWeight && rule.id < best->id)) {
            best = &rule;
            bestWeight = *weight;
        }
    }
    return best;
}

Commission commissionFor(const std::vector<CommissionRule> &rules, const CommissionCase &c)
{
    const CommissionRule *rule = matchingRule(rules, c);
    if (!rule)
        return {};
    Commission result;
    result.ruleId = rule->id;
    // For a per-unit rule of 5 yuan and quantity 3 the amount is 15 yuan; performance plays no
    // part there.
    if (rule->mode == CommissionMode::Percent)
        result.amount = c.performance.percent(rule->value);
    else
        result.amount = Money::fromYuan(rule->value).times(c.quantity);
    return result;
}

std::vector<Money> linePerformance(Money billAmount, const std::vector<Money> &lineMoney)
{
    return billAmount.split(lineMoney);
}

QString roleText(Role role)
{
    return role == Role::Main ? QStringLiteral("主") : QStringLiteral("助");
}

QString payKindText(PayKind kind)
{
    return kind == PayKind::Card ? QStringLiteral("卡付") : QStringLiteral("其他");
}

QString targetText(RuleTarget target)
{
    switch (target) {
    case RuleTarget::Service:
        return QStringLiteral("服务项目");
    case RuleTarget::ServiceType:
        return QStringLiteral("服务类别");
    case RuleTarget::EveryService:
        return QStringLiteral("全部服务");
    case RuleTarget::CardSale:
        return QStringLiteral("售卡");
    case RuleTarget::TopUp:
        return QStringLiteral("充值");
    case RuleTarget::Goods:
        return QStringLiteral("产品");
    case RuleTarget::GoodsType:
        return QStringLiteral("产品类别");
    case RuleTarget::EveryGoods:
        return QStringLiteral("全部产品");
    }
    return {};
}

} // namespace kirn::staff
