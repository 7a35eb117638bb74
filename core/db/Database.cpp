#include "db/Database.h"

#include "db/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace kirn::db {
namespace {

bool exec(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = q.lastError().text();
    return false;
}

// Takes the database for this connection alone: in exclusive locking mode the lock taken by
// the first write is kept until the connection closes, so another copy cannot read or write.
bool lockExclusively(QSqlDatabase &db, QString *error)
{
    return exec(db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), error)
        && exec(db, QStringLiteral("BEGIN EXCLUSIVE"), error)
        && exec(db, QStringLiteral("PRAGMA user_version"), error)
        && exec(db, QStringLiteral("COMMIT"), error);
}

bool openConnection(const QString &file, const QString &connectionName, QString *error)
{
    QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(file);
    // Fail at once when another copy holds the file instead of waiting for it.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QString schemaError;
    if (!lockExclusively(db, error) || !exec(db, QStringLiteral("PRAGMA foreign_keys = ON"), error)
        || !schema::ensure(db, &schemaError)) {
        if (error->isEmpty())
            *error = schemaError;
        db.close();
        return false;
    }
    return true;
}

} // namespace

QString fileForAlias(const QString &homeFolder, const QString &alias)
{
    return QDir(homeFolder).filePath(alias.trimmed().toLower() + QStringLiteral(".db"));
}

bool open(const QString &file, const QString &connectionName, QString *error)
{
    error->clear();
    if (!QFileInfo(file).isFile()) {
        *error = QStringLiteral("database file %1 not found").arg(file);
        return false;
    }
    if (!openConnection(file, connectionName, error)) {
        QSqlDatabase::removeDatabase(connectionName);
        return false;
    }
    return true;
}

bool create(const QString &file, QString *error)
{
    error->clear();
    if (QFileInfo::exists(file)) {
        *error = QStringLiteral("%1 already exists").arg(file);
        return false;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString name = QStringLiteral("kirn-create");
    bool ok = openConnection(file, name, error);
    if (ok) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        ok = schema::insertReferenceRows(db, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(file);
    return ok;
}

void close(const QString &connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool execBound(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

bool isKeyViolation(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const QString code = error.nativeErrorCode();
    // SQLite: SQLITE_CONSTRAINT_PRIMARYKEY (1555), SQLITE_CONSTRAINT_UNIQUE (2067), or the bare
    // SQLITE_CONSTRAINT (19) with a unique/primary key message when extended codes are off.
    // PostgreSQL: unique_violation (23505).
    if (code == QLatin1String("1555") || code == QLatin1String("2067") || code == QLatin1String("23505"))
        return true;
    if (code == QLatin1String("19")) {
        const QString text = error.databaseText();
        return text.contains(QLatin1String("UNIQUE constraint failed"))
            || text.contains(QLatin1String("PRIMARY KEY"));
    }
    return false;
}

int boolValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() != 0 ? 1 : 0;
    default: {
        const QString t = value.toString().trimmed().toLower();
        return (t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("true")) ? 1 : 0;
    }
    }
}

} // namespace kirn::db
