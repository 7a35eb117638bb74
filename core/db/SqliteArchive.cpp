/*
 * Backs up, checks and restores the program's SQLite database file through the SQLite C API,
 * reached via the handle under Qt's connection. inspect is the gate for every file: it opens the
 * file read-only with schema defences on, then checks integrity, user_version and the full schema.
 * backup copies pages into a partial file, inspects it and renames it to the target. replace
 * stages and inspects a copy, closes the connection, keeps the old file under a second name,
 * renames the staged file over it and reopens, putting the old file back if reopening fails. The
 * RemoveUnlessKept guards have keep() called only once their file has taken its final name or is
 * gone.
 */
#include "db/SqliteArchive.h"

#include "app/PrivateFiles.h"
#include "db/Database.h"
#include "db/PostgresArchive.h"
#include "db/Schema.h"
#include "db/SchemaShape.h"
#include "db/ServerConnection.h"
#include "db/SqliteHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace kirn::db {
namespace {

QByteArray nativeName(const QString &file)
{
    // The C calls below take byte paths, so the name is converted with native separators and the
    // file-system encoding.
    return QFile::encodeName(QDir::toNativeSeparators(file));
}

QString systemError()
{
    // Reads errno, so it has to be called straight after the failing call, before anything else
    // can change errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// An SQLite connection of our own, closed when it goes out of scope.
class OwnConnection
{
public:
    OwnConnection() = default;
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;
    // Copying is deleted so the handle has one owner and is closed exactly once.
    ~OwnConnection()
    {
        if (m_handle)
            sqlite3_close(m_handle);
    }

    bool open(const QString &file, int flags, QString *error)
    {
        // sqlite3_open_v2 can return a handle even when it fails; the message is read from it, and
        // the destructor still closes it. A null handle means SQLite could not allocate one.
        if (sqlite3_open_v2(nativeName(file).constData(), &m_handle, flags, nullptr) == SQLITE_OK)
            return true;
        *error = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QStringLiteral("out of memory");
        return false;
    }
    // A file from outside may carry a crafted schema: nothing in it may run functions with side
    // effects, and the schema tables cannot be written through this connection.
    void distrustSchema()
    {
        sqlite3_db_config(m_handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(m_handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    }
    sqlite3 *handle() const { return m_handle; }

private:
    sqlite3 *m_handle = nullptr;
};

// Runs a statement and collects the text of the first column of every row.
bool firstColumn(sqlite3 *handle, const char *sql, QStringList *rows, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    // sqlite3_finalize on a null statement does nothing, so calling it after a failed prepare is
    // harmless.
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(statement);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        *rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    // Any result other than SQLITE_DONE is an error; rows read before it stay appended to `rows`.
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

// Copies every page of `source` into the file `target` step by step, reporting progress after
// each step.
bool copyPages(sqlite3 *source, const QString &target, int pagesPerStep,
               const DatabaseArchive::Progress &progress, QString *error)
{
    OwnConnection destination;
    // The target is opened without SQLITE_OPEN_CREATE, so it must already exist, as the file from
    // createPartialIn does.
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
        // BUSY and LOCKED are retried up to 50 times in a row with a 10 ms sleep between tries.
        // Any successful step resets the count, and giving up leaves rc as BUSY or LOCKED, which
        // is reported below.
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
            // The counts are read after the step, so with 1000 pages and 256 per step the reports
            // are 256, 512, 768 and then 1000 of 1000.
            progress(total - sqlite3_backup_remaining(backup), total);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // finish is always called to release the backup. The reported code is the step's if the loop
    // ended early, otherwise finish's own.
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errstr(rc == SQLITE_DONE ? finished : rc));
        return false;
    }
    return true;
}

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
    // A stale file under the previous name is removed first, because link refuses an existing
    // name.
    QFile::remove(previous);
    if (::link(nativeName(live).constData(), nativeName(previous).constData()) == 0)
        return true;
    // The copy made where hard links fail is restricted to its owner like the database itself.
    if (QFile::copy(live, previous) && files::restrictToOwner(previous))
        return true;
    *error = QStringLiteral("cannot keep the previous database as %1").arg(previous);
    return false;
}

bool renameOver(const QString &from, const QString &to, QString *error)
{
    // std::rename replaces an existing target in one step on POSIX, unlike QFile::rename, which is
    // why it is used for the swap.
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

int SqliteArchive::inspect(const QString &file, QString *error, Refusal *refusal)
{
    // A null `refusal` is pointed at a local so that every branch below can write to it.
    Refusal ignored = Refusal::None;
    if (!refusal)
        refusal = &ignored;
    *refusal = Refusal::Unreadable;
    const QFileInfo info(file);
    if (!info.exists()) {
        *error = QStringLiteral("文件 %1 不存在").arg(QDir::toNativeSeparators(file));
        return -1;
    }
    if (!info.isFile()) {
        *error = QStringLiteral("%1 不是文件").arg(QDir::toNativeSeparators(file));
        return -1;
    }
    OwnConnection connection;
    QString detail;
    if (!connection.open(file, SQLITE_OPEN_READONLY, &detail)) {
        *error = QStringLiteral("文件 %1 无法打开（%2）").arg(QDir::toNativeSeparators(file), detail);
        return -1;
    }
    connection.distrustSchema();
    *refusal = Refusal::NotOurs;
    QStringList integrity;
    if (!firstColumn(connection.handle(), "PRAGMA integrity_check", &integrity, &detail)) {
        *error = QStringLiteral("文件不是数据库，或者已经损坏（%1）").arg(detail);
        return -1;
    }
    // A sound file yields exactly one row, "ok"; otherwise up to the first three problems are
    // joined into the message.
    if (integrity != QStringList{QStringLiteral("ok")}) {
        *error = QStringLiteral("数据库已经损坏（%1）").arg(integrity.mid(0, 3).join(QStringLiteral("; ")));
        return -1;
    }
    const int version = userVersion(connection.handle(), &detail);
    if (version < 0) {
        *error = QStringLiteral("数据库的版本号无法读取（%1）").arg(detail);
        return -1;
    }
    // A newer version is checked before the lower bound, so a version-0 file is refused as not
    // ours, not as newer.
    if (version > schema::currentVersion()) {
        *error = QStringLiteral("这是新版程序的数据库（版本 %1，本程序的版本 %2）")
                     .arg(version).arg(schema::currentVersion());
        *refusal = Refusal::Newer;
        return -1;
    }
    if (version < 1) {
        *error = QStringLiteral("数据库中没有本系统的版本号");
        return -1;
    }
    switch (schema::compareSqlite(connection.handle(), version, &detail)) {
    case schema::Comparison::Same:
        break;
    case schema::Comparison::Different:
        *error = detail;
        return -1;
    case schema::Comparison::Unreadable:
        *error = QStringLiteral("数据库的结构无法读取（%1）").arg(detail);
        return -1;
    }
    *refusal = Refusal::None;
    return version;
}

bool SqliteArchive::backup(const QString &connectionName, const QString &target, const Progress &progress,
                           QString *error)
{
    error->clear();
    const QFileInfo targetInfo(target);
    // exists() follows symbolic links, so a link pointing nowhere would pass it; isSymLink catches
    // that case.
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        *error = QStringLiteral("备份文件 %1 已经存在").arg(QDir::toNativeSeparators(target));
        return false;
    }
    sqlite3 *source = sqliteHandle(QSqlDatabase::database(connectionName, false));
    if (!source) {
        *error = QStringLiteral("connection %1 is not an open SQLite database").arg(connectionName);
        return false;
    }
    // The source version is read first so the copy can be required to carry the same one.
    const int sourceVersion = userVersion(source, error);
    if (sourceVersion < 0)
        return false;

    // The copy is made under a temporary name and takes the target name only once checked.
    const std::optional<QString> created = files::createPartialIn(targetInfo.absolutePath(), error);
    if (!created)
        return false;
    const QString partial = *created;
    files::RemoveUnlessKept removePartial(partial);
    if (!copyPages(source, partial, m_pagesPerStep, progress, error)) {
        *error = QStringLiteral("复制数据库出错（%1）").arg(*error);
        return false;
    }
    // The copy passes through the same checks as any file to be restored, and its version must
    // match the source's.
    const int copyVersion = inspect(partial, error);
    if (copyVersion < 0) {
        *error = QStringLiteral("备份的副本没有通过检查：") + *error;
        return false;
    }
    if (copyVersion != sourceVersion) {
        *error = QStringLiteral("副本的版本号是 %1，应为 %2").arg(copyVersion).arg(sourceVersion);
        return false;
    }
    // QFile::rename never replaces an existing file.
    if (!QFile::rename(partial, target)) {
        *error = QStringLiteral("副本不能命名为 %1").arg(QDir::toNativeSeparators(target));
        return false;
    }
    removePartial.keep();
    return true;
}

bool SqliteArchive::check(const QString &file, QString *error, Refusal *refusal)
{
    error->clear();
    return inspect(file, error, refusal) >= 0;
}

bool SqliteArchive::replace(const QString &connectionName, const QString &file, QString *error)
{
    error->clear();
    QString live;
    {
        // The block releases this QSqlDatabase copy before the connection is closed further down.
        const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (!sqliteHandle(db)) {
            *error = QStringLiteral("connection %1 is not an open SQLite database").arg(connectionName);
            return false;
        }
        live = QFileInfo(db.databaseName()).absoluteFilePath();
    }

    // The new file is staged beside the database so that the swap is one rename.
    const QString staged = live + QStringLiteral(".restoring");
    files::RemoveUnlessKept removeStaged(staged);
    // Until the connection is closed, any failure leaves the live database untouched and only the
    // staged file is cleaned up.
    if (!copyFileReplacing(file, staged, error) || inspect(staged, error) < 0)
        return false;

    const QString previous = live + QStringLiteral(".previous");
    // The connection is closed and the journal removed before the live file is linked, so the
    // previous name holds a file with no leftover journal.
    db::close(connectionName);
    removeJournalOf(live);
    QString reopenError;
    if (!keepPrevious(live, previous, error)) {
        if (!db::open(live, connectionName, &reopenError))
            *error += QStringLiteral("; the database could not be opened again: ") + reopenError;
        return false;
    }
    files::RemoveUnlessKept removePrevious(previous);
    // If the rename fails the live name still holds the old file, so reopening it is the whole
    // recovery.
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
    // A journal left by the failed open would otherwise sit beside the file that is put back.
    removeJournalOf(live);
    QString putBackError;
    // keep() is called on removePrevious only when the previous file has been renamed back, since
    // that name no longer exists afterwards.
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
    // database(..., false) looks up the connection without opening it. Neither SQLite nor server
    // settings gives nullptr.
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (db.driverName() == QLatin1String("QSQLITE"))
        return std::make_unique<SqliteArchive>();
    if (const std::optional<ConnectionSettings> server = serverSettings(db))
        return std::make_unique<PostgresArchive>(*server);
    return nullptr;
}

bool copyFileReplacing(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
        return false;
    }
    // QSaveFile writes to a temporary file and only commit replaces the target; cancelWriting
    // leaves the target as it was.
    QSaveFile out(target);
    if (!files::openOwnerOnly(out, error))
        return false;
    // Copies in chunks of 1 << 20 = 1048576 bytes.
    constexpr qint64 ChunkSize = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(ChunkSize);
        // An empty chunk with an error set is a read failure rather than the end of the file.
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
