/*
 * Checks a commission table before it is stored and reports only the first problem found. Rows are
 * taken in order. For each, its own fields are checked first, and only then is it compared with
 * every earlier row for the same conditions. A duplicate is therefore blamed on the later row, and
 * the reported field points the window at what to change.
 */
#include "commission/RuleChecks.h"

#include <cmath>
#include <tuple>

namespace kirn::staff {
namespace {

bool isCardBusiness(RuleTarget t)
{
    return t == RuleTarget::CardSale || t == RuleTarget::TopUp;
}

QString rowText(int row)
{
    // Rows are indexed from 0 but named to the operator from 1.
    return QStringLiteral("第%1行：").arg(row + 1);
}

// What makes two rules the same rule.
auto conditionsOf(const CommissionRule &r)
{
    // Codes and levels are trimmed, and an unset condition becomes -1, so it never equals a set
    // one. Mode and value are left out, so two rules that differ only in amount still count as the
    // same.
    return std::make_tuple(int(r.target), r.code.trimmed(), r.levelId.trimmed(), r.role ? int(*r.role) : -1,
                           r.designated ? int(*r.designated) : -1, r.payKind ? int(*r.payKind) : -1);
}

std::optional<RuleProblem> problemOf(const CommissionRule &rule, int row, const KnownCodes &known)
{
    const QString code = rule.code.trimmed();
    auto problem = [row](RuleField field, const QString &text) {
        return std::optional(RuleProblem{row, field, rowText(row) + text});
    };
    if (rule.target == RuleTarget::Service) {
        if (code.isEmpty())
            return problem(RuleField::Code, QStringLiteral("请选择提成的服务项目"));
        if (!known.services.contains(code))
            return problem(RuleField::Code, QStringLiteral("没有编号为%1的服务项目").arg(code));
    } else if (rule.target == RuleTarget::ServiceType) {
        if (code.isEmpty())
            return problem(RuleField::Code, QStringLiteral("请选择提成的服务类别"));
        if (!known.serviceTypes.contains(code))
            return problem(RuleField::Code, QStringLiteral("没有编号为%1的服务类别").arg(code));
    } else if (rule.target == RuleTarget::Goods) {
        if (code.isEmpty())
            return problem(RuleField::Code, QStringLiteral("请选择提成的产品"));
        if (!known.goods.contains(code))
            return problem(RuleField::Code, QStringLiteral("没有编号为%1的产品").arg(code));
    } else if (rule.target == RuleTarget::GoodsType) {
        if (code.isEmpty())
            return problem(RuleField::Code, QStringLiteral("请选择提成的产品类别"));
        if (!known.goodsTypes.contains(code))
            return problem(RuleField::Code, QStringLiteral("没有编号为%1的产品类别").arg(code));
    }
    const QString level = rule.levelId.trimmed();
    if (!level.isEmpty() && !known.levels.contains(level))
        return problem(RuleField::Level, QStringLiteral("没有编号为%1的员工职级").arg(level));
    // For card business the mode is checked before the conditions, and any set condition is
    // reported on the role field.
    if (isCardBusiness(rule.target)) {
        if (rule.mode != CommissionMode::Percent)
            return problem(RuleField::Mode, QStringLiteral("售卡和充值的提成只能按金额的比例计算"));
        if (rule.role || rule.designated || rule.payKind)
            return problem(RuleField::Role, QStringLiteral("售卡和充值的提成不分角色、指定和支付方式"));
    }
    if (isGoodsTarget(rule.target) && (rule.role || rule.designated))
        return problem(rule.role ? RuleField::Role : RuleField::Designated,
                       QStringLiteral("产品的提成只归销售人，不分角色和指定"));
    // isfinite goes first because a NaN fails every comparison and would otherwise pass both range
    // tests.
    if (!std::isfinite(rule.value) || rule.value < 0 || rule.value > HighestRuleValue)
        return problem(RuleField::Value, QStringLiteral("提成数值必须在0到100000之间"));
    if (rule.mode == CommissionMode::Percent && rule.value > 100)
        return problem(RuleField::Value, QStringLiteral("提成比例不能大于100%"));
    // Allows for floating-point error. 12.345 gives 1234.5, half a cent off, and is refused, while
    // 12.34 may land a hair off 1234 and still passes.
    if (std::abs(rule.value * 100 - std::round(rule.value * 100)) > 1e-6)
        return problem(RuleField::Value, QStringLiteral("提成数值最多两位小数"));
    return std::nullopt;
}

} // namespace

std::optional<RuleProblem> firstProblem(const std::vector<CommissionRule> &rules, const KnownCodes &known)
{
    for (int row = 0; row < int(rules.size()); ++row) {
        if (auto problem = problemOf(rules[row], row, known))
            return problem;
        for (int earlier = 0; earlier < row; ++earlier)
            if (conditionsOf(rules[earlier]) == conditionsOf(rules[row]))
                return RuleProblem{row, RuleField::Target,
                                   rowText(row) + QStringLiteral("与第%1行的提成条件相同，同样的条件只能有一条方案").arg(earlier + 1)};
    }
    return std::nullopt;
}

} // namespace kirn::staff
