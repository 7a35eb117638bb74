/*
 * Runs the real start-up with the card layer switched on over the simulated reader, and checks the
 * reader handle and the loaded keys before and after the main window is first shown.
 * switchCardLayerOn writes the card settings into the home's ini file. start then builds a Startup
 * whose card-layer hook creates the layer and hands the context a raw pointer to it. The layer
 * itself stays owned by the test's unique_ptr, so it can still be inspected after run returns.
 * Each test resets the main window first and only then clears the context's layer pointer, while
 * the layer still exists.
 */
#include "TestEnvironment.h"
#include "WindowCatalog.h"
#include "app/HomeFolder.h"
#include "app/Startup.h"
#include "cardlayer/CardLayer.h"
#include "cardlayer/KeyFile.h"
#include "config/IniFile.h"
#include "config/Configuration.h"
#include "login/AdministratorAccount.h"
#include "login/Tfmlogin.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

// The program started with the card layer switched on over the simulated reader.
class TestCardStartup : public QObject
{
    Q_OBJECT

    static void switchCardLayerOn(const QString &home, const QString &port)
    {
        // QVERIFY in a helper only returns from the helper, so a failure here is recorded but the
        // calling test goes on.
        auto ini = IniFile::load(config::iniPath(home));
        QVERIFY(ini);
        ini->setValue("SYSCARD", "CARDTYPE", "IC");
        ini->setValue("SYSCARD", "READER", "SIM");
        ini->setValue("SYSCARD", "CARDCOMM", port);
        // Saving to the same path the start-up reads is what makes the three card settings apply
        // at the next start.
        QVERIFY(ini->save(config::iniPath(home)));
    }

    static std::unique_ptr<TFmMain> start(TestEnvironment &env, std::unique_ptr<cards::CardLayer> &layer,
                                          const WindowRegistry &registry)
    {
        // The built-in administrator logs in with the password its installation was given.
        const QString password = TestEnvironment::administratorPassword();
        QString error;
        // A failure is only warned about; the caller's QVERIFY(main) is what catches a login that
        // then fails.
        if (!storeAdministratorPassword(env.home(), password, false, &error))
            qWarning("administrator password: %s", qPrintable(error));
        Startup startup(env.context(), registry, "/opt/kirn/kirn");
        // The lambda captures the caller's unique_ptr by reference, so the layer outlives this
        // function.
        startup.setCardLayerSetup([&layer](AppContext &ctx) {
            layer = cards::makeCardLayer(ctx);
            ctx.setCardLayer(layer.get());
        });
        // Filled in by run; neither test checks it.
        int code = -1;
        return startup.run(
            [password](Tfmlogin &login) {
                login.findChild<QComboBox *>("cmbname")->setEditText("admin");
                login.findChild<QLineEdit *>("edtpwd")->setText(password);
                login.findChild<QPushButton *>("btok")->click();
                return login.result() == QDialog::Accepted;
            },
            &code);
    }

private slots:
    // Redirects QStandardPaths to test locations so that no run touches the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void readerOpenedAtStartAndKeysLoadedOnActivation()
    {
        TestEnvironment env(false);
        // Removed so that home::initialise below starts from a home with no ini file.
        QFile::remove(config::iniPath(env.home()));
        QString error;
        QVERIFY2(home::initialise(env.home(), false, QDate(2026, 12, 12), &error), qPrintable(error));
        QVERIFY(cards::writeDefaultKeyFile(env.home(), &error));
        switchCardLayerOn(env.home(), "USB");
        WindowRegistry registry;
        registerAllWindows(registry);
        std::unique_ptr<cards::CardLayer> layer;
        auto main = start(env, layer, registry);
        QVERIFY(main);
        QVERIFY(layer);
        // A non-negative handle means the reader port was opened during start-up, before any
        // window is shown.
        QVERIFY(layer->handle() >= 0);
        QVERIFY(layer->keys().afterformatpwd.isEmpty()); // nothing loaded before the first activation
        // Showing the window is the first activation, after which the key file's values must be
        // loaded.
        main->show();
        QCOMPARE(layer->keys().afterformatpwd, QStringLiteral("7C5E19"));
        QCOMPARE(layer->keys().beforeformatpwd, QStringLiteral("2B2B2B"));
        // The only message is the empty operator list of a new shop: no reader or key complaint.
        QCOMPARE(env.prompter.texts(), QStringList{"操作员名单为空"});
        main.reset();
        env.context().setCardLayer(nullptr);
    }

    void unusablePortIsReportedAndStartContinues()
    {
        TestEnvironment env(false);
        QFile::remove(config::iniPath(env.home()));
        QString error;
        QVERIFY(home::initialise(env.home(), false, QDate(2026, 12, 12), &error));
        // A port name the simulated reader cannot open, so the layer's handle stays negative.
        switchCardLayerOn(env.home(), "LPT9");
        WindowRegistry registry;
        std::unique_ptr<cards::CardLayer> layer;
        auto main = start(env, layer, registry);
        QVERIFY(main);
        // The layer exists even though the port failed; only its handle shows the failure.
        QVERIFY(layer->handle() < 0);
        QCOMPARE(env.prompter.texts().first(), QStringLiteral("初始化端口出错！"));
        // Without a key file the defaults apply after the message, shown once.
        main->show();
        QCOMPARE(layer->keys().afterformatpwd, QStringLiteral("7C5E19"));
        // Counting guards against the missing-key-file message coming again on later activations.
        QCOMPARE(env.prompter.texts().count("IC卡密钥文件没有发现"), 1);
        main.reset();
        env.context().setCardLayer(nullptr);
    }
};

QTEST_MAIN(TestCardStartup)
#include "tst_cardstartup.moc"
