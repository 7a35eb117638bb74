#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kirn::schema {

// Version the code writes; stored in SQLite's user_version, or in the table kirn_schema on a
// PostgreSQL server.
int currentVersion();

// Why ensure refused a database.
enum class Problem { None, Newer, Foreign, Failed };

// Creates every table, view and index on an empty database, or upgrades an older one step by
// step. False (with the reason) when the database is newer than this program, holds another
// program's tables, or a step fails; a failed step changes nothing.
bool ensure(QSqlDatabase &db, QString *error, Problem *problem = nullptr);

// Whether `version` is one the upgrade steps produce (a database of another number was not made
// by this program).
bool isStepVersion(int version);

// Runs the upgrade steps up to and including `version` on an empty database, without transactions
// of its own: the schema this program gives a database of that version, against which a database
// that claims the version is compared.
bool build(QSqlDatabase &db, int version, QString *error);

// The tables and views the schema of the current version holds, in the order they are made.
QStringList objectNames();

// Every table and view of the schema is there and a statement over it prepares (a dropped
// table or a view over a missing column fails here rather than at the first window that reads
// it). False with the name and the driver's words.
bool verify(QSqlDatabase &db, QString *error);

// The version a database holds: 0 for one without our schema, -1 when it cannot be read.
int storedVersion(QSqlDatabase &db);

// Whether the database (SQLite) or the connection's schema (PostgreSQL) holds no table, view or
// sequence at all: the only place a new shop is created. False also when it cannot be read.
bool isEmpty(QSqlDatabase &db, QString *error);

// Writes the rows every installation starts with: the payment types, the one parameter row and
// the counter row of zeros. Only on a database without them.
bool insertReferenceRows(QSqlDatabase &db, QString *error);

} // namespace kirn::schema
