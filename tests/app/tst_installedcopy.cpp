/*
 * Runs the built executables as child processes from a temporary tree. The tree is laid out either
 * like the package (usr/bin beside usr/share/kirn) or as a lone folder, and the tests check where
 * `--init` puts the shop. initTestCase takes the build folder from KIRN_TEST_BINARY_DIR and skips
 * every test when that folder holds no kirn; the later tests rely on m_buildFolder and m_helpPage
 * being set there. placeExecutable and makeInstalledTree build the tree. run launches a program
 * with a controlled environment and returns its combined output and exit code.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// The real executables laid out as the package installs them (…/usr/bin beside
// …/usr/share/kirn) or as a copy that keeps its data beside itself: where their home folder is.
class TestInstalledCopy : public QObject
{
    Q_OBJECT

    QString m_buildFolder;
    // Help page from the test data, placed in usr/share/kirn of an installed tree; every
    // initialised home must then hold a help.htm.
    QString m_helpPage;

    // Places an executable of the build at `target`, linked where the file system allows.
    bool placeExecutable(const QString &name, const QString &target)
    {
        QDir().mkpath(QFileInfo(target).absolutePath());
        const QString source = m_buildFolder + "/" + name;
        // A hard link needs source and target on one file system; when link fails, for example
        // across devices, the file is copied instead.
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
            return true;
        return QFile::copy(source, target);
    }

    bool makeInstalledTree(const QString &root)
    {
        // Each step runs only if the previous one succeeded; the first failure makes the whole
        // call return false.
        return placeExecutable("kirn", root + "/usr/bin/kirn") && placeExecutable("kirn-card", root + "/usr/bin/kirn-card")
               && QDir().mkpath(root + "/usr/share/kirn")
               && QFile::copy(m_helpPage, root + "/usr/share/kirn/help.htm");
    }

    // Runs a program of the tree without a display and without the caller's KIRN_HOME.
    static QString run(const QString &program, const QStringList &arguments, const QProcessEnvironment &extra,
                       int *exitCode)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Dropping the display variables makes the child run with no display, and dropping
        // KIRN_HOME keeps the developer's own setting from choosing the home.
        for (const char *name : {"KIRN_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        // The extra variables are added after the removals, so a test can still set KIRN_HOME on
        // purpose.
        environment.insert(extra);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // A process still running after 60 s is killed and reported as exit code -1 with empty
        // output.
        if (!process.waitForFinished(60000)) {
            process.kill();
            *exitCode = -1;
            return {};
        }
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // stdout and stderr are joined, stdout first, so a failing QVERIFY2 can print everything
        // the child wrote.
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

private slots:
    void initTestCase()
    {
        m_buildFolder = qEnvironmentVariable("KIRN_TEST_BINARY_DIR");
        if (m_buildFolder.isEmpty() || !QFileInfo(m_buildFolder + "/kirn").isExecutable())
            QSKIP("KIRN_TEST_BINARY_DIR does not name a build folder holding kirn");
        m_helpPage = QFINDTESTDATA("../data/help.htm");
        QVERIFY(!m_helpPage.isEmpty());
    }

    void versionNeedsNoDisplay()
    {
        int code = -1;
        const QString out = run(m_buildFolder + "/kirn", {"--version"}, {}, &code);
        QCOMPARE(code, 0);
        // KIRN_VERSION is a string macro, and adjacent literals join into the one expected line.
        QCOMPARE(out.trimmed(), QStringLiteral("kirn " KIRN_VERSION));
    }

    // `kirn --init` creates the shop in the home folder the program chose.
    void homeFolderOfTheInitialisedShop_data()
    {
        // kirnHome and expectedHome are folders relative to the tree root; an empty kirnHome
        // leaves KIRN_HOME unset.
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("kirnHome");
        QTest::addColumn<QString>("expectedHome");

        QTest::newRow("installed copy: the user's data folder") << true << QStringList() << "" << "xdg/kirn";
        QTest::newRow("installed copy: KIRN_HOME first") << true << QStringList() << "env" << "env";
        // '@' stands for the tree root and is replaced before the run, so --home names root/opt,
        // and it must win over KIRN_HOME.
        QTest::newRow("installed copy: --home before KIRN_HOME") << true << QStringList{"--home", "@/opt"} << "env"
                                                                 << "opt";
        QTest::newRow("a copy in a folder of its own keeps its data there")
            << false << QStringList() << "" << "portable";
    }
    void homeFolderOfTheInitialisedShop()
    {
        QFETCH(bool, installed);
        QFETCH(QStringList, options);
        QFETCH(QString, kirnHome);
        QFETCH(QString, expectedHome);
        // Beside the build folder, so that the executables can be linked rather than copied.
        QTemporaryDir tree(m_buildFolder + "/installed-copy-XXXXXX");
        QVERIFY(tree.isValid());
        const QString root = tree.path();
        QString program;
        if (installed) {
            QVERIFY(makeInstalledTree(root));
            program = root + "/usr/bin/kirn";
        } else {
            QVERIFY(placeExecutable("kirn", root + "/portable/kirn"));
            program = root + "/portable/kirn";
        }
        for (QString &option : options)
            option.replace(QLatin1Char('@'), root);
        QProcessEnvironment extra;
        // XDG_DATA_HOME always points into the tree, so the user's-data-folder row resolves to
        // root/xdg/kirn and not the real folder.
        extra.insert("XDG_DATA_HOME", root + "/xdg");
        if (!kirnHome.isEmpty())
            extra.insert("KIRN_HOME", root + "/" + kirnHome);

        int code = -1;
        // "--init" is appended to the local copy of the options, so it comes after any --home
        // pair.
        const QString out = run(program, options << "--init", extra, &code);
        QVERIFY2(code == 0, qPrintable(out));
        const QString home = root + "/" + expectedHome;
        // The program must print the home it chose; this checks the path as well as the files
        // below.
        QVERIFY2(out.contains(home), qPrintable(out));
        for (const char *name : {"kirn.ini", "kirnhair.db", "ICPWD.db", "help.htm"})
            QVERIFY2(QFileInfo(home + "/" + name).isFile(), name);
        if (installed)
            QVERIFY(!QFileInfo::exists(root + "/usr/bin/kirn.ini"));
    }

    void installedCardToolWorksOnTheSameHome()
    {
        QTemporaryDir tree(m_buildFolder + "/installed-copy-XXXXXX");
        QVERIFY(tree.isValid());
        const QString root = tree.path();
        QVERIFY(makeInstalledTree(root));
        QProcessEnvironment extra;
        extra.insert("XDG_DATA_HOME", root + "/xdg");
        int code = -1;
        QString out = run(root + "/usr/bin/kirn", {"--init"}, extra, &code);
        QVERIFY2(code == 0, qPrintable(out));
        // Started from another folder: the card tool still finds the program's home.
        out = run(root + "/usr/bin/kirn-card", {"create", "card1"}, extra, &code);
        QVERIFY2(code == 0, qPrintable(out));
        QVERIFY(!QDir(root + "/xdg/kirn/cards").isEmpty());
        QVERIFY(!QFileInfo::exists(root + "/usr/bin/cards"));
    }
};

// No QApplication is needed, since only child processes are run.
QTEST_GUILESS_MAIN(TestInstalledCopy)
#include "tst_installedcopy.moc"
