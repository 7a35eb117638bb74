/*
 * Starts the program either as a command-line tool or as the desktop application. main first scans
 * the raw arguments: --init, --admin-password, version and help run under a QCoreApplication with
 * no display and return an exit status. Otherwise a QApplication is built, the home folder is
 * chosen, a missing shop may be created through NewShopOffer, and every window is registered.
 * Startup then runs the login and hands back the main window. The card layer is created in
 * Startup's setup callback and detached from the context after the event loop, before the database
 * connection is closed.
 */
#include "DemoCards.h"
#include "NewShop.h"
#include "WindowCatalog.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/Desktop.h"
#include "app/HomeChoice.h"
#include "app/Prompter.h"
#include "app/Startup.h"
#include "cardlayer/CardLayer.h"
#include "db/Database.h"
#include "db/DemoData.h"
#include "login/AdministratorAccount.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"
#include "ui/ApplicationSetup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QScreen>
#include <cstdio>

namespace {

// --home, then KIRN_HOME, then the program's folder, or the user's data folder for an installed copy.
kirn::home::HomeLocation homeFolder(const QCommandLineParser &parser)
{
    return kirn::home::chooseHome(kirn::home::currentCandidates(parser.value(QStringLiteral("home")),
                                                                QCoreApplication::applicationDirPath()));
}

int failed(const QString &error)
{
    // The error goes to stderr behind the program's name, and the returned 1 becomes the process
    // exit status.
    std::fprintf(stderr, "kirn: %s\n", error.toUtf8().constData());
    return 1;
}

// `givenPassword` empty: a demo shop gets the demo's administrator password (shown on its login
// window), any other shop a random one, printed here once.
int initialiseHome(const QString &home, bool demo, const QString &givenPassword)
{
    // The password is checked here so that the message names the --admin-password option;
    // createShop repeats the same check.
    if (!givenPassword.isEmpty()) {
        if (const QString problem = kirn::AdministratorAccount::newPasswordProblem(givenPassword); !problem.isEmpty())
            return failed(QStringLiteral("--admin-password: ") + problem);
    }
    QString error;
    QString password;
    if (!kirn::createShop(home, demo, QDate::currentDate(), givenPassword, &password, &error))
        return failed(error);
    std::printf("kirn: home folder ready: %s\n", QDir::toNativeSeparators(home).toUtf8().constData());
    if (demo) {
        std::printf("kirn: demo operators: %s / %s, %s / %s\n", kirn::demo::ManagerLogin,
                    kirn::demo::ManagerPassword, kirn::demo::CashierLogin, kirn::demo::CashierPassword);
        std::printf("kirn: demo cards in the simulated reader: %s (member %s, password %s, inserted) and %s;\n"
                    "kirn: change cards with kirn-card --home %s remove / insert NAME\n",
                    kirn::demo::MemberCardName, kirn::demo::MemberCardNumber, kirn::demo::MemberPassword,
                    kirn::demo::BlankCardName, QDir::toNativeSeparators(home).toUtf8().constData());
    }
    // This is the same rule createShop uses: only the demo's own password, shown on its login
    // window, needs no warning to keep it.
    const bool shownOnLogin = demo && givenPassword.isEmpty();
    std::printf("kirn: administrator admin / %s%s\n", password.toLatin1().constData(),
                shownOnLogin ? "" : "  (shown only now: keep it with the installation record)");
    return 0;
}

int changeAdministratorPassword(const QString &home, const QString &password)
{
    if (const QString problem = kirn::AdministratorAccount::newPasswordProblem(password); !problem.isEmpty())
        return failed(QStringLiteral("--admin-password: ") + problem);
    QString error;
    // false: a password set from the command line is never shown on the login window.
    if (!kirn::storeAdministratorPassword(home, password, false, &error))
        return failed(error);
    std::printf("kirn: administrator password changed\n");
    return 0;
}

void setUpOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("美发前台收银系统"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("home"), QStringLiteral("Folder holding kirn.ini and the database."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("init"), QStringLiteral("Create kirn.ini, the database and the key file, then exit.")});
    parser.addOption({QStringLiteral("demo"), QStringLiteral("With --init: fill the new database with a demo shop.")});
    parser.addOption({QStringLiteral("admin-password"),
                      QStringLiteral("Set the password (6 to 16 letters, digits or symbols) of the built-in"
                                     " administrator admin, then exit; with --init: use it instead of eight"
                                     " random digits."),
                      QStringLiteral("PASSWORD")});
    // The desktop opens the program's documents with it; the document only starts the program.
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A .krn document (starts the program)."),
                                 QStringLiteral("[file]"));
}

// Creating a home folder, setting the administrator's password, the version and the help need
// no display.
bool commandLineOnly(int argc, char *argv[])
{
    // The raw arguments are scanned before any application object exists, so these commands never
    // need a display. Both single- and double-dash spellings are matched.
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"--init", "-init", "--version", "-v", "--help", "-h", "-?", "--help-all"})
            if (qstrcmp(argv[i], option) == 0)
                return true;
        const QByteArray arg(argv[i]);
        // A prefix match catches both "--admin-password VALUE" and "--admin-password=VALUE".
        if (arg.startsWith("--admin-password") || arg.startsWith("-admin-password"))
            return true;
    }
    return false;
}

void nameTheApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("kirn"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KIRN_VERSION));
}

int runCommandLine(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    nameTheApplication();
    QCommandLineParser parser;
    setUpOptions(parser);
    parser.process(app); // answers --version and --help itself
    const QString home = homeFolder(parser).folder;
    const QString password = parser.value(QStringLiteral("admin-password"));
    // Any other command-line-only run that gets past process() is taken as a password change, and
    // changeAdministratorPassword checks the value it was given.
    if (parser.isSet(QStringLiteral("init")))
        return initialiseHome(home, parser.isSet(QStringLiteral("demo")), password);
    return changeAdministratorPassword(home, password);
}

} // namespace

int main(int argc, char *argv[])
{
    if (commandLineOnly(argc, argv))
        return runCommandLine(argc, argv);

    QApplication app(argc, argv);
    // A failed setup only loses Qt's own Chinese translations; the program goes on.
    if (!kirn::setUpApplication(app))
        std::fprintf(stderr, "kirn: Qt's Chinese translations are missing (qt6-translations-l10n); "
                             "Qt's own dialogs speak English\n");
    nameTheApplication();
    QCommandLineParser parser;
    setUpOptions(parser);
    parser.process(app);
    const kirn::home::HomeLocation homeLocation = homeFolder(parser);
    const QString home = homeLocation.folder;

    kirn::SystemClock clock;
    kirn::MessageBoxPrompter prompter;
    // Declined exits with 0 and Failed with 1; only Created goes on with the start-up.
    if (kirn::NewShopOffer::applies(homeLocation)) {
        const auto outcome = kirn::NewShopOffer(prompter, clock).run(home);
        if (outcome != kirn::NewShopOffer::Outcome::Created)
            return outcome == kirn::NewShopOffer::Outcome::Declined ? 0 : 1;
    }
    kirn::SystemDesktop desktop;
    kirn::AppContext context(home, prompter, clock, desktop);
    kirn::WindowRegistry registry;
    kirn::registerAllWindows(registry);

    std::unique_ptr<kirn::cards::CardLayer> cardLayer;
    kirn::Startup startup(context, registry, QCoreApplication::applicationFilePath());
    // The layer is built once Startup hands over a context. The unique_ptr in main owns it, while
    // the context is given only a raw pointer.
    startup.setCardLayerSetup([&cardLayer](kirn::AppContext &ctx) {
        cardLayer = kirn::cards::makeCardLayer(ctx);
        ctx.setCardLayer(cardLayer.get());
    });
    int exitCode = 0;
    std::unique_ptr<kirn::TFmMain> mainWindow = startup.run(kirn::Startup::runModalLogin, &exitCode);
    // No main window means the start-up ended at the login; Startup has already set exitCode.
    if (!mainWindow)
        return exitCode;

    // A queued connection makes the quit run from the event loop after exitConfirmed's emitter has
    // returned, not inside the emit.
    QObject::connect(mainWindow.get(), &kirn::TFmMain::exitConfirmed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        mainWindow->setGeometry(screen->availableGeometry());
    mainWindow->showMaximized();
    const int result = app.exec();
    // The window goes first, then the context drops its raw card-layer pointer, and the connection
    // is closed by name. The card layer itself is destroyed only when main returns.
    mainWindow.reset();
    context.setCardLayer(nullptr);
    kirn::db::close(context.connectionName());
    return result;
}
