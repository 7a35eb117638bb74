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

// The statements that take the tables and columns of the later steps (from the staff tables on)
// off a database of this program's version, so that it has the shape of schema `version` as far
// as those steps go; the tests of older versions undo the earlier steps themselves. Either engine.
QStringList laterStepsUndone(int version);

} // namespace kirn::test
