#include "app/Startup.h"

#include "app/AppContext.h"
#include "app/DocumentType.h"
#include "app/FirstStartNote.h"
#include "app/UnsettledCardWrite.h"
#include "config/Configuration.h"
#include "db/Database.h"
#include "login/Tfmlogin.h"
#include "mainwindow/TFmMain.h"
#include "permissions/Permissions.h"

#include <QSqlDatabase>
#include <cstdio>

namespace kirn {

Startup::Startup(AppContext &context, const WindowRegistry &registry, QString programPath)
    : m_context(context)
    , m_registry(registry)
    , m_programPath(std::move(programPath))
{
}

bool Startup::runModalLogin(Tfmlogin &login)
{
    return login.exec() == QDialog::Accepted;
}

namespace {

const QString MissingConfiguration = QStringLiteral("系统所需的配置文件没有找到");
const QString ConnectionFailed = QStringLiteral("数据库联接出错！系统没有被正确的安装！");

// The fixed message, and under it the line naming the cause when there is one.
QString withCause(const QString &message, const QString &cause)
{
    return cause.isEmpty() ? message : message + u'\n' + cause;
}

} // namespace

void Startup::fatal(const QString &message, const QString &detail)
{
    for (const QString &line : message.split(u'\n'))
        std::fprintf(stderr, "kirn: %s\n", line.toUtf8().constData());
    if (!detail.isEmpty())
        std::fprintf(stderr, "kirn: %s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    m_context.prompter().error(message);
}

bool Startup::connectDatabase(int *exitCode)
{
    DatabaseSettings settings;
    QString problem;
    if (!config::readDatabaseSettings(m_context.homeFolder(), &settings, &problem)) {
        fatal(withCause(MissingConfiguration, problem));
        *exitCode = ExitMissingConfiguration;
        return false;
    }
    // DRIVER chooses the embedded file or a server; a DRIVER, PORT or alias that is not
    // understood is refused before anything is opened.
    db::ConnectionSettings connection;
    QString refused;
    if (!db::connectionFor(m_context.homeFolder(), settings, &connection, &refused)) {
        fatal(withCause(ConnectionFailed, refused));
        *exitCode = ExitDatabase;
        return false;
    }
    if (connection.engine == db::Engine::Postgres) {
        // The server checks user and password; its reason for a refusal is the second line.
        QString reason;
        if (!db::open(connection, m_context.connectionName(), &reason)) {
            fatal(withCause(ConnectionFailed, reason));
            *exitCode = ExitDatabase;
            return false;
        }
        return true;
    }
    // The embedded database has no user accounts; the password setting is kept for a server
    // database and not used by the file database.
    db::OpenError failure;
    if (!db::open(connection.file, m_context.connectionName(), &failure)) {
        // An altered schema's reason already names the difference.
        fatal(withCause(ConnectionFailed, failure.reason()),
              failure.failure == db::OpenFailure::Altered ? QString() : failure.detail);
        *exitCode = ExitDatabase;
        return false;
    }
    return true;
}

std::unique_ptr<TFmMain> Startup::run(const LoginRunner &login, int *exitCode)
{
    *exitCode = 0;
    m_context.configuration() = config::readConfiguration(m_context.homeFolder());
    if (m_cardLayerSetup)
        m_cardLayerSetup(m_context);
    auto mainWindow = std::make_unique<TFmMain>(m_context, m_registry);
    if (!connectDatabase(exitCode))
        return nullptr;

    Tfmlogin loginWindow(m_context, mainWindow.get());
    loginWindow.loadOperatorNames();
    registerDocumentType(QStringLiteral("Tavilo软件"), QStringLiteral(".krn"), m_programPath);
    m_context.reloadParameters();
    if (!login(loginWindow))
        return nullptr;

    QString error;
    const auto permissions =
        OperatorPermissions::lookup(m_context.database(), m_context.loggedInOperator().loginName, &error);
    if (!permissions) {
        fatal(withCause(ConnectionFailed, QStringLiteral("读取操作员权限出错")), error);
        *exitCode = ExitRights;
        return nullptr;
    }
    mainWindow->applyPermissions(*permissions);
    // "切换操作员" shows the same login window again.
    mainWindow->setLoginRunner(login);
    // A card operation the last run never finished: the card may be ahead of the books.
    if (const auto operation = UnsettledCardWrite::leftBehind(m_context.homeFolder())) {
        m_context.prompter().warn(UnsettledCardWrite::warning(*operation));
        UnsettledCardWrite::dismiss(m_context.homeFolder());
    }
    // The first start on a new shop: how to begin (the demo's cards).
    if (const auto note = FirstStartNote::find(m_context.homeFolder())) {
        m_context.prompter().inform(*note);
        FirstStartNote::dismiss(m_context.homeFolder());
    }
    return mainWindow;
}

} // namespace kirn
