#pragma once

#include <QString>

namespace kirn::home {

// Where the home folder came from, in order of precedence.
enum class HomeSource {
    Option,         // --home DIR
    Environment,    // KIRN_HOME
    ProgramFolder,  // a copy of the program that keeps its data beside itself
    UserDataFolder, // an installed copy: the user's data folder
};

// What the choice of the home folder looks at.
struct HomeCandidates
{
    QString option;             // value of --home, empty when not given
    QString environment;        // value of KIRN_HOME, empty when not set
    QString programFolder;      // folder of the executable
    bool programFolderWritable = false;
    bool installedCopy = false; // the executable belongs to an installed tree (see isInstalledCopy)
    QString userDataFolder;     // $XDG_DATA_HOME, or ~/.local/share
};

struct HomeLocation
{
    QString folder; // absolute
    HomeSource source = HomeSource::ProgramFolder;
};

// --home, then KIRN_HOME, then the executable's folder when the program may write there and is not
// an installed copy, otherwise "kirn" in the user's data folder.
HomeLocation chooseHome(const HomeCandidates &candidates);

// The candidates of this process: the environment, the file system and the given --home value.
HomeCandidates currentCandidates(const QString &option, const QString &programFolder);

// $XDG_DATA_HOME when it is set to an absolute path, otherwise ~/.local/share.
QString userDataFolder();

// The shared data of an installed copy (help page, desktop picture): "share/kirn" beside the
// executable's "bin" folder. Empty when the program does not run from an installed tree.
QString installedDataFolder(const QString &programFolder);

// True when the executable runs from an installed tree, where the program files are not the
// place for a shop's data even when the user may write there (root, or an unpacked package).
bool isInstalledCopy(const QString &programFolder);

} // namespace kirn::home
