#pragma once

#include <QPointer>
#include <QSqlDatabase>
#include <QString>

namespace kirn::db {

// One database transaction for the length of an operation: rolled back unless committed, so
// that every way out of an operation before its commit leaves the database as it was.
//
// On a server, a connection the server closed while the desk was idle is opened again before the
// transaction begins, and the connection is never opened again while the transaction is open: a
// connection that breaks inside it stays closed until the operation has ended, so the rest of the
// operation cannot run outside the transaction (see ServerConnection.h). The reasons it gives for
// a failed start or commit say when the connection to the server broke.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool started() const { return m_open; }
    QString startError() const { return m_startError; }
    // Commits; on failure rolls back and gives the reason.
    bool commit(QString *error);

private:
    void closed();

    QSqlDatabase m_db;
    bool m_open = false;
    QString m_startError;
    QPointer<QObject> m_keeper;
};

} // namespace kirn::db
