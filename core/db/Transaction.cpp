/*
 * Wraps one transaction on a connection: the constructor prepares the connection and begins,
 * commit ends it once, and the destructor rolls back whatever was not committed.
 */
#include "db/Transaction.h"

#include "db/ServerConnection.h"

#include <QSqlError>

namespace kirn::db {

Transaction::Transaction(QSqlDatabase db)
    : m_db(std::move(db))
{
    prepareForWork(m_db);
    m_open = m_db.transaction();
    if (m_open)
        m_keeper = detail::transactionOpened(m_db);
    else
        m_startError = failureReason(m_db, m_db.lastError());
}

Transaction::~Transaction()
{
    // A connection closed after it broke has nothing left to roll back: the server did.
    if (m_open && m_db.isOpen())
        m_db.rollback();
    closed();
}

bool Transaction::commit(QString *error)
{
    if (!m_open) {
        if (error)
            *error = m_startError;
        return false;
    }
    // Cleared before the commit, so the destructor never rolls back a transaction that commit has
    // already ended, whether or not it succeeded.
    m_open = false;
    const bool committed = m_db.commit();
    if (!committed) {
        const QString reason = failureReason(m_db, m_db.lastError());
        if (error)
            *error = reason;
        if (m_db.isOpen())
            m_db.rollback();
    }
    closed();
    return committed;
}

// Hands the keeper back once and clears it, so commit followed by the destructor reports the close
// a single time.
void Transaction::closed()
{
    if (m_keeper)
        detail::transactionClosed(m_keeper);
    m_keeper = nullptr;
}

} // namespace kirn::db
