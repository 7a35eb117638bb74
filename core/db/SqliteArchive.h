#pragma once

#include "db/DatabaseArchive.h"

namespace kirn::db {

// Backup and restore of the embedded database file.
//
// A backup is SQLite's online backup of the open connection: it reads through the connection
// that holds the database, so it sees committed data only, and writes that the same connection
// makes while the copy runs are carried into the copy. The copy is written under a temporary
// name in the target folder, readable by its owner alone, checked (integrity, schema version, the
// whole schema) and only then renamed to the target, which is never overwritten.
//
// Replacing the open database stages the new file beside the database file, checks it, closes
// the connection, swaps the files with one rename and opens the connection again (which takes
// the exclusive lock and runs the schema upgrade). If opening fails, the previous file is put
// back and opened.
class SqliteArchive final : public DatabaseArchive
{
public:
    // Pages copied per step of a backup; every step reports progress.
    static constexpr int DefaultPagesPerStep = 256;

    explicit SqliteArchive(int pagesPerStep = DefaultPagesPerStep);

    bool backup(const QString &connectionName, const QString &target, const Progress &progress,
                QString *error) override;
    bool check(const QString &file, QString *error, Refusal *refusal = nullptr) override;
    bool replace(const QString &connectionName, const QString &file, QString *error) override;

    // The schema version of a sound database of this program in `file`, or -1 with the reason
    // (one line for the operator) and why it was refused. The file is read only, with SQLite's
    // defences against a crafted schema on: its integrity is checked and its whole schema compared
    // with the one the program makes for its version.
    static int inspect(const QString &file, QString *error, Refusal *refusal = nullptr);

private:
    int m_pagesPerStep;
};

} // namespace kirn::db
