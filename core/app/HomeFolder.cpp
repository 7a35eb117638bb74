#include "app/HomeFolder.h"

#include "app/PrivateFiles.h"

#include "config/Configuration.h"
#include "db/Database.h"
#include "db/DemoData.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

// Resources of a static library are registered explicitly.
static void registerCoreResources()
{
    Q_INIT_RESOURCE(core);
}

namespace kirn::home {

bool initialise(const QString &homeFolder, bool demo, const QDate &today, QString *error,
                const demo::PaidBillHook &onBillPaid)
{
    // A folder made here holds the shop's accounts and card codes: its owner's alone. An
    // existing folder (the program's own, for one) keeps its permissions.
    if (!QFileInfo::exists(homeFolder)) {
        if (!QDir().mkpath(homeFolder)
            || !QFile::setPermissions(homeFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            *error = QStringLiteral("cannot create %1").arg(homeFolder);
            return false;
        }
    }
    const QString iniPath = config::iniPath(homeFolder);
    // A demo shop is tried with its cards: the simulated reader is on.
    if (!QFileInfo::exists(iniPath) && !files::writeOwnerOnly(iniPath, *gbk::encode(config::defaultIniText(demo)))) {
        *error = QStringLiteral("cannot write %1").arg(iniPath);
        return false;
    }
    DatabaseSettings settings;
    QString problem;
    if (!config::readDatabaseSettings(homeFolder, &settings, &problem)) {
        *error = problem.isEmpty() ? QStringLiteral("cannot read %1").arg(iniPath) : problem;
        return false;
    }
    db::ConnectionSettings connection;
    if (!db::connectionFor(homeFolder, settings, &connection, error) || !db::create(connection, error))
        return false;
    if (demo) {
        const QString name = QStringLiteral("kirn-demo");
        bool ok = db::open(connection, name, error);
        if (ok) {
            QSqlDatabase database = QSqlDatabase::database(name, false);
            ok = demo::insertDemoData(database, today, error, onBillPaid);
        }
        db::close(name);
        if (!ok) {
            // A new file goes again; the tables on a server stay, empty, for the next attempt
            // to be refused with a clear reason rather than half filled.
            if (connection.engine == db::Engine::Sqlite)
                QFile::remove(connection.file);
            return false;
        }
    }
    const QString help = QDir(homeFolder).filePath(QStringLiteral("help.htm"));
    if (!QFile::exists(help)) {
        registerCoreResources();
        QFile resource(QStringLiteral(":/kirn/help.htm"));
        if (!resource.open(QIODevice::ReadOnly) || !files::writeOwnerOnly(help, resource.readAll())) {
            *error = QStringLiteral("cannot write %1").arg(help);
            return false;
        }
    }
    return true;
}

} // namespace kirn::home
