// kirn-card: makes blank cards for the simulated reader, inserts and removes them, and shows
// what a card holds, so that the program can be tried and tested without a card reader.

#include "CardToolCommands.h"
#include "app/HomeChoice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kirn-card"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "模拟读卡器的IC卡工具\n\n"
        "命令:\n"
        "  create NAME [--psc HEX] [--chip 4442|4428]   建立一张空白卡\n"
        "  insert NAME                                   把卡插入读卡器\n"
        "  remove                                        把卡从读卡器取出\n"
        "  list                                          列出所有卡\n"
        "  dump [NAME]                                   显示卡的内存和各项内容（默认读卡器中的卡）"));
    parser.addHelpOption();
    const QCommandLineOption homeOption(QStringLiteral("home"),
        QStringLiteral("程序的主目录（默认取环境变量 KIRN_HOME；安装的程序默认 ~/.local/share/kirn，否则默认当前目录）"),
        QStringLiteral("DIR"));
    const QCommandLineOption pscOption(QStringLiteral("psc"),
        QStringLiteral("空白卡的密码，6位十六进制数字（默认 2B2B2B）"), QStringLiteral("HEX"),
        QStringLiteral("2B2B2B"));
    const QCommandLineOption chipOption(QStringLiteral("chip"),
        QStringLiteral("卡的芯片：4442 或 4428（默认 4442）"), QStringLiteral("CHIP"), QStringLiteral("4442"));
    parser.addOptions({homeOption, pscOption, chipOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("create、insert、remove、list 或 dump"));
    // process handles --help and malformed options itself and ends the program there.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // The home folder is taken from --home first, then from KIRN_HOME. Failing both, an installed
    // copy uses the folder chooseHome picks, and any other copy uses the current directory.
    QString home = parser.value(homeOption);
    if (home.isEmpty())
        home = qEnvironmentVariable("KIRN_HOME");
    if (home.isEmpty()) {
        // An installed copy works on the program's home in the user's data folder.
        const QString programFolder = QCoreApplication::applicationDirPath();
        home = kirn::home::isInstalledCopy(programFolder)
                   ? kirn::home::chooseHome(kirn::home::currentCandidates(QString(), programFolder)).folder
                   : QDir::currentPath();
    }

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    const QString name = args.value(1);
    kirn::cards::tool::CardToolCommands commands(home, out, err);

    // The counts include the command itself: create and insert take exactly one name, dump takes
    // at most one, and remove and list take none. A wrong count prints the help text and gives
    // exit code 2.
    auto needs = [&](int least, int most) {
        if (args.size() >= least && args.size() <= most)
            return true;
        err << QStringLiteral("命令 %1 的参数不对").arg(command) << Qt::endl << parser.helpText();
        return false;
    };
    // Exit codes are 0 when the command is done, 1 when it fails inside CardToolCommands, and 2
    // when the command line is wrong.
    if (command == QLatin1String("create"))
        return needs(2, 2) ? commands.create(name, parser.value(pscOption), parser.value(chipOption)) : 2;
    if (command == QLatin1String("insert"))
        return needs(2, 2) ? commands.insert(name) : 2;
    if (command == QLatin1String("remove"))
        return needs(1, 1) ? commands.remove() : 2;
    if (command == QLatin1String("list"))
        return needs(1, 1) ? commands.list() : 2;
    if (command == QLatin1String("dump"))
        return needs(1, 2) ? commands.dump(name) : 2;
    // A call with no command at all also ends here, with an empty command in the message.
    err << QStringLiteral("未知命令：%1").arg(command) << Qt::endl << parser.helpText();
    return 2;
}
