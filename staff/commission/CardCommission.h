#pragma once

#include "commission/CommissionRules.h"

#include <QSqlDatabase>
#include <QStringList>

#include <optional>
#include <vector>

namespace kirn::staff {

// The commission of the people who sold a card (售卡) or took a top-up (充值): each of them a
// share of `amount` (the selling price, the amount topped up) by the rules of that business for
// his level. The first of them counts in the main role (主), the others as assistants (助), so a
// shop can pay the second and third salesperson of a sale less; a rule without a role pays
// them alike. An empty 工号 gets nothing; no matching rule gives 0. Runs in the caller's
// transaction, on the rules and levels as they stand in it.
class CardCommission
{
public:
    static std::optional<std::vector<Money>> of(QSqlDatabase &db, RuleTarget business, Money amount,
                                                const QStringList &salespeople, QString *error);
};

} // namespace kirn::staff
