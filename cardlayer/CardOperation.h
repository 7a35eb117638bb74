#pragma once

#include "app/UnsettledCardWrite.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace kirn::cards {

class CardLayer;

// What a money operation asks of the member's card inside its transaction, and how the card is
// taken back should the transaction then fail to commit.
struct CardChange
{
    QString operation;                          // named by the unsettled-write note
    std::function<bool(CardLayer &)> write;     // false: the card refused (the layer has said why)
    std::function<bool(CardLayer &)> putBack;   // empty: the change cannot be taken back
};

// The card's part in one money operation. The card is written inside the operation's
// transaction as its last step, with a note on the disk while it is (a desk that dies there says
// so at its next start); the transaction commits only after the card took the change. A commit
// that fails after that (refused by the database, the connection lost) puts the card back where
// the books still stand, so that card and books never part.
class CardInTransaction
{
public:
    enum class AfterFailedCommit {
        Untouched,   // the card was not written: nothing to put back
        PutBack,     // the card holds what it held before the operation again
        KeepsChange, // the card keeps the change the books do not have
    };

    // `layer` null: no card takes part (card work off, or no card concerned).
    CardInTransaction(QString homeFolder, CardLayer *layer);
    ~CardInTransaction();

    CardInTransaction(const CardInTransaction &) = delete;
    CardInTransaction &operator=(const CardInTransaction &) = delete;

    bool cardTakesPart() const { return m_layer != nullptr; }

    // Inside the transaction, just before its commit: the note, then the change. False when the
    // card did not take it (the card layer has said why); the caller rolls back. True at once
    // without a card.
    bool write(CardChange change);

    // After the transaction failed to commit: the card put back when it had been written.
    AfterFailedCommit afterFailedCommit();

private:
    QString m_homeFolder;
    CardLayer *m_layer;
    CardChange m_change;
    bool m_written = false;
    std::optional<UnsettledCardWrite> m_note;
};

// The whole sequence of a money operation that owns its transaction and writes the member's
// card (card sale, top-up): the transaction begins; `store` writes the rows and names the card's
// change (none: nothing on the card); the card takes it; the transaction commits; a failed
// commit puts the card back. Whatever ends the sequence early rolls the rows back.
class CardOperation
{
public:
    enum class Stored {
        Yes,
        Refused, // the operator was told why; nothing is kept
        Failed,  // the database failed, with the reason in `error`
    };
    using StoreRows = std::function<Stored(std::optional<CardChange> *change, QString *error)>;

    enum class Outcome {
        Done,
        Refused, // by the store step or by the card, which have told the operator why
        Failed,  // the transaction did not begin or a row was not written: `error`
        NotKept, // the commit failed (`error`); `card` tells what became of the card
    };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        CardInTransaction::AfterFailedCommit card = CardInTransaction::AfterFailedCommit::Untouched;
        QString error;
    };

    static Result run(QSqlDatabase db, CardInTransaction &card, const StoreRows &store);
};

} // namespace kirn::cards
