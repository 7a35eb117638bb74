/*
 * Tests startup through Startup::run, which checks the configuration file and the database, shows
 * the login and returns the main window or an exit code, and also tests home::initialise and
 * registerDocumentType. Most slots build a TestEnvironment, shape its home folder and then check
 * the exit code, the prompter's texts and the files left behind. Slots that need a database after
 * TestEnvironment(false) create one with db::create or home::initialise. The login is a callback
 * handed to run: loginByTyping fills in the dialog, and a plain lambda can accept or refuse. Every
 * Startup is built on the one registry field.
 */
#include "LoginTyping.h"
#include "StandardErrorCapture.h"
#include "TestEnvironment.h"
#include "app/DocumentType.h"
#include "app/HomeFolder.h"
#include "app/Startup.h"
#include "app/UnsettledCardWrite.h"
#include "config/Configuration.h"
#include "config/IniFile.h"
#include "db/Database.h"
#include "db/DemoData.h"
#include "login/Tfmlogin.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace kirn;
using kirn::test::StandardErrorCapture;
using kirn::test::TestEnvironment;
using kirn::test::loginByTyping;


// Each private slot is a separate test; the WindowRegistry is shared by every Startup the slots
// create.
class TestStartup : public QObject
{
    Q_OBJECT

    WindowRegistry registry;

private slots:
    void initTestCase()
    {
        // Test mode sends QStandardPaths to test-only folders, so documentTypeRegisteredOnce
        // clears and writes a test data folder rather than the user's own.
        QStandardPaths::setTestModeEnabled(true);
        // An installed package's document type must not hide the program's own registration.
        qputenv("XDG_DATA_DIRS", QDir::temp().filePath(QStringLiteral("kirn-no-system-data")).toUtf8());
    }

    // The login callback is never reached, so the configuration is checked before any login. An
    // empty formcaption shows that nothing was read into the configuration.
    void missingConfigurationEndsTheProgram()
    {
        TestEnvironment env(false);
        QFile::remove(config::iniPath(env.home()));
        Startup startup(env.context(), registry, "/opt/kirn/kirn");
        // Starting at -1 makes the comparison prove that run wrote the exit code.
        int code = -1;
        bool loginShown = false;
        // run hands the login dialog to this callback; here it only records that it was reached.
        auto main = startup.run([&](Tfmlogin &) { loginShown = true; return true; }, &code);
        QVERIFY(!main);
        QCOMPARE(code, Startup::ExitMissingConfiguration);
        QVERIFY(!loginShown);
        QCOMPARE(env.prompter.texts(), QStringList{"系统所需的配置文件没有找到"});
        QVERIFY(env.context().configuration().formcaption.isEmpty());
    }

    // Each row gives the ini text (an empty string leaves an empty file), whether a database is
    // made, and the expected second message line. The alias rows are filled in here, so only rows
    // still holding %1 get the home folder later.
    void databaseFailures_data()
    {
        // The connection message stays; a second line names the cause (%1: the home folder).
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("database");   // "create", "empty" or nothing
        QTest::addColumn<QString>("cause");
        const QString unusableAlias = QStringLiteral("配置文件中的数据库别名 SRC=“%2”不可用：只能由字母、数字、“_”和“-”组成");
        QTest::newRow("no database file") << QString() << QString() << "数据库文件 %1/kirnhair.db 不存在";
        // The alias picks the database file name in lower case: SRC=otherShop looks for
        // othershop.db. The database created under the default name does not satisfy it.
        QTest::newRow("alias naming another file")
            << "[DATABASE]\r\nSRC=otherShop\r\n" << "create" << "数据库文件 %1/othershop.db 不存在";
        QTest::newRow("database of 0 bytes") << QString() << "empty" << "数据库文件 %1/kirnhair.db 是空文件（0字节）";
        // These rows create a real database, so the failure can only come from the alias, whether
        // it climbs out, is absolute, is empty or holds a blank.
        QTest::newRow("alias climbing out of the home folder")
            << "[DATABASE]\r\nSRC=../../kirn-outside\r\n" << "create" << unusableAlias.arg("../../kirn-outside");
        QTest::newRow("alias as an absolute path")
            << "[DATABASE]\r\nSRC=/tmp/kirn-outside\r\n" << "create" << unusableAlias.arg("/tmp/kirn-outside");
        QTest::newRow("empty alias") << "[DATABASE]\r\nSRC=\r\n" << "create" << unusableAlias.arg("");
        QTest::newRow("alias with a blank") << "[DATABASE]\r\nSRC=my shop\r\n" << "create" << unusableAlias.arg("my shop");
    }
    // Every row must end with ExitDatabase and exactly one prompt: the fixed connection message,
    // then the cause on a second line.
    void databaseFailures()
    {
        QFETCH(QString, ini);
        QFETCH(QString, database);
        QFETCH(QString, cause);
        TestEnvironment env(false);
        QFile f(config::iniPath(env.home()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini.toUtf8());
        f.close();
        QString error;
        if (database == QLatin1String("create"))
            QVERIFY(db::create(env.databaseFile(), &error));
        if (database == QLatin1String("empty"))
            QVERIFY(QFile(env.databaseFile()).open(QIODevice::WriteOnly));
        // The listing is taken after the setup, so the later comparison catches any file run adds,
        // such as a fresh database under a missing name.
        const QStringList before = QDir(env.home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        Startup startup(env.context(), registry, "/opt/kirn/kirn");
        int code = -1;
        QVERIFY(!startup.run(loginByTyping("admin", "0000"), &code));
        QCOMPARE(code, Startup::ExitDatabase);
        // Only causes that still contain %1 get the home folder; the alias causes are complete
        // already.
        QCOMPARE(env.prompter.texts(), QStringList{"数据库联接出错！系统没有被正确的安装！\n" + (cause.contains(u"%1") ? cause.arg(env.home()) : cause)});
        // No database was made anywhere: not in the home folder, not beside it.
        QCOMPARE(QDir(env.home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        // The outside paths named by the absolute and climbing aliases must still not exist.
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/kirn-outside.db")));
        QVERIFY(!QFile::exists(QDir(env.home()).filePath(QStringLiteral("../../kirn-outside.db"))));
        // The empty database file is left at 0 bytes, neither filled nor replaced.
        if (database == QLatin1String("empty"))
            QCOMPARE(QFileInfo(env.databaseFile()).size(), 0);
    }

    void unusableConfigurationFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");   // %1: the file
        QTest::newRow("a pipe") << "fifo" << "配置文件 %1 不是普通文件";
        QTest::newRow("a folder") << "folder" << "配置文件 %1 不是普通文件";
        QTest::newRow("larger than 1 MB") << "large" << "配置文件 %1 太大（超过1MB）";
    }
    // The ini file is replaced by something that is not a readable file. run must refuse it with
    // the missing-configuration code, add the reason and the path on a second line, and load no
    // configuration.
    void unusableConfigurationFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        TestEnvironment env(false);
        const QString ini = config::iniPath(env.home());
        QVERIFY(QFile::remove(ini));
        if (kind == QLatin1String("fifo")) {
            // Reading it would wait for a writer for ever.
            QVERIFY(::mkfifo(QFile::encodeName(ini).constData(), 0600) == 0);
        } else if (kind == QLatin1String("folder")) {
            // A folder at the ini path, which is named kirn.ini.
            QVERIFY(QDir(env.home()).mkdir(QStringLiteral("kirn.ini")));
        } else {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[systitle]\r\nformcaption=x\r\n");
            // The file starts with a valid section and is then grown to one byte over
            // IniFile::MaxSize. The empty formcaption afterwards shows that a good beginning is
            // not read from an oversized file.
            QVERIFY(f.resize(IniFile::MaxSize + 1));
        }
        Startup startup(env.context(), registry, "/opt/kirn/kirn");
        int code = -1;
        QVERIFY(!startup.run(loginByTyping("admin", "0000"), &code));
        QCOMPARE(code, Startup::ExitMissingConfiguration);
        QCOMPARE(env.prompter.texts(), QStringList{"系统所需的配置文件没有找到\n" + cause.arg(ini)});
        QVERIFY(env.context().configuration().formcaption.isEmpty());
    }

    // Two homes reach one database file, one through a symbolic link. The second run must notice
    // that the file is in use and refuse it, and the first copy must go on working.
    void secondCopyIsRefused()
    {
        TestEnvironment running; // holds the database open
        TestEnvironment second(false);
        QFile::copy(config::iniPath(running.home()), config::iniPath(second.home()));
        // Point the second copy's home at the same database file through a link.
        QVERIFY(QFile::link(running.databaseFile(), second.databaseFile()));
        Startup startup(second.context(), registry, "/opt/kirn/kirn");
        int code = -1;
        // The capture starts just before run, so only run's output is compared. Every line of a
        // message is printed with the "kirn: " prefix.
        StandardErrorCapture standardError;
        QVERIFY(!startup.run(loginByTyping("admin", "0000"), &code));
        const QString printed = standardError.finish();
        QCOMPARE(code, Startup::ExitDatabase);
        const QString cause = QStringLiteral("数据库 %1 正被另一个运行中的本程序使用").arg(second.databaseFile());
        // On screen and on standard error: the connection message, then the cause.
        QCOMPARE(second.prompter.texts(), QStringList{QStringLiteral("数据库联接出错！系统没有被正确的安装！\n") + cause});
        QVERIFY2(printed.startsWith(QStringLiteral("kirn: 数据库联接出错！系统没有被正确的安装！\nkirn: ") + cause + u'\n'),
                 qPrintable(printed));
        // The running copy goes on undisturbed.
        QVERIFY(running.exec("INSERT INTO logrecord (logtype) VALUES ('x')"));
    }

    // A login callback that returns false ends run without a window and with exit code 0, not an
    // error code.
    void cancelledLoginEndsQuietly()
    {
        TestEnvironment env(false);
        QString error;
        QVERIFY(db::create(env.databaseFile(), &error));
        Startup startup(env.context(), registry, "/opt/kirn/kirn");
        int code = -1;
        QVERIFY(!startup.run([](Tfmlogin &) { return false; }, &code));
        QCOMPARE(code, 0);
    }

    void fullStartOnDemoShop()
    {
        TestEnvironment env(false);
        QFile::remove(config::iniPath(env.home()));
        QString error;
        // The ini is removed first so that initialise writes it, along with the demo database and
        // help.htm. The date given here is the date the logrecord query at the end looks for.
        QVERIFY2(home::initialise(env.home(), true, QDate(2026, 12, 12), &error), qPrintable(error));
        QVERIFY(QFile::exists(env.home() + "/help.htm"));

        bool cardSetupRan = false;
        Startup startup(env.context(), registry, "/opt/kirn/kirn");
        // The card layer hook must run after the configuration is loaded, which the non-empty
        // formcaption inside it shows.
        startup.setCardLayerSetup([&](AppContext &ctx) {
            cardSetupRan = !ctx.configuration().formcaption.isEmpty();
        });
        int code = -1;
        // Logging in as the demo cashier must succeed with no messages, and it sets the logged-in
        // operator in the context.
        auto main = startup.run(loginByTyping(demo::CashierLogin, demo::CashierPassword), &code);
        QVERIFY(main);
        QVERIFY(cardSetupRan);
        QCOMPARE(code, 0);
        QVERIFY(env.prompter.messages.isEmpty());
        QCOMPARE(env.context().loggedInOperator().loginName, QString::fromUtf8(demo::CashierLogin));
        QCOMPARE(env.context().parameters().sysCent, 10);
        // The cashier's group closes the system menu entries and the base-data menu.
        QVERIFY(!main->entry("A1")->isEnabled());
        QVERIFY(!main->entry("BB")->isEnabled());
        QVERIFY(main->entry("C2")->isEnabled());
        QVERIFY(main->entry("G1")->isEnabled());
        QVERIFY(!main->entry("G2")->isEnabled());
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord WHERE logdate = '2026-12-12' AND logtype = '登录'").toInt(), 2);
    }

    // A card operation the last run left between its card write and its commit: told once after
    // the login, then forgotten; an operation that ended leaves nothing to tell.
    void cardOperationLeftUnsettledIsToldOnce()
    {
        TestEnvironment env(false);
        QFile::remove(config::iniPath(env.home()));
        QString error;
        QVERIFY2(home::initialise(env.home(), true, QDate(2026, 12, 12), &error), qPrintable(error));
        {
            // Constructing an UnsettledCardWrite leaves a note that leftBehind reads back. Ending
            // the scope removes the note, as the next check shows.
            UnsettledCardWrite ended(env.home(), QStringLiteral("充值单CZ00000009，卡号100001，550.00元"));
            QCOMPARE(UnsettledCardWrite::leftBehind(env.home()), std::optional<QString>("充值单CZ00000009，卡号100001，550.00元"));
        }
        QVERIFY(!UnsettledCardWrite::leftBehind(env.home()));
        // What a killed program leaves: the note without its owner.
        QFile note(env.home() + QStringLiteral("/card-unsettled.txt"));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write(QStringLiteral("充值单CZ00000009，卡号100001，550.00元").toUtf8());
        note.close();

        // Two starts on the same home: the first tells the left-behind note once after the login
        // and the second tells nothing, so the note is gone once it has been told.
        for (int start = 0; start < 2; ++start) {
            env.prompter.clear();
            Startup startup(env.context(), registry, "/opt/kirn/kirn");
            int code = -1;
            auto main = startup.run(loginByTyping(demo::CashierLogin, demo::CashierPassword), &code);
            QVERIFY(main);
            const QStringList expected = start == 0
                ? QStringList{"上次程序在IC卡操作中途停止：充值单CZ00000009，卡号100001，550.00元。"
                              "IC卡可能已经写入，而系统中没有这次操作的记录，请核对该卡。"}
                : QStringList{};
            QCOMPARE(env.prompter.texts(), expected);
            // Releasing the window and closing the connection lets the next Startup open the same
            // database afresh.
            main.reset();
            db::close(env.context().connectionName());
        }
    }

    // In Qt's permission flags 0x0077 covers every group and other bit. The new folder, its ini
    // and its database must grant none of them, while the owner keeps execute on the folder and
    // write on the files.
    void newHomeFolderIsPrivate()
    {
        QTemporaryDir parent;
        const QString home = parent.filePath(QStringLiteral("shop"));
        QString error;
        QVERIFY2(home::initialise(home, false, QDate(2026, 12, 12), &error), qPrintable(error));
        const auto others = QFileDevice::Permissions(0x0077);
        QCOMPARE(QFileInfo(home).permissions() & others, QFileDevice::Permissions());
        QVERIFY(QFileInfo(home).permissions() & QFileDevice::ExeOwner);
        for (const QString &file : {config::iniPath(home), QDir(home).filePath(QStringLiteral("kirnhair.db"))}) {
            QCOMPARE(QFileInfo(file).permissions() & others, QFileDevice::Permissions());
            QVERIFY2(QFileInfo(file).permissions() & QFileDevice::WriteOwner, qPrintable(file));
        }
        // A folder that was there already keeps its permissions.
        const QString existing = parent.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(existing));
        // 0x7755 gives owner and user read, write and execute, and group and other read and
        // execute. Afterwards the group and other read and execute bits (0x0055) must still be
        // set.
        QVERIFY(QFile::setPermissions(existing, QFileDevice::Permissions(0x7755)));
        QVERIFY2(home::initialise(existing, false, QDate(2026, 12, 12), &error), qPrintable(error));
        QCOMPARE(QFileInfo(existing).permissions() & QFileDevice::Permissions(0x0055), QFileDevice::Permissions(0x0055));
    }

    void initRefusesAnAliasThatIsNotAName_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::newRow("climbing out") << "../../kirn-outside";
        QTest::newRow("absolute path") << "/tmp/kirn-outside";
        QTest::newRow("empty: a hidden .db") << "";
    }
    // The home lies two levels down inside a temporary folder, so "../../kirn-outside" would land
    // in that folder. After the refusal the home holds only kirn.ini, and no database exists
    // outside it.
    void initRefusesAnAliasThatIsNotAName()
    {
        QFETCH(QString, alias);
        QTemporaryDir parent;
        const QString home = parent.filePath(QStringLiteral("a/b"));
        QVERIFY(QDir().mkpath(home));
        QFile f(config::iniPath(home));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[DATABASE]\r\nSRC=%1\r\n").arg(alias).toUtf8());
        f.close();
        QString error;
        QVERIFY(!home::initialise(home, false, QDate(2026, 12, 12), &error));
        QCOMPARE(error, QStringLiteral("配置文件中的数据库别名 SRC=“%1”不可用：只能由字母、数字、“_”和“-”组成").arg(alias));
        QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"kirn.ini"});
        QVERIFY(!QFile::exists(parent.filePath(QStringLiteral("kirn-outside.db"))));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/kirn-outside.db")));
    }

    // This environment already has a database, so initialising with demo data must fail with a
    // message and leave the Member table empty.
    void initRefusesExistingDatabase()
    {
        TestEnvironment env;
        QString error;
        QVERIFY(!home::initialise(env.home(), true, QDate(2026, 12, 12), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(env.scalar("SELECT count(*) FROM Member").toInt(), 0);
    }

    // Clearing the mime and applications folders makes the first call do the registration, so it
    // returns true. The second call returns false and leaves the Exec line with the first path.
    void documentTypeRegisteredOnce()
    {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QDir(data + "/mime").removeRecursively();
        QDir(data + "/applications").removeRecursively();
        QVERIFY(registerDocumentType(QStringLiteral("Tavilo软件"), QStringLiteral(".krn"), "/opt/kirn/kirn"));
        QFile package(data + "/mime/packages/tavilo-krn.xml");
        QVERIFY(package.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(package.readAll());
        QVERIFY(xml.contains("<comment>Tavilo软件</comment>"));
        QVERIFY(xml.contains("*.krn"));
        QFile entry(data + "/applications/tavilo-krn.desktop");
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The program path is quoted in Exec, and %f is the desktop entry code for one file passed
        // to it.
        QVERIFY(QString::fromUtf8(entry.readAll()).contains("Exec=\"/opt/kirn/kirn\" %f"));
        entry.close();
        // Registered already: a copy in another folder changes nothing.
        QVERIFY(!registerDocumentType(QStringLiteral("Tavilo软件"), QStringLiteral(".krn"), "/elsewhere/kirn"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(entry.readAll()).contains("/opt/kirn/kirn"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
