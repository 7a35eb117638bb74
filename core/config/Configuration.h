#pragma once

#include <QString>

namespace kirn {

// Start-up settings read once from kirn.ini in the home folder.
struct ConfigurationSettings
{
    QString formcaption;
    QString dialtel;
    QString copyrigth;
    QString printer;
    QString pigfile;
    QString cardType;   // SYSCARD/CARDTYPE; exactly "IC" switches the card layer on
    QString cardComm;   // SYSCARD/CARDCOMM
    QString icpwd;      // SYSCARD/ICPWD, given to every issued card
    QString reader;     // SYSCARD/READER, which reader device drives the card layer
    QString pointId;    // DATABASE/POINTID: this desk's shop number where shops share a database;
                        // empty: the shop number of the parameter row

    bool cardLayerOn() const { return cardType == QLatin1String("IC"); }
};

// The [DATABASE] keys: which engine, and where its database is.
struct DatabaseSettings
{
    QString alias;    // SRC: the file's name, or the server database's name
    QString password; // PASSWORD
    QString driver;   // DRIVER: SQLITE (the default) or PGSQL
    QString host;     // HOST of the server; empty for the local socket
    QString port;     // PORT of the server; empty for the default
    QString user;     // USER on the server
};

namespace config {

inline constexpr auto FileName = "kirn.ini";

QString iniPath(const QString &homeFolder);

// Reads the display and card keys; settings stay empty when the file does not exist.
ConfigurationSettings readConfiguration(const QString &homeFolder);
// Reads the database keys; false when the file does not exist or is refused (see IniFile::load;
// the reason of a refusal goes to `problem`, which stays empty for a missing file).
bool readDatabaseSettings(const QString &homeFolder, DatabaseSettings *settings, QString *problem = nullptr);

// Text of a new kirn.ini holding every key with its default. With `cardReaderOn` (a demo shop)
// the card layer is switched on (CARDTYPE=IC) over the simulated reader.
QString defaultIniText(bool cardReaderOn = false);

// Writes the desktop picture path into the file, when the file exists; refuses a path that
// would not stay on its line.
bool writePictureFile(const QString &homeFolder, const QString &picturePath);

} // namespace config
} // namespace kirn
