#pragma once

#include "text/Money.h"

#include <QString>

#include <optional>
#include <vector>

namespace kirn::staff {

// What a commission rule applies to: the bills' service lines (from the most specific rule to
// the most general), the card business, and the bills' goods lines.
enum class RuleTarget { Service, ServiceType, EveryService, CardSale, TopUp, Goods, GoodsType, EveryGoods };

// Whether a rule applies to goods lines (one goods, one goods type, every goods).
inline bool isGoodsTarget(RuleTarget t)
{
    return t == RuleTarget::Goods || t == RuleTarget::GoodsType || t == RuleTarget::EveryGoods;
}

// The part a person took in a line: the main stylist (主) or the assistant (助).
enum class Role { Main, Assistant };

// How the bill was paid, as commission tells it apart: from the member's card, or any other way.
enum class PayKind { Card, Other };

// Whether the percentage or the fixed amount per unit of quantity applies.
enum class CommissionMode { Percent, PerUnit };

// One row of the commission table. An empty level and the unset conditions match everything:
// "every level", "either role", "designated or not", "any payment".
struct CommissionRule
{
    int id = 0;
    RuleTarget target = RuleTarget::EveryService;
    QString code;               // the service, service type, goods or goods type it names; else empty
    QString levelId;            // empty: every level
    std::optional<Role> role;
    std::optional<bool> designated;
    std::optional<PayKind> payKind;
    CommissionMode mode = CommissionMode::Percent;
    double value = 0;           // percent of the performance, or yuan per unit
};

// What a commission is asked for: one person's part in one line, a card sale or a top-up. A
// goods line has only its seller: role Main, not designated.
struct CommissionCase
{
    RuleTarget business = RuleTarget::EveryService; // EveryService for a service line, EveryGoods for a goods line
    QString serviceId;
    QString serviceTypeId;
    QString goodsId;
    QString goodsTypeId;
    QString levelId;
    Role role = Role::Main;
    bool designated = false;
    PayKind payKind = PayKind::Other;
    Money performance;          // the line's share of the bill, the selling price, the top-up
    int quantity = 1;
};

struct Commission
{
    Money amount;
    std::optional<int> ruleId;  // the rule that gave it; none when no rule matched
};

// The rule that applies to the case: a service rule before its type's before every service's,
// for a goods line a goods rule before its goods type's before every goods'; a line never takes
// a rule of the other kind, nor of the card business. Then an exact level, role, designation and payment before "either", in that order of weight;
// among equals the lowest rule number. Null when no rule matches.
const CommissionRule *matchingRule(const std::vector<CommissionRule> &rules, const CommissionCase &c);

// The commission of the case by its matching rule, rounded to the cent; zero (and no rule)
// when none matches.
Commission commissionFor(const std::vector<CommissionRule> &rules, const CommissionCase &c);

// Each line's performance: the bill's amount spread over the lines in proportion to their money,
// in whole cents that add up to the bill's amount exactly.
std::vector<Money> linePerformance(Money billAmount, const std::vector<Money> &lineMoney);

// The words the rule table and the report show, and the codes the database stores.
QString roleText(Role role);
QString payKindText(PayKind kind);
QString targetText(RuleTarget target);

} // namespace kirn::staff
