#pragma once

#include "db/SchemaShape.h"

namespace kirn::schema {

// The schema a PostgreSQL connection works in, read from pg_catalog: tables and views with their
// columns, constraints and indexes, sequences, triggers, rewrite rules other than those of views,
// and the functions iif and ifnull the program creates there. `schemaName` names the schema.
std::optional<SchemaShape> readServerShape(QSqlDatabase &db, const QString &schemaName, QString *error);

// Compares the schema the connection works in with the one the program builds for `version`,
// built into a schema of its own inside a transaction that is rolled back. Where the server does
// not let this connection create a schema, only triggers and rules are looked for.
Comparison compareServer(QSqlDatabase &db, int version, QString *difference);

} // namespace kirn::schema
