/*
 * Runs the built kirn program as a child process, each time with --home pointing at a temporary or
 * test folder, and checks how the administrator password is set. It covers a password chosen at
 * --init, a given one, the demo one, a later change and the refusals. Each run's exit code and
 * output are captured in a Run. The password is then verified by opening the home folder's
 * database through HomeDatabase and asking AdministratorAccount.
 */
#include "TestEnvironment.h"
#include "db/Database.h"
#include "login/AdministratorAccount.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

namespace {

struct Run
{
    // Stays -1 when the process does not finish in time or does not exit normally.
    int exitCode = -1;
    QString out;
    QString err;
};

// Opens the home folder's database for one check and closes it again.
struct HomeDatabase
{
    // Opens the database under its own connection name and records success in open. The error text
    // is not kept.
    explicit HomeDatabase(const QString &home)
    {
        QString error;
        open = db::open(db::fileForAlias(home, QStringLiteral("KIRNhair")), name, &error);
    }
    ~HomeDatabase() { db::close(name); }
    // database(name, false) fetches the connection already opened by the constructor without
    // opening it again.
    AdministratorAccount account() const { return AdministratorAccount(QSqlDatabase::database(name, false)); }

    QString name = QStringLiteral("password-check");
    bool open = false;
};

} // namespace

// The administrator's password from the command line: chosen at --init, changed later.
class TestAdminPassword : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The program path comes from the environment, and every test needs it to be an executable
        // file.
        m_program = qEnvironmentVariable("KIRN_TEST_BINARY_DIR") + QStringLiteral("/kirn");
        QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program + " is not built"));
    }

    void initChoosesARandomPasswordAndPrintsItOnce()
    {
        QTemporaryDir home;
        const Run init = kirn({"--home", home.path(), "--init"});
        QCOMPARE(init.exitCode, 0);
        const QRegularExpressionMatch printed =
            QRegularExpression(QStringLiteral("administrator admin / (\\d{8})  \\(shown only now")).match(init.out);
        QVERIFY2(printed.hasMatch(), qPrintable(init.out));
        const QString password = printed.captured(1);
        {
            // The connection is closed at the end of this block, before the program runs again.
            // refusedWhileTheProgramRuns shows the program refuses to work on a database that is
            // held open.
            HomeDatabase db(home.path());
            QVERIFY(db.open);
            QVERIFY(db.account().verify(password));
            QVERIFY(db.account().shownPassword().isEmpty());
        }

        // Changing it.
        const Run change = kirn({"--home", home.path(), "--admin-password", "Kirn-0815"});
        QCOMPARE(change.exitCode, 0);
        // The change run must not echo the old password.
        QVERIFY(!change.out.contains(password));
        HomeDatabase db(home.path());
        QVERIFY(db.account().verify("Kirn-0815"));
        QVERIFY(!db.account().verify(password));
    }

    void initTakesAGivenPassword()
    {
        QTemporaryDir home;
        const Run init = kirn({"--home", home.path(), "--init", "--admin-password", "471108"});
        QCOMPARE(init.exitCode, 0);
        QVERIFY(init.out.contains("administrator admin / 471108"));
        HomeDatabase db(home.path());
        QVERIFY(db.account().verify("471108"));
        QVERIFY(db.account().shownPassword().isEmpty());
    }

    void demoShowsItsPassword()
    {
        QTemporaryDir home;
        const Run init = kirn({"--home", home.path(), "--init", "--demo"});
        QCOMPARE(init.exitCode, 0);
        QVERIFY2(init.out.contains("administrator admin / 2580\n"), qPrintable(init.out));
        HomeDatabase db(home.path());
        QVERIFY(db.account().verify("2580"));
        // Only the demo keeps its password as the shown password.
        QCOMPARE(db.account().shownPassword(), QStringLiteral("2580"));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        // Every refusal reports the same rule. For example, "4711" has 4 characters, below 6, and
        // "0123456789abcdefg" has 17, above 16; a blank inside is refused even at a valid length.
        const QString rule = "6 to 16 characters";
        QTest::newRow("four digits for a new shop") << QStringList{"--init", "--admin-password", "4711"} << rule;
        QTest::newRow("five characters for a new shop") << QStringList{"--init", "--admin-password", "ab123"} << rule;
        QTest::newRow("seventeen characters") << QStringList{"--init", "--admin-password", "0123456789abcdefg"} << rule;
        QTest::newRow("a blank inside") << QStringList{"--init", "--admin-password", "abc 1234"} << rule;
        QTest::newRow("changed to four digits") << QStringList{"--admin-password", "1234"} << rule;
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        TestEnvironment env(false);
        const Run run = kirn(QStringList{"--home", env.home()} + arguments);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
        // A refused run leaves no database file in the home folder.
        QVERIFY(!QFileInfo::exists(env.databaseFile()));
    }

    void refusedWhileTheProgramRuns()
    {
        TestEnvironment running; // holds the database, as a running copy does
        const Run run = kirn({"--home", running.home(), "--admin-password", "123456"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!run.err.isEmpty());
        // The running copy's account still has no password set, so the refused run changed
        // nothing.
        QVERIFY(!AdministratorAccount(running.db()).isSet());
    }

private:
    Run kirn(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // KIRN_HOME is removed, so only the --home argument decides which folder the program uses.
        env.remove(QStringLiteral("KIRN_HOME"));
        p.setProcessEnvironment(env);
        p.start(m_program, args);
        Run run;
        // After 60 seconds the run is given up and returned with exit code -1.
        if (!p.waitForFinished(60000))
            return run;
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.out = QString::fromUtf8(p.readAllStandardOutput());
        run.err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }

    QString m_program;
};

QTEST_MAIN(TestAdminPassword)
#include "tst_adminpassword.moc"
