#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace kirn::db {

// Whole-database copies: the engine-specific half of backup and restore. The embedded engine
// works on database files (SqliteArchive); a server engine would dump and load instead.
class DatabaseArchive
{
public:
    // Called between the steps of a copy with the work done so far and the whole, in the
    // engine's own units.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    virtual ~DatabaseArchive() = default;

    // Writes a consistent copy of the database open under `connectionName` to `target`, which
    // must not exist yet, and checks the copy before it takes that name. On failure nothing is
    // left at `target` (and no partial file beside it).
    virtual bool backup(const QString &connectionName, const QString &target, const Progress &progress,
                        QString *error) = 0;

    // Whether `file` holds a sound database of this program that this version can use: its own
    // schema version or an older one that the upgrade steps bring up to date.
    virtual bool check(const QString &file, QString *error) = 0;

    // Puts the database held in `file` in place of the one open under `connectionName` and opens
    // the connection on it again, its schema brought up to date. On failure the connection is
    // open on the previous database, unchanged.
    virtual bool replace(const QString &connectionName, const QString &file, QString *error) = 0;
};

// The archive for the engine behind a connection; nothing for an engine without one.
std::unique_ptr<DatabaseArchive> archiveFor(const QString &connectionName);

// Copies `source` to `target`, replacing an existing target in one step: the copy is written and
// flushed beside the target first, so `target` is either the old file or the whole new one.
bool copyFileReplacing(const QString &source, const QString &target, QString *error);

} // namespace kirn::db
