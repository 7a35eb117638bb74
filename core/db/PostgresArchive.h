#pragma once

#include "db/Database.h"
#include "db/DatabaseArchive.h"

namespace kirn::db {

// Backup of the shop's database on a PostgreSQL server, made from the desk.
//
// A backup is pg_dump's custom format (PostgreSQL's client programs, Debian package
// postgresql-client), taken in one snapshot of the database, so it is consistent while other
// desks work. pg_dump connects as the desk does (host, port, user, encryption, root certificate;
// the password through a password file of its own that only the desk's user can read). The dump
// is written under a temporary name in the target folder, readable by its owner alone, checked
// with pg_restore --list (a custom-format archive of this database holding the definition and
// the data of every table the database has) and only then renamed to the target, which is never
// overwritten. On failure nothing is left there. Progress is counted in the database's pages, as
// pg_dump reports each table it dumps.
//
// Restoring stays with the server's administrator (pg_restore into a new database, then the desks
// pointed at it): check and replace refuse with restoreInstructions().
class PostgresArchive final : public DatabaseArchive
{
public:
    explicit PostgresArchive(ConnectionSettings settings);

    bool backup(const QString &connectionName, const QString &target, const Progress &progress,
                QString *error) override;
    bool check(const QString &file, QString *error, Refusal *refusal = nullptr) override;
    bool replace(const QString &connectionName, const QString &file, QString *error) override;
    QString restoreInstructions() const override;

    // What is said when the client programs are not installed.
    static QString missingTools();

private:
    ConnectionSettings m_settings;
};

} // namespace kirn::db
