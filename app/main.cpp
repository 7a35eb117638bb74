#include "WindowCatalog.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/Desktop.h"
#include "app/HomeFolder.h"
#include "app/Prompter.h"
#include "app/Startup.h"
#include "cardlayer/CardLayer.h"
#include "cardlayer/KeyFile.h"
#include "db/Database.h"
#include "db/DemoData.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/Themes.h"
#include "mainwindow/WindowRegistry.h"
#include "ui/CjkFont.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QScreen>
#include <QFile>
#include <cstdio>

namespace {

QString homeFolder(const QCommandLineParser &parser)
{
    if (parser.isSet(QStringLiteral("home")))
        return QDir(parser.value(QStringLiteral("home"))).absolutePath();
    const QString fromEnvironment = qEnvironmentVariable("KIRN_HOME");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    return QCoreApplication::applicationDirPath();
}

int initialiseHome(const QString &home, bool demo)
{
    QString error;
    if (!kirn::home::initialise(home, demo, QDate::currentDate(), &error)) {
        std::fprintf(stderr, "kirn: %s\n", error.toUtf8().constData());
        return 1;
    }
    if (!QFile::exists(QDir(home).filePath(QStringLiteral("ICPWD.db")))
        && !kirn::cards::writeDefaultKeyFile(home, &error)) {
        std::fprintf(stderr, "kirn: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("kirn: home folder ready: %s\n", QDir::toNativeSeparators(home).toUtf8().constData());
    if (demo)
        std::printf("kirn: demo operators: %s / %s, %s / %s; administrator admin / see the login window\n",
                    kirn::demo::ManagerLogin, kirn::demo::ManagerPassword, kirn::demo::CashierLogin,
                    kirn::demo::CashierPassword);
    return 0;
}

void setUpOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("美发前台收银系统"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("home"), QStringLiteral("Folder holding kirn.ini and the database."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("init"), QStringLiteral("Create kirn.ini, the database and the key file, then exit.")});
    parser.addOption({QStringLiteral("demo"), QStringLiteral("With --init: fill the new database with a demo shop.")});
}

bool initialisationAsked(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--init") == 0 || qstrcmp(argv[i], "-init") == 0)
            return true;
    return false;
}

// Creating a home folder needs no display.
int runInitialisation(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kirn"));
    QCommandLineParser parser;
    setUpOptions(parser);
    parser.process(app);
    return initialiseHome(homeFolder(parser), parser.isSet(QStringLiteral("demo")));
}

} // namespace

int main(int argc, char *argv[])
{
    if (initialisationAsked(argc, argv))
        return runInitialisation(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kirn"));
    QApplication::setApplicationDisplayName(kirn::Prompter::applicationTitle());
    QApplication::setWindowIcon(kirn::themes::badgeIcon(QStringLiteral("美"), 0));
    QCommandLineParser parser;
    setUpOptions(parser);
    parser.process(app);
    const QString home = homeFolder(parser);

    kirn::installCjkSubstitutions();
    kirn::SystemClock clock;
    kirn::MessageBoxPrompter prompter;
    kirn::SystemDesktop desktop;
    kirn::AppContext context(home, prompter, clock, desktop);
    kirn::WindowRegistry registry;
    kirn::registerAllWindows(registry);

    std::unique_ptr<kirn::cards::CardLayer> cardLayer;
    kirn::Startup startup(context, registry, QCoreApplication::applicationFilePath());
    startup.setCardLayerSetup([&cardLayer](kirn::AppContext &ctx) {
        cardLayer = kirn::cards::makeCardLayer(ctx);
        ctx.setCardLayer(cardLayer.get());
    });
    int exitCode = 0;
    std::unique_ptr<kirn::TFmMain> mainWindow = startup.run(kirn::Startup::runModalLogin, &exitCode);
    if (!mainWindow)
        return exitCode;

    QObject::connect(mainWindow.get(), &kirn::TFmMain::exitConfirmed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        mainWindow->setGeometry(screen->availableGeometry());
    mainWindow->showMaximized();
    const int result = app.exec();
    mainWindow.reset();
    context.setCardLayer(nullptr);
    kirn::db::close(context.connectionName());
    return result;
}
