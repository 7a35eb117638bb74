#include "TestEnvironment.h"
#include "app/DocumentType.h"
#include "app/HomeFolder.h"
#include "app/Startup.h"
#include "config/Configuration.h"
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
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

namespace {

// Logs in through the real window's controls.
Startup::LoginRunner typing(const QString &name, const QString &password)
{
    return [name, password](Tfmlogin &login) {
        login.findChild<QComboBox *>("cmbname")->setEditText(name);
        login.findChild<QLineEdit *>("edtpwd")->setText(password);
        login.findChild<QPushButton *>("btok")->click();
        return login.result() == QDialog::Accepted;
    };
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    WindowRegistry registry;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // An installed package's document type must not hide the program's own registration.
        qputenv("XDG_DATA_DIRS", QDir::temp().filePath(QStringLiteral("kirn-no-system-data")).toUtf8());
    }

    void missingConfigurationEndsTheProgram()
    {
        TestEnvironment env(false);
        QFile::remove(config::iniPath(env.home()));
        Startup startup(env.context(), registry, "/opt/kirn/kirn");
        int code = -1;
        bool loginShown = false;
        auto main = startup.run([&](Tfmlogin &) { loginShown = true; return true; }, &code);
        QVERIFY(!main);
        QCOMPARE(code, Startup::ExitMissingConfiguration);
        QVERIFY(!loginShown);
        QCOMPARE(env.prompter.texts(), QStringList{"系统所需的配置文件没有找到"});
        QVERIFY(env.context().configuration().formcaption.isEmpty());
    }

    void databaseFailures_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("createDatabase");
        QTest::newRow("no database file") << QString() << false;
        QTest::newRow("alias naming another file") << "[DATABASE]\r\nSRC=otherShop\r\n" << true;
    }
    void databaseFailures()
    {
        QFETCH(QString, ini);
        QFETCH(bool, createDatabase);
        TestEnvironment env(false);
        QFile f(config::iniPath(env.home()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini.toUtf8());
        f.close();
        QString error;
        if (createDatabase)
            QVERIFY(db::create(env.databaseFile(), &error));
        Startup startup(env.context(), registry, "/opt/kirn/kirn");
        int code = -1;
        QVERIFY(!startup.run(typing("admin", "0000"), &code));
        QCOMPARE(code, Startup::ExitDatabase);
        QCOMPARE(env.prompter.texts(), QStringList{"数据库联接出错！系统没有被正确的安装！"});
    }

    void secondCopyIsRefused()
    {
        TestEnvironment running; // holds the database open
        TestEnvironment second(false);
        QFile::copy(config::iniPath(running.home()), config::iniPath(second.home()));
        // Point the second copy's home at the same database file through a link.
        QVERIFY(QFile::link(running.databaseFile(), second.databaseFile()));
        Startup startup(second.context(), registry, "/opt/kirn/kirn");
        int code = -1;
        QVERIFY(!startup.run(typing("admin", "0000"), &code));
        QCOMPARE(code, Startup::ExitDatabase);
        QCOMPARE(second.prompter.lastText(), QStringLiteral("数据库联接出错！系统没有被正确的安装！"));
    }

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
        QVERIFY2(home::initialise(env.home(), true, QDate(2026, 12, 12), &error), qPrintable(error));
        QVERIFY(QFile::exists(env.home() + "/help.htm"));

        bool cardSetupRan = false;
        Startup startup(env.context(), registry, "/opt/kirn/kirn");
        startup.setCardLayerSetup([&](AppContext &ctx) {
            cardSetupRan = !ctx.configuration().formcaption.isEmpty();
        });
        int code = -1;
        auto main = startup.run(typing(demo::CashierLogin, demo::CashierPassword), &code);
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

    void initRefusesExistingDatabase()
    {
        TestEnvironment env;
        QString error;
        QVERIFY(!home::initialise(env.home(), true, QDate(2026, 12, 12), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(env.scalar("SELECT count(*) FROM Member").toInt(), 0);
    }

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
