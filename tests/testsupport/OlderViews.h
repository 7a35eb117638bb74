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

// Whether a database put back to version 1 gets the index on paid bills that version made (and
// the upgrade drops).
enum class OldPaidIndex { Made, Left };

// The statements that put a database of this program's version back into the shape schema
// `version` (1 or 3) gave it: what the later steps added taken away, the views as they were and
// the version stamped, on either engine. Empty when the older views could not be built or the
// version is not one of those.
QStringList olderSchema(QSqlDatabase &db, int version, OldPaidIndex paidIndex = OldPaidIndex::Made);

} // namespace kirn::test
