/*
 * Returns the sqlite3 pointer stored in the QSQLITE driver's handle variant.
 */
#include "db/SqliteHandle.h"

#include <QSqlDriver>
#include <QVariant>

namespace kirn::db {

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE"))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The type name is checked before the variant's data is read as a pointer.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace kirn::db
