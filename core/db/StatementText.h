#pragma once

#include <QString>

namespace kirn::db {

// A statement without its closing ORDER BY, for a query that only adds its rows up: the order
// does not change a total, and sorting every row first costs the database a sort of the whole
// result. The statement comes back as it is when it has no ORDER BY at its outer level, or when
// a LIMIT or OFFSET follows it (the order then picks the rows). `placeholdersDropped` gets the
// number of "?" the dropped part held: the last values bound to the statement belong to them.
QString withoutClosingOrder(const QString &statement, int *placeholdersDropped);

// A LIKE pattern (used with ESCAPE '\') that finds `text` anywhere in a value: "%" and "_"
// typed by the operator, and the escape character itself, match literally.
QString containsPattern(const QString &text);

} // namespace kirn::db
