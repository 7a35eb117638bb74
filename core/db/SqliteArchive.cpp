#include "db/SqliteArchive.h"

#include "db/Database.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace kirn::db {
namespace {

// Tables every version of the schema has; a file without them belongs to another program.
const char *const RequiredTables[] = {
    "Member", "MemberGarden", "ICcardType", "ICcard", "CardSailer", "Card_AddReduce", "Consume",
    "ServerConsume", "ServerClass", "Server", "PayType", "Operator", "PowerGroup", "MyParameter",
    "logrecord", "DJBH",
};

QByteArray nativeName(const QString &file)
{
    return QFile::encodeName(QDir::toNativeSeparators(file));
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// An SQLite connection of our own, closed when it goes out of scope.
class OwnConnection
{
public:
    OwnConnection() = default;
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;
    ~OwnConnection()
    {
        if (m_handle)
            sqlite3_close(m_handle);
    }

    bool open(const QString &file, int flags, QString *error)
    {
        if (sqlite3_open_v2(nativeName(file).constData(), &m_handle, flags, nullptr) == SQLITE_OK)
            return true;
        *error = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QStringLiteral("out of memory");
        return false;
    }
    sqlite3 *handle() const { return m_handle; }

private:
    sqlite3 *m_handle = nullptr;
};

// Runs a statement and collects the text of the first column of every row.
bool firstColumn(sqlite3 *handle, const char *sql, QStringList *rows, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(statement);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        *rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

int userVersion(sqlite3 *handle, QString *error)
{
    QStringList rows;
    if (!firstColumn(handle, "PRAGMA user_version", &rows, error) || rows.isEmpty())
        return -1;
    return rows.first().toInt();
}

// The connection's own SQLite handle: the Qt driver links the system library, as we do.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE"))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Copies every page of `source` into the file `target` step by step, reporting progress after
// each step.
bool copyPages(sqlite3 *source, const QString &target, int pagesPerStep,
               const DatabaseArchive::Progress &progress, QString *error)
{
    OwnConnection destination;
    if (!destination.open(target, SQLITE_OPEN_READWRITE, error))
        return false;
    sqlite3_backup *backup = sqlite3_backup_init(destination.handle(), "main", source, "main");
    if (!backup) {
        *error = QString::fromUtf8(sqlite3_errmsg(destination.handle()));
        return false;
    }
    int rc;
    int busyTries = 0;
    do {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // Only another process could hold the file; give it a moment, then give up.
            if (++busyTries > 50)
                break;
            sqlite3_sleep(10);
            continue;
        }
        busyTries = 0;
        if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const qint64 total = sqlite3_backup_pagecount(backup);
            progress(total - sqlite3_backup_remaining(backup), total);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errstr(rc == SQLITE_DONE ? finished : rc));
        return false;
    }
    return true;
}

// Removes a file on leaving the scope unless told to keep it.
class RemoveUnlessKept
{
public:
    explicit RemoveUnlessKept(QString file) : m_file(std::move(file)) {}
    ~RemoveUnlessKept()
    {
        if (!m_kept)
            QFile::remove(m_file);
    }
    void keep() { m_kept = true; }

private:
    QString m_file;
    bool m_kept = false;
};

// In exclusive locking mode SQLite keeps its rollback journal with a zeroed header after each
// transaction. Once the connection is closed the journal holds nothing to roll back; it must not
// stay beside a file it does not belong to.
void removeJournalOf(const QString &databaseFile)
{
    QFile::remove(databaseFile + QStringLiteral("-journal"));
}

// A second name for the closed database file, so it can be put back: a hard link, or a copy
// where the file system has none.
bool keepPrevious(const QString &live, const QString &previous, QString *error)
{
    QFile::remove(previous);
    if (::link(nativeName(live).constData(), nativeName(previous).constData()) == 0)
        return true;
    if (QFile::copy(live, previous))
        return true;
    *error = QStringLiteral("cannot keep the previous database as %1").arg(previous);
    return false;
}

bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (std::rename(nativeName(from).constData(), nativeName(to).constData()) == 0)
        return true;
    *error = QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, systemError());
    return false;
}

} // namespace

SqliteArchive::SqliteArchive(int pagesPerStep)
    : m_pagesPerStep(pagesPerStep > 0 ? pagesPerStep : DefaultPagesPerStep)
{
}

int SqliteArchive::inspect(const QString &file, QString *error)
{
    if (!QFileInfo(file).isFile()) {
        *error = QStringLiteral("%1 is not a file").arg(file);
        return -1;
    }
    OwnConnection connection;
    if (!connection.open(file, SQLITE_OPEN_READONLY, error))
        return -1;
    QStringList integrity;
    if (!firstColumn(connection.handle(), "PRAGMA integrity_check", &integrity, error))
        return -1;
    if (integrity != QStringList{QStringLiteral("ok")}) {
        *error = QStringLiteral("integrity check failed: ") + integrity.mid(0, 3).join(QStringLiteral("; "));
        return -1;
    }
    const int version = userVersion(connection.handle(), error);
    if (version < 0)
        return -1;
    if (version > schema::currentVersion()) {
        *error = QStringLiteral("schema version %1 is newer than this program (%2)")
                     .arg(version).arg(schema::currentVersion());
        return -1;
    }
    QStringList tables;
    if (!firstColumn(connection.handle(), "SELECT name FROM sqlite_master WHERE type = 'table'", &tables, error))
        return -1;
    QSet<QString> present;
    for (const QString &table : std::as_const(tables))
        present.insert(table.toLower());
    QStringList missing;
    for (const char *table : RequiredTables)
        if (!present.contains(QString::fromLatin1(table).toLower()))
            missing << QLatin1String(table);
    if (version < 1 || !missing.isEmpty()) {
        *error = QStringLiteral("not a database of this program (version %1, missing %2)")
                     .arg(version).arg(missing.join(QLatin1Char(',')));
        return -1;
    }
    return version;
}

bool SqliteArchive::backup(const QString &connectionName, const QString &target, const Progress &progress,
                           QString *error)
{
    error->clear();
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        *error = QStringLiteral("%1 already exists").arg(target);
        return false;
    }
    sqlite3 *source = handleOf(QSqlDatabase::database(connectionName, false));
    if (!source) {
        *error = QStringLiteral("connection %1 is not an open SQLite database").arg(connectionName);
        return false;
    }
    const int sourceVersion = userVersion(source, error);
    if (sourceVersion < 0)
        return false;

    // The copy is made under a temporary name and takes the target name only once checked.
    QString partial;
    {
        QTemporaryFile file(QDir(targetInfo.absolutePath()).filePath(QStringLiteral(".kirn-backup-XXXXXX")));
        file.setAutoRemove(false);
        if (!file.open()) {
            *error = QStringLiteral("cannot write in %1: %2").arg(targetInfo.absolutePath(), file.errorString());
            return false;
        }
        partial = file.fileName();
    }
    RemoveUnlessKept removePartial(partial);
    if (!copyPages(source, partial, m_pagesPerStep, progress, error))
        return false;
    const int copyVersion = inspect(partial, error);
    if (copyVersion < 0)
        return false;
    if (copyVersion != sourceVersion) {
        *error = QStringLiteral("the copy has schema version %1 instead of %2").arg(copyVersion).arg(sourceVersion);
        return false;
    }
    // QFile::rename never replaces an existing file.
    if (!QFile::rename(partial, target)) {
        *error = QStringLiteral("cannot name the copy %1").arg(target);
        return false;
    }
    removePartial.keep();
    return true;
}

bool SqliteArchive::check(const QString &file, QString *error)
{
    error->clear();
    return inspect(file, error) >= 0;
}

bool SqliteArchive::replace(const QString &connectionName, const QString &file, QString *error)
{
    error->clear();
    QString live;
    {
        const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (!handleOf(db)) {
            *error = QStringLiteral("connection %1 is not an open SQLite database").arg(connectionName);
            return false;
        }
        live = QFileInfo(db.databaseName()).absoluteFilePath();
    }

    // The new file is staged beside the database so that the swap is one rename.
    const QString staged = live + QStringLiteral(".restoring");
    RemoveUnlessKept removeStaged(staged);
    if (!copyFileReplacing(file, staged, error) || inspect(staged, error) < 0)
        return false;

    const QString previous = live + QStringLiteral(".previous");
    db::close(connectionName);
    removeJournalOf(live);
    QString reopenError;
    if (!keepPrevious(live, previous, error)) {
        if (!db::open(live, connectionName, &reopenError))
            *error += QStringLiteral("; the database could not be opened again: ") + reopenError;
        return false;
    }
    RemoveUnlessKept removePrevious(previous);
    if (!renameOver(staged, live, error)) {
        if (!db::open(live, connectionName, &reopenError))
            *error += QStringLiteral("; the database could not be opened again: ") + reopenError;
        return false;
    }
    removeStaged.keep(); // the staged name is gone

    QString openError;
    if (db::open(live, connectionName, &openError))
        return true;

    *error = QStringLiteral("the restored database could not be opened: ") + openError;
    removeJournalOf(live);
    QString putBackError;
    if (renameOver(previous, live, &putBackError))
        removePrevious.keep();
    else
        *error += QStringLiteral("; ") + putBackError;
    if (!db::open(live, connectionName, &reopenError))
        *error += QStringLiteral("; the previous database could not be opened again: ") + reopenError;
    return false;
}

std::unique_ptr<DatabaseArchive> archiveFor(const QString &connectionName)
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (db.driverName() == QLatin1String("QSQLITE"))
        return std::make_unique<SqliteArchive>();
    return nullptr;
}

bool copyFileReplacing(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
        return false;
    }
    constexpr qint64 ChunkSize = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(ChunkSize);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            *error = QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
            out.cancelWriting();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            *error = QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
        return false;
    }
    return true;
}

} // namespace kirn::db
