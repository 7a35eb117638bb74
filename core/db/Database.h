#pragma once

#include "db/Dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace kirn {
struct DatabaseSettings;
}

namespace kirn::db {

// Name of the one connection every window uses.
inline constexpr auto ConnectionName = "kirndb";

// The database file an alias names: "<alias in lower case>.db" in the home folder.
QString fileForAlias(const QString &homeFolder, const QString &alias);
// Empty when the alias may name a database file (letters, digits, '_' and '-', at most 64;
// never a path), otherwise the line that refuses it.
QString aliasProblem(const QString &alias);

// Why a database could not be opened.
enum class OpenFailure {
    None,
    Missing,            // no such file
    Empty,              // a file of 0 bytes: nothing was ever written to it
    NotAFile,           // a folder, device or pipe
    FolderNotWritable,  // the folder cannot take the database's journal
    FileNotWritable,
    InUse,              // another running copy holds it
    Damaged,            // not a database, or it fails its integrity check
    Newer,              // written by a newer version of the program
    Foreign,            // another program's database
    Incomplete,         // a table or view of the schema is missing or broken
    Altered,            // its schema differs from the one the program makes (detail: the first difference)
    Other,
};

struct OpenError
{
    OpenFailure failure = OpenFailure::None;
    QString file;
    QString detail;   // the driver's or the schema's own words

    // One line naming the cause for the operator (for an altered schema with its first difference).
    QString reason() const;
};

// Opens an existing database file for this process alone, checks it (header and schema readable,
// every table and index walked to its first and last entry, the whole schema the same as the one
// the program makes for the file's version, every table and view of the schema prepares; a check
// that costs the same whatever the file's size), brings its schema up to date and registers the
// connection under `connectionName`. Nothing is written to a file that fails a check. The file and
// its journal are made readable by their owner alone. On failure the connection is removed again
// and the cause goes to `error`.
bool open(const QString &file, const QString &connectionName, OpenError *error);
// The same with the cause as text: the reason line, then the detail.
bool open(const QString &file, const QString &connectionName, QString *error);

// Creates a new database file with the schema and the reference rows, readable by its owner
// alone; refuses an existing file.
bool create(const QString &file, QString *error);

// Where a desk's database is: a file of its own, or a database on a PostgreSQL server.
struct ConnectionSettings
{
    Engine engine = Engine::Sqlite;
    QString file;     // SQLite: the database file
    QString database; // PostgreSQL: the database name
    QString host;     // host name, address or socket folder; empty for the local socket
    int port = 0;     // 0 for the server's default port
    QString user;
    QString password;
};

// The connection a desk's [DATABASE] keys describe. DRIVER (SQLITE when missing or empty, or
// PGSQL) chooses the engine; the alias names the file "<alias in lower case>.db" in the home
// folder, or the database "<alias in lower case>" on the server at HOST and PORT, reached as USER
// with PASSWORD. False with the reason for a DRIVER or PORT that is not understood.
bool connectionFor(const QString &homeFolder, const DatabaseSettings &settings, ConnectionSettings *connection,
                   QString *error);

// Opens the database and brings its schema up to date, like `open` above. A file is taken for
// this process alone; a server database is shared with the other desks, and its schema is compared
// with the program's as far as the server allows (schema::compare). A connection the server
// refuses fails with the server's reason in `error`.
bool open(const ConnectionSettings &settings, const QString &connectionName, QString *error);

// Creates the schema and the reference rows: a new file, or an existing empty database on the
// server. Refuses an existing file or a server database that already holds tables.
bool create(const ConnectionSettings &settings, QString *error);

// Closes and removes a connection.
void close(const QString &connectionName);

// Prepares `sql` on the query, binds `values` in order and runs it. A boolean is bound as the 0/1
// our yes/no columns hold.
bool execBound(QSqlQuery &query, const QString &sql, const QVariantList &values = {});

// A text as a quoted literal for the places where Qt takes raw SQL (a model's filter), in the
// connection driver's own quoting. A text holding a NUL character, which would end the statement
// text in the middle of the literal, gives NULL, which equals nothing.
QString filterLiteral(const QSqlDatabase &db, const QString &text);

// Whether an error is a repeated key (primary key or unique constraint), told apart by the
// driver's native error code.
bool isKeyViolation(const QSqlError &error);

// A boolean as stored (0/1), whatever spelling it arrives in: true, "1", 1, -1, "true", "True"
// are true; false, "0", 0, "false", empty are false.
int boolValue(const QVariant &value);

} // namespace kirn::db
