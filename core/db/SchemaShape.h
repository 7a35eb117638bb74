#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

struct sqlite3;

namespace kirn::schema {

// One column of a table as the database's catalogue describes it.
struct ColumnShape
{
    QString name;
    QString type;
    bool notNull = false;
    QString defaultValue; // as written in the definition; empty for none
    int primaryKey = 0;   // position in the primary key, 0 outside it
    int hidden = 0;       // generated or hidden columns
};

// One object of a schema: a table, index, view or trigger (or anything else a database may hold).
struct SchemaObject
{
    QString type;   // "table", "index", "view", "trigger", ...
    QString name;
    QString table;  // the table an index or trigger belongs to; the object's own name otherwise
    QString sql;    // the definition with its white space normalised; empty for automatic indexes
    QList<ColumnShape> columns;  // tables
    QStringList keyColumns;      // indexes: their columns in order
    QStringList foreignKeys;     // tables: one line per referencing column
    QStringList indexes;         // tables: their indexes (name, unique, origin, partial), by name
};

// The schema of a database: its objects in the order the catalogue lists them.
using SchemaShape = QList<SchemaObject>;

// A definition with its white space outside quotes reduced to what the statement needs, so that
// the same statement stored by different SQLite versions compares equal.
QString normalisedSql(const QString &sql);

// Reads the schema of an SQLite database through its handle: sqlite_master with every table's
// columns, keys and indexes. SQLite's statistics tables (sqlite_stat*) are left out: ANALYZE makes
// them and they hold no code. Nothing, with the reason, when the catalogue cannot be read.
std::optional<SchemaShape> readSqliteShape(sqlite3 *handle, QString *error);

// The schema this program gives an SQLite database of `version`, built by running the program's
// own schema steps up to that version into a database in memory.
std::optional<SchemaShape> sqliteReferenceShape(int version, QString *error);

// The first way in which `found` differs from `expected`, as one line for the operator (objects
// the program never makes come first, then missing ones, then changed ones); empty when they
// agree.
QString firstDifference(const SchemaShape &expected, const SchemaShape &found);

// The outcome of comparing a database with the schema of the version it claims.
enum class Comparison { Same, Different, Unreadable };

// Compares the schema of the SQLite database under `handle` with the one the program builds for
// `version`. The first difference (Different) or the reason (Unreadable) goes to `difference`.
Comparison compareSqlite(sqlite3 *handle, int version, QString *difference);

// Compares the schema of the connection's database with the one the program builds for
// `version`. On SQLite the whole schema; on a PostgreSQL server the schema the connection works
// in is compared with one built for the version inside a transaction that is rolled back:
// relations and their columns, constraints, indexes, views and the program's own functions,
// and no triggers or rewrite rules at all.
Comparison compare(QSqlDatabase &db, int version, QString *difference);

} // namespace kirn::schema
