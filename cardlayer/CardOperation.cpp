/*
 * Runs a money operation's database rows and its card write as one unit. CardOperation::run begins
 * a transaction, lets the store step write rows and name a CardChange, has CardInTransaction write
 * the card, then commits. CardInTransaction keeps the change and whether it was written, so that a
 * failed commit can call putBack.
 */
#include "cardlayer/CardOperation.h"

#include "cardlayer/CardLayer.h"
#include "db/Transaction.h"

#include <utility>

namespace kirn::cards {

CardInTransaction::CardInTransaction(QString homeFolder, CardLayer *layer)
    : m_homeFolder(std::move(homeFolder))
    , m_layer(layer)
{
}

CardInTransaction::~CardInTransaction() = default;

bool CardInTransaction::write(CardChange change)
{
    // With no layer or no write function the card takes no part and nothing is noted.
    if (!m_layer || !change.write)
        return true;
    m_change = std::move(change);
    // The note is created before the card is written.
    m_note.emplace(m_homeFolder, m_change.operation);
    m_written = m_change.write(*m_layer);
    return m_written;
}

CardInTransaction::AfterFailedCommit CardInTransaction::afterFailedCommit()
{
    if (!m_written)
        return AfterFailedCommit::Untouched;
    // Cleared so that a second call reports Untouched and putBack runs at most once.
    m_written = false;
    if (m_change.putBack && m_change.putBack(*m_layer))
        return AfterFailedCommit::PutBack;
    return AfterFailedCommit::KeepsChange;
}

CardOperation::Result CardOperation::run(QSqlDatabase db, CardInTransaction &card, const StoreRows &store)
{
    Result result;
    db::Transaction transaction(db);
    if (!transaction.started()) {
        result.error = transaction.startError();
        return result;
    }
    std::optional<CardChange> change;
    switch (store(&change, &result.error)) {
    case Stored::Refused:
        result.outcome = Outcome::Refused;
        return result;
    case Stored::Failed:
        result.outcome = Outcome::Failed;
        return result;
    case Stored::Yes:
        break;
    }
    // A refused card returns before the commit, so the rows are not kept.
    if (change && !card.write(std::move(*change))) {
        result.outcome = Outcome::Refused;
        return result;
    }
    if (!transaction.commit(&result.error)) {
        result.outcome = Outcome::NotKept;
        result.card = card.afterFailedCommit();
        return result;
    }
    result.outcome = Outcome::Done;
    return result;
}

} // namespace kirn::cards
