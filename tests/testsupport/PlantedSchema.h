#pragma once

#include <QList>
#include <QString>

namespace kirn::test {

// A change someone who can write to a database file (the backup folder, a USB stick) makes to
// the shop's schema, with the first difference the program names when it compares the file's
// schema with its own.
struct PlantedChange
{
    const char *name;
    const char *difference;
};

// The trigger raising every reward by 1000, the balance view giving one card 5000 more, a
// renamed column, the bills table rebuilt without its key and checks, and a few more.
const QList<PlantedChange> &plantedChanges();

// Makes the change named `name` to the SQLite database in `file`; false when it could not.
bool plantChange(const QString &file, const QString &name);

} // namespace kirn::test
