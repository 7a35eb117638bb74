#pragma once

#include <QSqlDatabase>

struct sqlite3;

namespace kirn::db {

// The SQLite handle under an open QSQLITE connection (Qt's driver links the system library, as
// the program does); nullptr for a closed connection or another driver.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

} // namespace kirn::db
