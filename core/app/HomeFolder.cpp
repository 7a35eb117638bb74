#include "app/HomeFolder.h"

#include "config/Configuration.h"
#include "db/Database.h"
#include "db/DemoData.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlDatabase>

// Resources of a static library are registered explicitly.
static void registerCoreResources()
{
    Q_INIT_RESOURCE(core);
}

namespace kirn::home {
namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

bool initialise(const QString &homeFolder, bool demo, const QDate &today, QString *error)
{
    if (!QDir().mkpath(homeFolder)) {
        *error = QStringLiteral("cannot create %1").arg(homeFolder);
        return false;
    }
    const QString iniPath = config::iniPath(homeFolder);
    if (!QFile::exists(iniPath) && !writeFile(iniPath, *gbk::encode(config::defaultIniText()))) {
        *error = QStringLiteral("cannot write %1").arg(iniPath);
        return false;
    }
    DatabaseSettings settings;
    config::readDatabaseSettings(homeFolder, &settings);
    const QString file = db::fileForAlias(homeFolder, settings.alias);
    if (!db::create(file, error))
        return false;
    if (demo) {
        const QString name = QStringLiteral("kirn-demo");
        bool ok = db::open(file, name, error);
        if (ok) {
            QSqlDatabase connection = QSqlDatabase::database(name, false);
            ok = demo::insertDemoData(connection, today, error);
        }
        db::close(name);
        if (!ok) {
            QFile::remove(file);
            return false;
        }
    }
    const QString help = QDir(homeFolder).filePath(QStringLiteral("help.htm"));
    if (!QFile::exists(help)) {
        registerCoreResources();
        QFile resource(QStringLiteral(":/kirn/help.htm"));
        if (!resource.open(QIODevice::ReadOnly) || !writeFile(help, resource.readAll())) {
            *error = QStringLiteral("cannot write %1").arg(help);
            return false;
        }
    }
    return true;
}

} // namespace kirn::home
