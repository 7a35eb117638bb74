#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace kirn::test {

// The statements that put the views of a database of this program's version back as a database
// of schema `version` had them: every view dropped, then those of that version made again with
// their own text, so that a hand-made older file compares equal to one that version made.
// Empty when the older schema could not be built.
QStringList viewsOfVersion(int version);

// The same for the PostgreSQL schema `db` works in: the older views are built in a schema of their
// own that a rollback takes away again.
QStringList serverViewsOfVersion(QSqlDatabase &db, int version);

} // namespace kirn::test
