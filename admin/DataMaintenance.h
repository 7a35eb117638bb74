#pragma once

#include "db/DatabaseArchive.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>

namespace kirn {
class AppContext;
}

namespace kirn::admin {

// Backup, restore and clearing of the shop's data, without a window: the window asks and tells,
// this class does the work. Nothing here keeps the database connection between calls, so the
// connection can be replaced under it.
class DataMaintenance
{
public:
    // Name of the restored copy in the home folder.
    static QString restoreFileName() { return QStringLiteral("mbkirn.krn"); }

    // `archive` defaults to the one for the engine of the context's connection.
    explicit DataMaintenance(AppContext &context, std::unique_ptr<db::DatabaseArchive> archive = nullptr);
    ~DataMaintenance();

    // The backup file of `day` in the folder: folder + separator + "YYYY-MM-DD.bak". A folder text
    // that already ends in a separator ("/" or "\", as in "D:\") names the same file.
    static QString backupFile(const QString &folderText, const QDate &day);
    // The backup file of a moment, for a second backup on one day: "YYYY-MM-DD-HHMM.bak".
    static QString timedBackupFile(const QString &folderText, const QDateTime &at);

    // Where a backup into the folder goes now: today's file, or, when that is taken already, the
    // file named with the time (`dayTaken` set), which the operator is offered.
    struct BackupName
    {
        QString file;
        bool dayTaken = false;
    };
    BackupName backupName(const QString &folderText) const;

    // Writes today's backup into the folder (its path in `file`). Refused when that file exists.
    bool backup(const QString &folderText, const db::DatabaseArchive::Progress &progress, QString *file,
                QString *error);
    // Writes a backup to `target`, which must not exist. False with the cause, one line for the
    // operator: the folder missing or not writable, the file taken, the copy failing its check.
    bool backupTo(const QString &target, const db::DatabaseArchive::Progress &progress, QString *error);

    // The restored copy: mbkirn.krn in the home folder.
    QString restoreTarget() const;
    // Checks that `chosenFile` is a database of this program (see DatabaseArchive::check) and
    // copies it to the restore target, readable by its owner alone, replacing an earlier one. A
    // file that fails the check is not copied; `refusal` says why it was refused.
    bool restore(const QString &chosenFile, QString *error, db::Refusal *refusal = nullptr);

    // Whether bills are still open in the database now in use.
    bool hasUnpaidBills() const;

    // Takes the restored copy into use: first a backup of the database in use into the home
    // folder (its path in `safetyCopy`), then the restored copy in its place and the connection
    // opened on it. Nothing is replaced when the safety copy fails. `progress` follows the
    // safety copy.
    bool takeRestoredIntoUse(const db::DatabaseArchive::Progress &progress, QString *safetyCopy,
                             QString *error);

    // Deletes every business table's rows and restarts the bill numbers, in one transaction: on
    // any failure nothing is deleted.
    bool clearBusinessData(QString *error);

private:
    QString freeSafetyCopyName() const;

    AppContext &m_context;
    std::unique_ptr<db::DatabaseArchive> m_archive;
};

} // namespace kirn::admin
