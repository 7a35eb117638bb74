#pragma once

#include "windows/MemberCardRepository.h"

#include <QString>

namespace kirn {
class AppContext;
}

namespace kirn::cards {

// Reporting a card lost (the member's card may no longer be used) and unblocking it again.
// Every refusal and failure has been told to the operator through the prompter when a method
// returns false.
class CardUseState
{
public:
    enum class Change { ReportLost, Unblock };

    CardUseState(AppContext &context, Change change);

    Change change() const { return m_change; }
    // The state the change leaves the card in.
    bool targetInUse() const { return m_change == Change::Unblock; }

    // After a search, for the member found: whether the change can be made; when it cannot,
    // the operator is told that the card already is in that state.
    bool offerChange(bool inUse);
    // Tells the operator that the search found no member.
    void nobodyFound();

    // Makes the change for the member and logs it, in one transaction.
    bool apply(const QString &memberId);

private:
    AppContext &m_context;
    Change m_change;
    MemberCardRepository m_repository;
};

} // namespace kirn::cards
