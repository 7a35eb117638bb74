#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace kirn::db {

// Whole-database copies: the engine-specific half of backup and restore. The embedded engine
// works on database files (SqliteArchive); a server engine would dump and load instead.
// Why a file was not taken as a database of this program.
enum class Refusal {
    None,
    Unreadable, // missing, not a file, or cannot be opened
    NotOurs,    // not a database, damaged, without our schema, or with a schema changed by someone
    Newer,      // a database of a newer version of the program
};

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
    // schema version or an older one that the upgrade steps bring up to date, with exactly the
    // schema the program makes for that version. On refusal `error` holds one line for the
    // operator and `refusal` (when given) why.
    virtual bool check(const QString &file, QString *error, Refusal *refusal = nullptr) = 0;

    // Puts the database held in `file` in place of the one open under `connectionName` and opens
    // the connection on it again, its schema brought up to date. On failure the connection is
    // open on the previous database, unchanged.
    virtual bool replace(const QString &connectionName, const QString &file, QString *error) = 0;
};

// The archive for the engine behind a connection; nothing for an engine without one.
std::unique_ptr<DatabaseArchive> archiveFor(const QString &connectionName);

// Copies `source` to `target`, replacing an existing target in one step: the copy is written and
// flushed beside the target first, so `target` is either the old file or the whole new one. The
// copy holds the shop's data and is readable by its owner alone.
bool copyFileReplacing(const QString &source, const QString &target, QString *error);

} // namespace kirn::db
