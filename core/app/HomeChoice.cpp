/*
 * Picks the home folder from candidates in a fixed order of precedence, and gathers those
 * candidates from the environment and the file system. A program folder counts as an installed
 * tree when it is named bin and share/kirn/help.htm lies beside it.
 */
#include "app/HomeChoice.h"

#include <QDir>
#include <QFileInfo>

namespace kirn::home {
namespace {

QString absolute(const QString &folder)
{
    // A relative path resolves against the working directory and ".." parts are folded, so
    // "shop/../data" becomes "<cwd>/data".
    return QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

HomeLocation chooseHome(const HomeCandidates &candidates)
{
    if (!candidates.option.isEmpty())
        return {absolute(candidates.option), HomeSource::Option};
    if (!candidates.environment.isEmpty())
        return {absolute(candidates.environment), HomeSource::Environment};
    // A writable program folder is used only when it is not an installed tree; an installed one
    // falls through to the user data folder.
    if (candidates.programFolderWritable && !candidates.installedCopy)
        return {absolute(candidates.programFolder), HomeSource::ProgramFolder};
    return {absolute(QDir(candidates.userDataFolder).filePath(QStringLiteral("kirn"))), HomeSource::UserDataFolder};
}

HomeCandidates currentCandidates(const QString &option, const QString &programFolder)
{
    HomeCandidates candidates;
    candidates.option = option;
    candidates.environment = qEnvironmentVariable("KIRN_HOME");
    candidates.programFolder = programFolder;
    candidates.programFolderWritable = QFileInfo(programFolder).isWritable();
    candidates.installedCopy = isInstalledCopy(programFolder);
    candidates.userDataFolder = userDataFolder();
    return candidates;
}

QString userDataFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir(QDir::homePath()).filePath(QStringLiteral(".local/share"));
}

QString installedDataFolder(const QString &programFolder)
{
    const QDir bin(programFolder);
    // Only a folder named "bin" counts. "/usr/bin" yields "/usr/share/kirn" when
    // "/usr/share/kirn/help.htm" is a file.
    if (bin.dirName() != QLatin1String("bin"))
        return {};
    const QString data = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share/kirn")));
    return QFileInfo(QDir(data).filePath(QStringLiteral("help.htm"))).isFile() ? data : QString();
}

bool isInstalledCopy(const QString &programFolder)
{
    return !installedDataFolder(programFolder).isEmpty();
}

} // namespace kirn::home
