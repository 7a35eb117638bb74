/*
 * Keeps a note file in the home folder naming a card operation while it is under way. The
 * constructor writes the note for the owner alone and forces it to the disk, and the destructor
 * removes it. At the next start, leftBehind reads a note that survived, warning turns it into the
 * operator's message, and dismiss deletes it.
 */
#include "app/UnsettledCardWrite.h"

#include "app/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <unistd.h>

namespace kirn {
namespace {

const QString NoteName = QStringLiteral("card-unsettled.txt");
// Larger notes are not ours.
constexpr qint64 MaxNoteBytes = 4096;

QString noteFile(const QString &homeFolder)
{
    return QDir(homeFolder).filePath(NoteName);
}

} // namespace

UnsettledCardWrite::UnsettledCardWrite(const QString &homeFolder, const QString &operation)
    : m_file(noteFile(homeFolder))
{
    QSaveFile note(m_file);
    if (!files::openOwnerOnly(note))
        return;
    note.write(operation.toUtf8());
    // The note must be on the disk before the card changes.
    if (note.flush())
        ::fsync(note.handle());
    note.commit();
}

UnsettledCardWrite::~UnsettledCardWrite()
{
    QFile::remove(m_file);
}

std::optional<QString> UnsettledCardWrite::leftBehind(const QString &homeFolder)
{
    QFile note(noteFile(homeFolder));
    if (!note.exists())
        return std::nullopt;
    // A note that exists but cannot be read still counts as left behind, with an empty name that
    // warning shows as an unknown operation.
    if (!note.open(QIODevice::ReadOnly))
        return QString();
    // simplified folds line breaks and runs of spaces into single spaces, so the name sits inside
    // the one-sentence warning.
    return QString::fromUtf8(note.read(MaxNoteBytes)).simplified();
}

void UnsettledCardWrite::dismiss(const QString &homeFolder)
{
    QFile::remove(noteFile(homeFolder));
}

QString UnsettledCardWrite::warning(const QString &operation)
{
    return QStringLiteral("上次程序在IC卡操作中途停止：%1。IC卡可能已经写入，而系统中没有这次操作的记录，请核对该卡。")
        .arg(operation.isEmpty() ? QStringLiteral("操作不明") : operation);
}

} // namespace kirn
