/*
 * Keeps the note as a UTF-8 text file in the home folder. It is written owner-only through
 * files::writeOwnerOnly, read back trimmed, and deleted by dismiss.
 */
#include "app/FirstStartNote.h"

#include "app/PrivateFiles.h"

#include <QDir>
#include <QFile>

namespace kirn {
namespace {

// A note is a few lines; anything longer is not ours.
constexpr qint64 MaxNoteSize = 16 * 1024;

QString notePath(const QString &homeFolder)
{
    return QDir(homeFolder).filePath(QLatin1String(FirstStartNote::FileName));
}

} // namespace

// error is dereferenced on failure, so callers must pass a valid pointer.
bool FirstStartNote::leave(const QString &homeFolder, const QString &text, QString *error)
{
    QString reason;
    if (!files::writeOwnerOnly(notePath(homeFolder), text.toUtf8(), &reason)) {
        *error = QStringLiteral("cannot write %1: %2").arg(notePath(homeFolder), reason);
        return false;
    }
    return true;
}

std::optional<QString> FirstStartNote::find(const QString &homeFolder)
{
    QFile file(notePath(homeFolder));
    // A missing or unreadable file, or one larger than 16 KiB, counts as no note.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxNoteSize)
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll()).trimmed();
    // A file holding only whitespace is no note either.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void FirstStartNote::dismiss(const QString &homeFolder)
{
    QFile::remove(notePath(homeFolder));
}

} // namespace kirn
