#pragma once

#include "cardlayer/CardOperation.h"
#include "text/Money.h"

#include <QString>
#include <functional>

namespace kirn {
class AppContext;
}

namespace kirn::cards {

class CardLayer;

// A change of a member's books that his card has to follow: a reopened bill paid from the card,
// a deleted or corrected top-up. With the member's own card in the reader the card takes the
// change inside the operation's transaction, and the operation commits only after the card took
// it. Without it the books go ahead alone and the operator is told that the card shows its new
// balance after its next payment or top-up, both of which write the balance of record.
class CardFollowUp
{
public:
    // Looks, without a word to the operator and without a code, whether the card numbered
    // `cardNumber` is in the reader (card work switched on).
    CardFollowUp(AppContext &context, const QString &cardNumber);
    ~CardFollowUp();

    CardFollowUp(const CardFollowUp &) = delete;
    CardFollowUp &operator=(const CardFollowUp &) = delete;

    // The member's card is in the reader and takes the change.
    bool cardPresent() const { return m_card.cardTakesPart(); }

    // Inside the transaction, just before the commit: the note of an unsettled card write (kept
    // until this object ends), then `write` on the card. False when the card did not take it
    // (the card layer has said why); the caller rolls back. True at once without the card.
    // `putBack` takes the change back should the commit then fail.
    bool write(const QString &operation, const std::function<bool(CardLayer &)> &write,
               const std::function<bool(CardLayer &)> &putBack = {});

    // After the transaction failed to commit: a card that took the change is put back, and the
    // operator is told when it could not be.
    void afterFailedCommit();

    // After the commit, when the card was not in the reader: tells the operator that the card
    // still shows its old balance until its next payment or top-up writes `balance`.
    void tellIfLeftBehind(Money balance) const;

private:
    AppContext &m_context;
    QString m_cardNumber;
    bool m_cardWorkOn = false;
    CardInTransaction m_card;
};

} // namespace kirn::cards
