/*
 * Creates and rewrites files that only their owner may read and write, mode 0600, by three routes.
 * QSaveFile handles whole-file rewrites, a raw POSIX open with O_EXCL makes new empty files, and
 * chmod handles files already present. Functions that take an error pointer report through tell,
 * which accepts nullptr. RemoveUnlessKept deletes its file on destruction unless m_kept is set.
 */
#include "app/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kirn::files {
namespace {

constexpr mode_t OwnerOnlyMode = S_IRUSR | S_IWUSR;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void tell(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

bool openOwnerOnly(QSaveFile &file, QString *error)
{
    if (!file.open(QIODevice::WriteOnly)) {
        tell(error, QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
        return false;
    }
    // Set on the temporary file, before the file takes its name.
    if (!file.setPermissions(OwnerOnly)) {
        tell(error, QStringLiteral("cannot restrict the permissions of %1").arg(file.fileName()));
        // cancelWriting discards the temporary file, so the target keeps its previous contents.
        file.cancelWriting();
        return false;
    }
    return true;
}

bool writeOwnerOnly(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!openOwnerOnly(file, error))
        return false;
    // A short write or a failed commit leaves the target unchanged, and cancelWriting drops the
    // temporary file.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        tell(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}

bool createOwnerOnly(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the call fail on an existing file rather than reuse it. O_CLOEXEC keeps the
    // descriptor out of programs started from this process.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, OwnerOnlyMode);
    if (fd < 0) {
        tell(error, QStringLiteral("cannot create %1: %2").arg(path, systemError()));
        return false;
    }
    // The umask may only take permissions away; this sets them whatever it is.
    const bool restricted = ::fchmod(fd, OwnerOnlyMode) == 0;
    if (!restricted)
        tell(error, QStringLiteral("cannot restrict the permissions of %1: %2").arg(path, systemError()));
    ::close(fd);
    // The file this call has just made is removed, so no file with looser permissions is left
    // behind.
    if (!restricted)
        QFile::remove(path);
    return restricted;
}

bool restrictToOwner(const QString &path)
{
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT;
    // 07777 includes the setuid, setgid and sticky bits, so only exactly 0600 skips the chmod;
    // 0644 or 04600 are both changed.
    if ((info.st_mode & 07777) == OwnerOnlyMode)
        return true;
    return ::chmod(name.constData(), OwnerOnlyMode) == 0;
}

bool makeOwnerOnlyFolder(const QString &path)
{
    // Only the last folder gets 0700; parent folders that mkpath creates keep the default
    // permissions.
    return QDir().mkpath(path)
        && ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR | S_IXUSR) == 0;
}

bool isOwnerOnly(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & 07777) == OwnerOnlyMode;
}

std::optional<QString> createPartialIn(const QString &folder, QString *error)
{
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral(".kirn-backup-XXXXXX")));
    // The file must outlive this QTemporaryFile object, because only its name is returned to the
    // caller.
    file.setAutoRemove(false);
    if (!file.open()) {
        tell(error, QStringLiteral("不能在 %1 中写入文件（%2）").arg(QDir::toNativeSeparators(folder), file.errorString()));
        return std::nullopt;
    }
    // QTemporaryFile makes it its owner's alone; said here whatever that default becomes.
    if (!file.setPermissions(OwnerOnly)) {
        tell(error, QStringLiteral("不能设置 %1 的权限").arg(QDir::toNativeSeparators(file.fileName())));
        file.remove();
        return std::nullopt;
    }
    return file.fileName();
}

RemoveUnlessKept::RemoveUnlessKept(QString file)
    : m_file(std::move(file))
{
}

RemoveUnlessKept::~RemoveUnlessKept()
{
    if (!m_kept)
        QFile::remove(m_file);
}

} // namespace kirn::files
