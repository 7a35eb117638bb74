#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirn::members {

// The four discounts a card type gives its members, in percent of the list price.
struct CardTypeDiscounts
{
    double service = 100;   // normaldis -> MemberDiscount
    double goods = 100;     // goodsdis -> MemberconGoodsdis
    double nursing = 100;   // nursedis -> MemberconNursedis
    double treatment = 100; // treatdis -> MemberconTreatdis

    bool operator==(const CardTypeDiscounts &) const = default;
};

// The names of the card types, each name once; nothing when the query fails (reason in `error`).
std::optional<QStringList> cardTypeNames(const QSqlDatabase &db, QString *error = nullptr);

// The discounts of the card type with that name; nothing when there is no such type or the
// query fails (reason in `error`, empty when the type is unknown). An empty discount counts as
// full price.
std::optional<CardTypeDiscounts> discountsOfCardType(const QSqlDatabase &db, const QString &typeName,
                                                     QString *error = nullptr);

// Writes the four discounts into the member row.
bool storeMemberDiscounts(const QSqlDatabase &db, const QString &memberId, const CardTypeDiscounts &discounts,
                          QString *error = nullptr);

} // namespace kirn::members
