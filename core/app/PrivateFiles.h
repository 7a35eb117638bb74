#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

class QSaveFile;

namespace kirn::files {

// Everything the program writes into its home folder (the database and its journal, copies and
// backups of it, kirn.ini, the key file, notes) holds the shop's accounts, passwords or card
// codes: readable and writable by its owner alone, whatever the umask.
inline constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Writes `bytes` to `path` in one step (the whole new file or the old one), for the owner alone.
bool writeOwnerOnly(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Opens a save file whose file is the owner's alone from the start (QSaveFile's own default is
// readable by everyone the umask allows). False with the reason.
bool openOwnerOnly(QSaveFile &file, QString *error = nullptr);

// Creates `path` as an empty file for the owner alone; refuses an existing file. For files that
// another library fills (SQLite), so that they are never readable by others on the way.
bool createOwnerOnly(const QString &path, QString *error = nullptr);

// Takes every permission but the owner's reading and writing from an existing file. True when
// the file is missing or already the owner's alone.
bool restrictToOwner(const QString &path);

// Makes the folder (and any missing one above it) and leaves it open to its owner alone.
bool makeOwnerOnlyFolder(const QString &path);

// Whether the file exists with exactly the owner's reading and writing.
bool isOwnerOnly(const QString &path);

// Creates an empty file for the owner alone under a new name in `folder`, for a copy that takes
// its real name only once it is complete and checked. The name, or nothing with the reason.
std::optional<QString> createPartialIn(const QString &folder, QString *error);

// Removes a file on leaving the scope unless told to keep it.
class RemoveUnlessKept
{
public:
    explicit RemoveUnlessKept(QString file);
    ~RemoveUnlessKept();
    RemoveUnlessKept(const RemoveUnlessKept &) = delete;
    RemoveUnlessKept &operator=(const RemoveUnlessKept &) = delete;

    void keep() { m_kept = true; }

private:
    QString m_file;
    bool m_kept = false;
};

} // namespace kirn::files
