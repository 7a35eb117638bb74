#pragma once

#include "db/Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <optional>

class QObject;

namespace kirn::db {

// A desk's connection to its PostgreSQL server, kept through a server restart or a network drop.
//
// The server rolls back whatever transaction a broken connection held, so an operation whose
// connection breaks is undone there as a whole. What the program must make sure of is that
// nothing of that operation goes on over a new connection (its later statements would be
// written one by one, outside the transaction), and that the next operation gets a connection:
// - A connection the server closed while the desk was idle (no transaction open on it) is found
//   before the next piece of work, without a round trip to the server, and opened again at once;
//   the work goes through. The same check runs at every click and key press, so windows that
//   hold the connection find it open again as well.
// - A connection that broke while an operation was under way (a statement failed on it, or the
//   server went away while a transaction was open) is closed at once, so that every further
//   statement of that operation fails. It is opened again once the operation has ended: when
//   control is back in the event loop that ran it, and no db::Transaction is open on it.
// - When opening it again fails, the connection stays closed. The next piece of work tries again
//   (once per turn of the event loop, and after an attempt that waited for a host that did not
//   answer, not again within ten seconds); until then every statement fails, and its reason is
//   connectionLostMessage() with what the server or the network said.
// The connection is opened again under the same QSqlDatabase, so every window, model and
// repository holding it works on, and what a grid has read stays readable in the meantime.
// SQLite connections are not touched by any of this.

// What the operator is told when the connection to the server broke: the operation did not happen.
QString connectionLostMessage();

// Keeps the server connection just opened under `connectionName` with `settings` (open() does
// this for every PostgreSQL connection). `schemaVersion` is the version the database had: a
// database found at another version when the connection is opened again is not used.
void keepConnected(const QString &connectionName, const ConnectionSettings &settings, int schemaVersion);

// Called before work on a connection (AppContext::database(), db::Transaction): opens a server
// connection again where that is safe now, as described above. Nothing for SQLite.
void prepareForWork(const QSqlDatabase &db);

// Whether the connection to the server is broken, or closed after it broke (false for SQLite).
bool connectionLost(const QSqlDatabase &db);

// The settings a kept server connection was opened with; nothing for SQLite.
std::optional<ConnectionSettings> serverSettings(const QSqlDatabase &db);

// The reason to give the operator for a failed statement, transaction start or commit: the
// driver's text, or, when the connection to the server broke, connectionLostMessage() with the
// reason on a second line. A connection found broken here is closed, as described above.
QString failureReason(const QSqlDatabase &db, const QSqlError &error);
QString failureReason(const QSqlQuery &query);

namespace detail {
// db::Transaction tells the keeper of a server connection while it holds a transaction open,
// so that the connection is never opened again under it.
// The keeper told, or nullptr for a connection without one.
QObject *transactionOpened(const QSqlDatabase &db);
void transactionClosed(QObject *keeper);
} // namespace detail

} // namespace kirn::db
