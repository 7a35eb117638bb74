#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace kirn::db {

// Name of the one connection every window uses.
inline constexpr auto ConnectionName = "kirndb";

// The database file an alias names: "<alias in lower case>.db" in the home folder.
QString fileForAlias(const QString &homeFolder, const QString &alias);

// Opens an existing database file for this process alone, brings its schema up to date and
// registers the connection under `connectionName`. A missing file, a file another running copy
// holds, a corrupt file or a newer schema all fail with the reason in `error`.
bool open(const QString &file, const QString &connectionName, QString *error);

// Creates a new database file with the schema and the reference rows; refuses an existing file.
bool create(const QString &file, QString *error);

// Closes and removes a connection.
void close(const QString &connectionName);

// Prepares `sql` on the query, binds `values` in order and runs it.
bool execBound(QSqlQuery &query, const QString &sql, const QVariantList &values = {});

// Whether an error is a repeated key (primary key or unique constraint), told apart by the
// driver's native error code.
bool isKeyViolation(const QSqlError &error);

// A boolean as stored (0/1), whatever spelling it arrives in: true, "1", 1, -1, "true", "True"
// are true; false, "0", 0, "false", empty are false.
int boolValue(const QVariant &value);

} // namespace kirn::db
