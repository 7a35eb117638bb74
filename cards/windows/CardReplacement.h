#pragma once

#include "windows/MemberCardRepository.h"

#include <QString>
#include <optional>

namespace kirn {
class AppContext;
}

namespace kirn::members {
struct PickedMember;
}

namespace kirn::cards {

// The member whose old card is replaced, as picked in the replacement window.
struct OldCard
{
    QString cardNumber;
    QString name;
    Money balance;       // balance of record, recomputed from the card's movements, as shown
};

// Moving a member from his old card number onto a new blank card. Every refusal and failure
// has been told to the operator through the prompter.
//
// The database steps (member, bills, top-ups, sale, stock row) and the new card's issue form one
// transaction, committed only after the card was written: a failed replacement leaves nothing
// half renumbered.
class CardReplacement
{
public:
    enum class Result {
        NotReplaced,
        Replaced,        // the member and every record of the old card carry the new number
        MemberReplaced,  // the member carries the new number, the old card's records keep the old one
    };

    explicit CardReplacement(AppContext &context);

    // "获取旧卡号" after the member picker: the member's balance is brought back to the sum of
    // his movements first.
    std::optional<OldCard> takeOldCard(const members::PickedMember &picked);

    // "换卡": after the operator confirmed, the new card is issued and the member renumbered;
    // with `moveRecords` the old card's bills, top-ups, sale and stock row follow.
    Result replace(const OldCard &old, const QString &newNumber, bool moveRecords);

private:
    Result failed(const QString &reason);

    AppContext &m_context;
    MemberCardRepository m_repository;
};

} // namespace kirn::cards
