#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kirn::db {

// The two database engines the program runs on: the embedded SQLite file of a single desk, and a
// PostgreSQL server shared by several desks.
enum class Engine { Sqlite, Postgres };

// Qt driver name of an engine ("QSQLITE", "QPSQL").
QString driverName(Engine engine);
// The engine behind a connection (SQLite for anything that is not the PostgreSQL driver).
Engine engineOf(const QSqlDatabase &db);

// The few places where the engines speak differently. Everything else the program sends is
// written once, in SQL both engines accept: CASE instead of iif, COALESCE instead of IFNULL,
// substr, LIMIT, RETURNING, `lower(x) LIKE lower(?)` where case must not matter.
namespace dialect {

// A schema statement as the engine wants it. Schema statements are written in SQLite's words;
// for PostgreSQL floating-point columns become DOUBLE PRECISION (its REAL is single precision,
// too coarse for money), AUTOINCREMENT keys become identity columns, IFNULL becomes COALESCE.
QString schemaStatement(Engine engine, const QString &statement);

// The name to hand to Qt's table model for a table: PostgreSQL folds the names in our SQL to lower
// case, so the tables it holds are named in lower case; the model quotes what it is given.
QString tableName(const QSqlDatabase &db, const QString &table);

// Appended to a SELECT that reads rows the same transaction is about to change relatively, so
// that a second desk waits for this transaction instead of deciding on a stale row. SQLite takes
// the whole database for one writer and needs nothing.
QString forUpdate(const QSqlDatabase &db);

} // namespace dialect
} // namespace kirn::db
