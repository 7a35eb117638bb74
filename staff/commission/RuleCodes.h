#pragma once

#include "commission/CommissionRules.h"

#include <optional>

namespace kirn::staff::codes {

// The words the database stores for the rules' and the commission rows' kinds.
QString of(RuleTarget target);
QString of(Role role);
QString of(PayKind kind);
QString of(CommissionMode mode);

std::optional<RuleTarget> targetFrom(const QString &code);
std::optional<Role> roleFrom(const QString &code);
std::optional<PayKind> payKindFrom(const QString &code);
std::optional<CommissionMode> modeFrom(const QString &code);

} // namespace kirn::staff::codes
