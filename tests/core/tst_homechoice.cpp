/*
 * Tests how the program picks its home folder for data. chooseHome applies a fixed order to a
 * HomeCandidates record, and currentCandidates fills that record from the command-line option, the
 * environment and the program's folder. The table test covers the order. The other tests cover how
 * userDataFolder reads XDG_DATA_HOME and HOME, isInstalledCopy and installedDataFolder on a fake
 * install tree, and the whole path from environment to chosen folder. Environment variables are
 * changed only through ScopedEnvironment, so each test leaves them as it found them.
 */
#include "app/HomeChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kirn::home;

// Lets addColumn and QFETCH carry the HomeSource enum in the data tables.
Q_DECLARE_METATYPE(kirn::home::HomeSource)

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment
{
public:
    // Records whether the variable was set at all, not just its value. An unset variable is then
    // unset again afterwards instead of being left as an empty one.
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Kept as a pointer, so the name must outlive this object; the tests pass string literals.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

bool writeFile(const QString &path)
{
    // Creates the parent folders first. Returns true only if the file opened and received a
    // non-empty body.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("<html></html>") > 0;
}

} // namespace

class TestHomeChoice : public QObject
{
    Q_OBJECT

private slots:
    // Each row fills the candidates and names the folder and source chooseHome must pick. The
    // order is the option, then KIRN_HOME, then the program folder when it is writable and not an
    // installed copy. Otherwise the user data folder with /kirn appended is used. An installed
    // copy goes to the user data folder even when its folder is writable.
    void precedence_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<HomeSource>("source");

        QTest::newRow("--home wins over KIRN_HOME and an installed copy")
            << "/shops/a" << "/shops/b" << false << true << "/shops/a" << HomeSource::Option;
        QTest::newRow("KIRN_HOME wins over the program folder")
            << "" << "/shops/b" << true << false << "/shops/b" << HomeSource::Environment;
        QTest::newRow("a copy that may write beside itself keeps its data there")
            << "" << "" << true << false << "/opt/kirn" << HomeSource::ProgramFolder;
        QTest::newRow("program folder not writable: the user's data folder")
            << "" << "" << false << false << "/home/li/.local/share/kirn" << HomeSource::UserDataFolder;
        QTest::newRow("installed copy run by root, who may write to /usr/bin")
            << "" << "" << true << true << "/home/li/.local/share/kirn" << HomeSource::UserDataFolder;
        QTest::newRow("installed copy of an ordinary user")
            << "" << "" << false << true << "/home/li/.local/share/kirn" << HomeSource::UserDataFolder;
        // The option is cleaned, so /shops/a/../b/ becomes /shops/b.
        QTest::newRow("--home given with a trailing slash and dots")
            << "/shops/a/../b/" << "" << true << false << "/shops/b" << HomeSource::Option;
    }
    void precedence()
    {
        QFETCH(QString, option);
        QFETCH(QString, environment);
        QFETCH(bool, writable);
        QFETCH(bool, installed);
        QFETCH(QString, folder);
        QFETCH(HomeSource, source);
        HomeCandidates candidates;
        candidates.option = option;
        candidates.environment = environment;
        // Fixed program and user data folders, so only the row's fields change the outcome.
        candidates.programFolder = QStringLiteral("/opt/kirn");
        candidates.programFolderWritable = writable;
        candidates.installedCopy = installed;
        candidates.userDataFolder = QStringLiteral("/home/li/.local/share");
        const HomeLocation home = chooseHome(candidates);
        QCOMPARE(home.folder, folder);
        QCOMPARE(home.source, source);
    }

    void relativeHomeIsTakenFromTheCurrentFolder()
    {
        HomeCandidates candidates;
        candidates.option = QStringLiteral("shop");
        // A relative option is resolved against the process's current folder, not against the
        // program folder.
        QCOMPARE(chooseHome(candidates).folder, QDir::current().absoluteFilePath(QStringLiteral("shop")));
    }

    void userDataFolder_data()
    {
        QTest::addColumn<QByteArray>("xdgDataHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("XDG_DATA_HOME set") << QByteArray("/srv/data/li") << "/srv/data/li";
        // An empty or relative XDG_DATA_HOME is ignored and HOME with .local/share is used
        // instead. HOME is pinned so that the expected path is the same everywhere.
        QTest::newRow("XDG_DATA_HOME empty: default") << QByteArray("") << "/home/li/.local/share";
        QTest::newRow("XDG_DATA_HOME relative: ignored") << QByteArray("data") << "/home/li/.local/share";
    }
    void userDataFolder()
    {
        QFETCH(QByteArray, xdgDataHome);
        QFETCH(QString, expected);
        ScopedEnvironment home("HOME", "/home/li");
        ScopedEnvironment xdg("XDG_DATA_HOME", xdgDataHome);
        QCOMPARE(kirn::home::userDataFolder(), expected);
    }

    void installedCopy_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("helpPage");
        QTest::addColumn<bool>("installed");
        QTest::newRow("usr/bin beside usr/share/kirn") << "usr/bin" << "usr/share/kirn/help.htm" << true;
        QTest::newRow("a prefix of its own") << "opt/salon/bin" << "opt/salon/share/kirn/help.htm" << true;
        QTest::newRow("bin without the shared data") << "usr/bin" << "usr/share/other/help.htm" << false;
        QTest::newRow("shared data folder without the help page") << "usr/bin" << "usr/share/kirn/readme.txt" << false;
        // The program folder must be named bin and have share/kirn/help.htm beside it under the
        // same parent. Each false row misses one of these parts.
        QTest::newRow("a build folder is not a bin folder") << "build" << "share/kirn/help.htm" << false;
    }
    void installedCopy()
    {
        QFETCH(QString, programFolder);
        QFETCH(QString, helpPage);
        QFETCH(bool, installed);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString program = root.filePath(programFolder);
        QVERIFY(QDir().mkpath(program));
        QVERIFY(writeFile(root.filePath(helpPage)));
        QCOMPARE(isInstalledCopy(program), installed);
        // installedDataFolder gives the absolute share/kirn folder for an installed copy and an
        // empty string otherwise.
        QCOMPARE(installedDataFolder(program),
                 installed ? QFileInfo(root.filePath(helpPage)).absolutePath() : QString());
    }

    void currentCandidatesReadTheEnvironment()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir().mkpath(root.filePath("usr/bin")));
        QVERIFY(writeFile(root.filePath("usr/share/kirn/help.htm")));
        ScopedEnvironment kirnHome("KIRN_HOME", "/shops/b");
        ScopedEnvironment xdg("XDG_DATA_HOME", root.filePath("xdg").toUtf8());
        const HomeCandidates candidates = currentCandidates(QStringLiteral("/shops/a"), root.filePath("usr/bin"));
        QCOMPARE(candidates.option, QStringLiteral("/shops/a"));
        QCOMPARE(candidates.environment, QStringLiteral("/shops/b"));
        // The temporary tree is writable and laid out like an install, so both flags are true.
        QVERIFY(candidates.programFolderWritable);
        QVERIFY(candidates.installedCopy);
        QCOMPARE(candidates.userDataFolder, root.filePath("xdg"));

        // An empty KIRN_HOME counts as absent. With no option and an installed copy, the choice
        // falls through to XDG_DATA_HOME with /kirn appended.
        ScopedEnvironment noKirnHome("KIRN_HOME", "");
        const HomeLocation home = chooseHome(currentCandidates(QString(), root.filePath("usr/bin")));
        QCOMPARE(home.folder, root.filePath("xdg/kirn"));
        QCOMPARE(home.source, HomeSource::UserDataFolder);
    }
};

QTEST_GUILESS_MAIN(TestHomeChoice)
#include "tst_homechoice.moc"
