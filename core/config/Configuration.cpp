/*
 * Maps kirn.ini in the home folder to the start-up and database settings. Both readers look each
 * key up through IniFile, which matches sections and keys without regard to case, and fall back
 * key by key on the defaults below. defaultIniText writes those same defaults into a fresh file's
 * text. writePictureFile changes one key by loading, editing and saving the whole file, so the
 * other lines and their comments stay as they were.
 */
#include "config/Configuration.h"

#include "config/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace kirn::config {
namespace {

const QString SysTitle = QStringLiteral("systitle");
const QString SysCard = QStringLiteral("SYSCARD");
const QString DatabaseSection = QStringLiteral("DATABASE");

const QString DefaultCaption = QStringLiteral("Tavilo软件");
const QString DefaultDialTel = QStringLiteral("服务热线：400-800-1234");
const QString DefaultCopyright = QStringLiteral("Tavilo软件工作室 版权所有");
const QString DefaultPrinter = QStringLiteral("POS58");
// The space is written as "CARDTYPE= " but reads back empty, because IniFile trims values; either
// way it is not "IC", so the card layer stays off.
const QString DefaultCardType = QStringLiteral(" ");
const QString DefaultCardComm = QStringLiteral("USB");
const QString DefaultIcPwd = QStringLiteral("7C5E19");
const QString DefaultReader = QStringLiteral("SIM");
const QString DefaultAlias = QStringLiteral("KIRNhair");
const QString DefaultPassword = QStringLiteral("QZPLMNRTBVCXWKJDGY");
const QString DefaultDriver = QStringLiteral("SQLITE");

} // namespace

QString iniPath(const QString &homeFolder)
{
    // FileName is a plain char pointer, hence the Latin-1 wrapper.
    return QDir(homeFolder).filePath(QLatin1String(FileName));
}

ConfigurationSettings readConfiguration(const QString &homeFolder)
{
    ConfigurationSettings s;
    const auto ini = IniFile::load(iniPath(homeFolder));
    // With no file, or one IniFile refuses (its reason is dropped here), every field stays empty
    // rather than taking the defaults; the defaults fill only keys missing from a file that
    // loaded.
    if (!ini)
        return s;
    s.formcaption = ini->value(SysTitle, QStringLiteral("formcaption"), DefaultCaption);
    s.dialtel = ini->value(SysTitle, QStringLiteral("dialtel"), DefaultDialTel);
    s.copyrigth = ini->value(SysTitle, QStringLiteral("copyrigth"), DefaultCopyright);
    s.printer = ini->value(SysTitle, QStringLiteral("printer"), DefaultPrinter);
    s.cardType = ini->value(SysCard, QStringLiteral("CARDTYPE"), DefaultCardType);
    s.cardComm = ini->value(SysCard, QStringLiteral("CARDCOMM"), DefaultCardComm);
    s.icpwd = ini->value(SysCard, QStringLiteral("ICPWD"), DefaultIcPwd);
    s.pigfile = ini->value(SysTitle, QStringLiteral("pigfile"), QString());
    s.reader = ini->value(SysCard, QStringLiteral("READER"), DefaultReader);
    s.pointId = ini->value(DatabaseSection, QStringLiteral("POINTID"), QString()).trimmed();
    return s;
}

bool readDatabaseSettings(const QString &homeFolder, DatabaseSettings *settings, QString *problem)
{
    // A refused file's reason goes to `problem`; a missing file leaves it empty, which lets the
    // caller tell the two apart.
    const auto ini = IniFile::load(iniPath(homeFolder), problem);
    if (!ini)
        return false;
    settings->alias = ini->value(DatabaseSection, QStringLiteral("SRC"), DefaultAlias);
    settings->password = ini->value(DatabaseSection, QStringLiteral("PASSWORD"), DefaultPassword);
    settings->driver = ini->value(DatabaseSection, QStringLiteral("DRIVER"), DefaultDriver);
    settings->host = ini->value(DatabaseSection, QStringLiteral("HOST"), QString());
    settings->port = ini->value(DatabaseSection, QStringLiteral("PORT"), QString());
    settings->user = ini->value(DatabaseSection, QStringLiteral("USER"), QString());
    return true;
}

QString defaultIniText(bool cardReaderOn)
{
    // Starting from empty text, the first setValue for each section appends its header. The file
    // therefore lists systitle, SYSCARD and DATABASE in that order, with each key after the ones
    // set before it.
    IniFile ini = IniFile::fromText(QString());
    ini.setValue(SysTitle, QStringLiteral("formcaption"), DefaultCaption);
    ini.setValue(SysTitle, QStringLiteral("dialtel"), DefaultDialTel);
    ini.setValue(SysTitle, QStringLiteral("copyrigth"), DefaultCopyright);
    ini.setValue(SysTitle, QStringLiteral("printer"), DefaultPrinter);
    ini.setValue(SysTitle, QStringLiteral("pigfile"), QString());
    // Only a new demo shop gets CARDTYPE=IC; any other shop gets the single-space default.
    ini.setValue(SysCard, QStringLiteral("CARDTYPE"), cardReaderOn ? QStringLiteral("IC") : DefaultCardType);
    ini.setValue(SysCard, QStringLiteral("CARDCOMM"), DefaultCardComm);
    ini.setValue(SysCard, QStringLiteral("ICPWD"), DefaultIcPwd);
    ini.setValue(SysCard, QStringLiteral("READER"), DefaultReader);
    ini.setValue(DatabaseSection, QStringLiteral("SRC"), DefaultAlias);
    ini.setValue(DatabaseSection, QStringLiteral("PASSWORD"), DefaultPassword);
    ini.setValue(DatabaseSection, QStringLiteral("DRIVER"), DefaultDriver);
    return ini.text();
}

bool writePictureFile(const QString &homeFolder, const QString &picturePath)
{
    const QString path = iniPath(homeFolder);
    auto ini = IniFile::load(path);
    if (!ini)
        return false;
    // setValue refuses a path holding a line break or another control character, and then nothing
    // is saved. save writes GBK with CRLF lines for the owner alone, and returns false when the
    // text has no GBK form.
    return ini->setValue(SysTitle, QStringLiteral("pigfile"), QDir::toNativeSeparators(picturePath))
        && ini->save(path);
}

} // namespace kirn::config
