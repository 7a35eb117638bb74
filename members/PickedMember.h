#pragma once

#include <QString>

namespace kirn::members {

// The member the member picker hands back to its caller: the values the front desk, the card
// windows and the reports need of the chosen member row.
struct PickedMember
{
    QString memberId;              // MemberID
    QString cardNumber;            // MemberCardID
    QString name;                  // MemberName
    double balance = 0;            // MemberRemainSuM
    int points = 0;                // MemberCent
    // Discounts in percent of the list price (100: full price).
    double serviceDiscount = 100;  // MemberDiscount
    double goodsDiscount = 100;    // MemberconGoodsdis
    double nursingDiscount = 100;  // MemberconNursedis
    double treatmentDiscount = 100; // MemberconTreatdis
    double totalConsumption = 0;   // MemberConsumeAllMoney

    // The balance as the windows show it in a text box ("1234.5").
    QString balanceText() const;
    // A discount followed by "%" ("85%").
    static QString discountText(double percent);

    bool operator==(const PickedMember &) const = default;
};

} // namespace kirn::members
