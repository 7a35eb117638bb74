#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kirn::schema {

// Version the code writes; stored in PRAGMA user_version.
int currentVersion();

// Creates every table, view and index on an empty database, or upgrades an older one step by
// step. False (with the reason) when the database is newer than this program or a step fails;
// a failed step changes nothing.
bool ensure(QSqlDatabase &db, QString *error);

// Writes the rows every installation starts with: the payment types, the one parameter row and
// the counter row of zeros. Only on a database without them.
bool insertReferenceRows(QSqlDatabase &db, QString *error);

} // namespace kirn::schema
