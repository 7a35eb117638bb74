#pragma once

#include "commission/CommissionRules.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace kirn::staff {

// The codes a rule may name: the shop's services, service types, staff levels, goods and goods
// types.
struct KnownCodes
{
    QSet<QString> services;
    QSet<QString> serviceTypes;
    QSet<QString> levels;
    QSet<QString> goods;
    QSet<QString> goodsTypes;
};

// The part of a rule a problem lies in, for the window to put the cursor there.
enum class RuleField { Target, Code, Level, Role, Designated, PayKind, Mode, Value };

struct RuleProblem
{
    int row = 0;              // index into the rules
    RuleField field = RuleField::Value;
    QString message;          // for the operator, naming the row from 1
};

// The highest value a rule may hold (percent or yuan per unit).
inline constexpr double HighestRuleValue = 100000;

// The first problem of the table, row by row, or nothing when every rule can be stored: a
// service, service type, goods or goods type that is named and exists, a level that exists, card
// sales and top-ups by percentage only and without role, 指定 or payment, goods rules without
// role or 指定 (a goods line has only its seller), a value from 0 to 100000 (a
// percentage to 100) in whole cents, and no two rules for the same conditions.
std::optional<RuleProblem> firstProblem(const std::vector<CommissionRule> &rules, const KnownCodes &known);

} // namespace kirn::staff
