/*
 * Translates the rule enums to and from the words stored in the database, through one small table
 * per enum searched from the top in both directions. Each table lists every enumerator of its
 * enum, so each `of` returns a non-empty word. The `From` functions return nothing for a word no
 * table holds.
 */
#include "commission/RuleCodes.h"

#include <array>
#include <utility>

namespace kirn::staff::codes {
namespace {

template <typename E, size_t N>
QString codeOf(const std::array<std::pair<E, const char *>, N> &table, E value)
{
    for (const auto &[e, code] : table)
        if (e == value)
            return QString::fromUtf8(code);
    return {};
}

template <typename E, size_t N>
std::optional<E> valueOf(const std::array<std::pair<E, const char *>, N> &table, const QString &code)
{
    // Matching is exact and case-sensitive, with no trimming, so a stored word with a stray space
    // or in another case comes back as nothing.
    for (const auto &[e, c] : table)
        if (code == QString::fromUtf8(c))
            return e;
    return std::nullopt;
}

const std::array<std::pair<RuleTarget, const char *>, 8> Targets{{{RuleTarget::Service, "service"},
                                                                  {RuleTarget::ServiceType, "type"},
                                                                  {RuleTarget::EveryService, "all"},
                                                                  {RuleTarget::CardSale, "cardsale"},
                                                                  {RuleTarget::TopUp, "topup"},
                                                                  {RuleTarget::Goods, "goods"},
                                                                  {RuleTarget::GoodsType, "goodstype"},
                                                                  {RuleTarget::EveryGoods, "allgoods"}}};
// The literals are decoded with fromUtf8, so these words must be saved as UTF-8 to equal the words
// read back.
const std::array<std::pair<Role, const char *>, 2> Roles{{{Role::Main, "主"}, {Role::Assistant, "助"}}};
const std::array<std::pair<PayKind, const char *>, 2> PayKinds{{{PayKind::Card, "card"}, {PayKind::Other, "other"}}};
const std::array<std::pair<CommissionMode, const char *>, 2> Modes{
    {{CommissionMode::Percent, "percent"}, {CommissionMode::PerUnit, "unit"}}};

} // namespace

QString of(RuleTarget target) { return codeOf(Targets, target); }
QString of(Role role) { return codeOf(Roles, role); }
QString of(PayKind kind) { return codeOf(PayKinds, kind); }
QString of(CommissionMode mode) { return codeOf(Modes, mode); }

std::optional<RuleTarget> targetFrom(const QString &code) { return valueOf(Targets, code); }
std::optional<Role> roleFrom(const QString &code) { return valueOf(Roles, code); }
std::optional<PayKind> payKindFrom(const QString &code) { return valueOf(PayKinds, code); }
std::optional<CommissionMode> modeFrom(const QString &code) { return valueOf(Modes, code); }

} // namespace kirn::staff::codes
