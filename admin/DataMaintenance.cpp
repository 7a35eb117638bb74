/*
 * Does the shop's backup, restore and clearing work. Backups and restores go through a
 * DatabaseArchive chosen for the connection's engine; when there is none, they stop with the
 * ServerDatabase text. A backup checks the target folder and file before the archive writes. A
 * restore checks the chosen file and copies it to the home folder, and taking it into use first
 * backs up the database in use and then replaces it. Clearing deletes the business tables in one
 * transaction.
 */
#include "DataMaintenance.h"

#include "app/AppContext.h"
#include "db/Database.h"
#include "services/SharedServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

namespace kirn::admin {
namespace {

// The business tables, in the order they are emptied. Services go before their types, which
// the database refuses to delete while services still name them. The commission fixed at each
// payment goes with the bills (the staff and their rules stay, as the operators do). Goods go
// after their movements and bill lines, goods types after their goods.
const char *const ClearingStatements[] = {
    "DELETE FROM LineCommission",
    "DELETE FROM GoodsConsume",
    "DELETE FROM GoodsMove",
    "DELETE FROM Goods",
    "DELETE FROM GoodsType",
    "DELETE FROM Consume",
    "DELETE FROM ServerConsume",
    "DELETE FROM Server",
    "DELETE FROM ServerClass",
    "DELETE FROM Card_AddReduce",
    "DELETE FROM CardSailer",
    "DELETE FROM ICcard",
    "DELETE FROM ICcardType",
    "DELETE FROM logrecord",
    "DELETE FROM Member",
    "DELETE FROM MemberGarden",
};

// A database engine the program has no archive for.
const QString ServerDatabase = QStringLiteral("这种数据库请用数据库自己的工具备份和恢复");

// Both separators count, so a folder typed in either style loses its trailing separator.
bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

// When no archive is given, the one for the connection's engine is taken. m_archive can still be
// null: backupTo and restoreInstructions check it, and restore and takeRestoredIntoUse reach it
// only through restoreInstructions.
DataMaintenance::DataMaintenance(AppContext &context, std::unique_ptr<db::DatabaseArchive> archive)
    : m_context(context)
    , m_archive(archive ? std::move(archive) : db::archiveFor(context.connectionName()))
{
}

DataMaintenance::~DataMaintenance() = default;

QString DataMaintenance::backupFile(const QString &folderText, const QDate &day)
{
    QString folder = folderText;
    // Every trailing separator goes, so "D:\bak\\" and "D:\bak" both give "D:\bak/YYYY-MM-DD.bak";
    // a text of only separators, or an empty text, leaves "/YYYY-MM-DD.bak".
    while (!folder.isEmpty() && isSeparator(folder.back()))
        folder.chop(1);
    return folder + QLatin1Char('/') + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".bak");
}

QString DataMaintenance::timedBackupFile(const QString &folderText, const QDateTime &at)
{
    QString file = backupFile(folderText, at.date());
    // Drops the ".bak" that backupFile always ends with, so the time goes before it: at 14:30
    // "…/YYYY-MM-DD.bak" becomes "…/YYYY-MM-DD-1430.bak".
    file.chop(4); // ".bak"
    return file + at.toString(QStringLiteral("-HHmm")) + QStringLiteral(".bak");
}

DataMaintenance::BackupName DataMaintenance::backupName(const QString &folderText) const
{
    const QString day = backupFile(folderText, m_context.clock().today());
    const QFileInfo dayFile(day);
    // exists() follows links, so a dangling link reads as absent; isSymLink keeps such a name
    // counted as taken.
    if (!dayFile.exists() && !dayFile.isSymLink())
        return {day, false};
    // The timed name is not checked for being free here; backupTo refuses it if it exists.
    return {timedBackupFile(folderText, m_context.clock().now()), true};
}

bool DataMaintenance::backup(const QString &folderText, const db::DatabaseArchive::Progress &progress,
                             QString *file, QString *error)
{
    *file = backupFile(folderText, m_context.clock().today());
    return backupTo(*file, progress, error);
}

bool DataMaintenance::backupTo(const QString &target, const db::DatabaseArchive::Progress &progress, QString *error)
{
    if (!m_archive) {
        *error = ServerDatabase;
        return false;
    }
    const QFileInfo file(target);
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    const QFileInfo folderInfo(file.absolutePath());
    if (!folderInfo.exists()) {
        *error = QStringLiteral("备份文件夹 %1 不存在").arg(folder);
        return false;
    }
    if (!folderInfo.isDir()) {
        *error = QStringLiteral("%1 不是文件夹").arg(folder);
        return false;
    }
    // Creating a file needs write and search permission on the folder, and access checks both.
    if (::access(QFile::encodeName(file.absolutePath()).constData(), W_OK | X_OK) != 0) {
        *error = QStringLiteral("备份文件夹 %1 不能写入").arg(folder);
        return false;
    }
    // The same dangling-link rule as in backupName applies, so an existing name is never written
    // over.
    if (file.exists() || file.isSymLink()) {
        *error = QStringLiteral("备份文件 %1 已经存在").arg(QDir::toNativeSeparators(target));
        return false;
    }
    return m_archive->backup(m_context.connectionName(), target, progress, error);
}

QString DataMaintenance::restoreInstructions() const
{
    return m_archive ? m_archive->restoreInstructions() : ServerDatabase;
}

QString DataMaintenance::restoreTarget() const
{
    return m_context.homeFile(restoreFileName());
}

bool DataMaintenance::restore(const QString &chosenFile, QString *error, db::Refusal *refusal)
{
    // The refusal pointer is optional. A local sink lets the code below write to it without null
    // checks, and resetting it to None keeps an earlier call's refusal from being reported.
    db::Refusal ignored = db::Refusal::None;
    if (!refusal)
        refusal = &ignored;
    *refusal = db::Refusal::None;
    // A non-empty text means this program does not restore for this engine or has no archive, so
    // m_archive is set past this point.
    if (const QString instructions = restoreInstructions(); !instructions.isEmpty()) {
        *error = instructions;
        return false;
    }
    if (!m_archive->check(chosenFile, error, refusal))
        return false;
    // The copy's own cause is kept and wrapped with the target path.
    if (!db::copyFileReplacing(chosenFile, restoreTarget(), error)) {
        *error = QStringLiteral("备份文件没有复制到 %1（%2）")
                     .arg(QDir::toNativeSeparators(restoreTarget()), *error);
        return false;
    }
    return true;
}

bool DataMaintenance::hasUnpaidBills() const
{
    return services::hasUnpaidBills(m_context.database());
}

QString DataMaintenance::freeSafetyCopyName() const
{
    // Numbered suffixes keep names apart within one second: when "…-101500.bak" exists, the next
    // try is "…-101500-2.bak", then "-3".
    const QString stem = QStringLiteral("before-restore-")
        + m_context.clock().now().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString name = m_context.homeFile(stem + QStringLiteral(".bak"));
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = m_context.homeFile(stem + QStringLiteral("-%1.bak").arg(n));
    return name;
}

bool DataMaintenance::takeRestoredIntoUse(const db::DatabaseArchive::Progress &progress, QString *safetyCopy,
                                          QString *error)
{
    // Cleared first, so a call that fails before making a copy never shows an earlier call's copy.
    safetyCopy->clear();
    if (const QString instructions = restoreInstructions(); !instructions.isEmpty()) {
        *error = instructions;
        return false;
    }
    const QString safety = freeSafetyCopyName();
    // The replace only follows a completed safety copy. safetyCopy is set before the replace, so
    // it still names the copy if the replace fails.
    if (!m_archive->backup(m_context.connectionName(), safety, progress, error))
        return false;
    *safetyCopy = safety;
    return m_archive->replace(m_context.connectionName(), restoreTarget(), error);
}

bool DataMaintenance::clearBusinessData(QString *error)
{
    QSqlDatabase db = m_context.database();
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    bool ok = true;
    // The list order is needed for the references between tables. The loop stops at the first
    // failing statement, and q then holds that statement's error.
    for (const char *sql : ClearingStatements) {
        if (!db::execBound(q, QLatin1String(sql))) {
            ok = false;
            break;
        }
    }
    // Bill numbers start again at ZD00000001; the other numbers go on.
    ok = ok && db::execBound(q, QStringLiteral("UPDATE DJBH SET XFLSD = ?"), {0});
    if (!ok) {
        *error = q.lastError().text();
        // Releases the statement before the rollback or commit, which a driver can refuse while a
        // statement is still active.
        q.finish();
        db.rollback();
        return false;
    }
    q.finish();
    if (!db.commit()) {
        *error = db.lastError().text();
        // A failed commit is rolled back, so the connection is not left inside the transaction.
        db.rollback();
        return false;
    }
    return true;
}

} // namespace kirn::admin
