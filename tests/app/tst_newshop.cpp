/*
 * Covers the creation of a new shop: when the offer to create one applies, what each answer to it
 * does, and that createShop yields a home the real start-up can log into. Each test builds its own
 * TestEnvironment. Tests that start the program open their database connection under a name of
 * their own and close it with db::close after the main window is reset. The prompter records every
 * message and hands out queued answers, so the answers must be queued in the order NewShopOffer
 * asks its questions. initTestCase points the XDG data variables at this test's temporary folder
 * before any start-up runs.
 */
#include "DemoCards.h"
#include "LoginTyping.h"
#include "NewShop.h"
#include "TestEnvironment.h"
#include "app/FirstStartNote.h"
#include "cardlayer/CardDevice.h"
#include "cardlayer/CardLayout.h"
#include "cardlayer/SimulatedCardStore.h"
#include "text/Money.h"
#include "app/Startup.h"
#include "app/UnsettledCardWrite.h"
#include "cardlayer/SimulatedCardStore.h"
#include "config/Configuration.h"
#include "db/Database.h"
#include "db/DemoData.h"
#include "login/Tfmlogin.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

using namespace kirn;
using kirn::test::TestEnvironment;

// Lets HomeSource values be stored in QTest data columns.
Q_DECLARE_METATYPE(kirn::home::HomeSource)

// The first start of an installed copy on a user's data folder that holds no shop yet.
class TestNewShop : public QObject
{
    Q_OBJECT

    static bool shopFilesExist(const QString &home)
    {
        // Returns false at the first name that is missing or is not a regular file.
        for (const char *name : {"kirn.ini", "kirnhair.db", "ICPWD.db", "help.htm"})
            if (!QFileInfo(QDir(home).filePath(QLatin1String(name))).isFile())
                return false;
        return true;
    }

    // Lives as long as the test object, so the XDG folders set in initTestCase exist for every
    // test function.
    QTemporaryDir m_desktopData;

private slots:

    void initTestCase()
    {
        // The start-up registers the document type: into a folder of this test alone.
        QVERIFY(m_desktopData.isValid());
        qputenv("XDG_DATA_HOME", m_desktopData.filePath("user").toUtf8());
        qputenv("XDG_DATA_DIRS", m_desktopData.filePath("system").toUtf8());
    }

    void offeredOnlyInTheUsersDataFolderWithoutAShop_data()
    {
        QTest::addColumn<home::HomeSource>("source");
        QTest::addColumn<bool>("withIni");
        QTest::addColumn<bool>("offered");
        // Only this row offers a shop; a missing ini in a folder chosen by --home, KIRN_HOME or
        // the program's folder gets no offer.
        QTest::newRow("user's data folder, no shop") << home::HomeSource::UserDataFolder << false << true;
        QTest::newRow("user's data folder with a shop") << home::HomeSource::UserDataFolder << true << false;
        QTest::newRow("--home without kirn.ini") << home::HomeSource::Option << false << false;
        QTest::newRow("KIRN_HOME without kirn.ini") << home::HomeSource::Environment << false << false;
        QTest::newRow("beside the program without kirn.ini") << home::HomeSource::ProgramFolder << false << false;
    }
    void offeredOnlyInTheUsersDataFolderWithoutAShop()
    {
        QFETCH(home::HomeSource, source);
        QFETCH(bool, withIni);
        QFETCH(bool, offered);
        TestEnvironment env(false); // writes kirn.ini
        // Removing the ini is what makes the folder look as if it holds no shop.
        if (!withIni)
            QVERIFY(QFile::remove(config::iniPath(env.home())));
        // applies only decides from the home path and how it was chosen; nothing is created here.
        QCOMPARE(NewShopOffer::applies({env.home(), source}), offered);
    }

    void declinedOfferCreatesNothingAndNamesTheCommands()
    {
        TestEnvironment env(false);
        const QString home = env.home() + "/data/kirn";
        // Cancel answers the offer; the second message is the farewell that names both init
        // commands.
        env.prompter.queue(PromptAnswer::Cancel);
        QCOMPARE(NewShopOffer(env.prompter, env.clock).run(home), NewShopOffer::Outcome::Declined);
        // Declining must not even create the home folder.
        QVERIFY(!QFileInfo::exists(home));
        QCOMPARE(env.prompter.messages.size(), 2);
        const auto &offer = env.prompter.messages.at(0);
        QCOMPARE(offer.kind, PromptKind::Question);
        QCOMPARE(offer.buttons, PromptButtons::OkCancel);
        QVERIFY(offer.text.contains(QDir::toNativeSeparators(home)));
        const QString farewell = env.prompter.messages.at(1).text;
        QVERIFY(farewell.contains("kirn --init（空白店铺）"));
        QVERIFY(farewell.contains("kirn --init --demo（演示店铺）"));
    }

    // The created shop is complete: the real start-up runs on it up to the main window.
    void createdShopStarts_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("members");
        QTest::addColumn<QString>("farewell");
        // The empty shop's administrator password is chosen at random and shown once.
        QTest::newRow("empty shop, administrator logs in")
            << false << "admin" << QString() << 0 << "空白店铺已建立在：";
        QTest::newRow("demo shop, demo cashier logs in")
            << true << QString::fromUtf8(demo::CashierLogin) << QString::fromUtf8(demo::CashierPassword) << -1
            << "演示店铺已建立在：";
    }
    void createdShopStarts()
    {
        QFETCH(bool, demo);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, members);
        QFETCH(QString, farewell);
        TestEnvironment env(false);
        const QString home = env.home() + "/data/kirn";
        // The first answer accepts the offer; the second picks the demo shop (Yes) or the empty
        // one (No).
        env.prompter.queue(PromptAnswer::Ok);
        env.prompter.queue(demo ? PromptAnswer::Yes : PromptAnswer::No);
        QCOMPARE(NewShopOffer(env.prompter, env.clock).run(home), NewShopOffer::Outcome::Created);
        QVERIFY(shopFilesExist(home));
        // Three messages: the offer, the YesNo choice of shop and the farewell that begins with
        // the home path.
        QCOMPARE(env.prompter.messages.size(), 3);
        QCOMPARE(env.prompter.messages.at(1).buttons, PromptButtons::YesNo);
        QVERIFY(env.prompter.lastText().startsWith(farewell + QDir::toNativeSeparators(home)));
        if (demo) {
            QVERIFY(env.prompter.lastText().contains(QString::fromUtf8(demo::ManagerLogin)));
            QVERIFY(env.prompter.lastText().contains(QStringLiteral("admin，密码 2580")));
        } else {
            // The empty shop's random password is read back from the farewell: the eight digits in
            // the capture group.
            const QRegularExpressionMatch shown =
                QRegularExpression(QStringLiteral("admin 登录，密码 (\\d{8})（只显示这一次")).match(env.prompter.lastText());
            QVERIFY2(shown.hasMatch(), qPrintable(env.prompter.lastText()));
            // For the empty shop, the password typed at login below is this captured one.
            password = shown.captured(1);
        }
        // Clears the creation messages so that they are not mixed with the start-up's own.
        env.prompter.clear();

        AppContext context(home, env.prompter, env.clock, env.desktop, QStringLiteral("newshop"));
        WindowRegistry registry;
        // The registry is left empty; only reaching the main window with exit code 0 is checked.
        Startup startup(context, registry, "/usr/bin/kirn");
        int code = -1;
        auto main = startup.run(
            [&](Tfmlogin &window) {
                window.findChild<QComboBox *>("cmbname")->setEditText(login);
                window.findChild<QLineEdit *>("edtpwd")->setText(password);
                window.findChild<QPushButton *>("btok")->click();
                return window.result() == QDialog::Accepted;
            },
            &code);
        QVERIFY(main);
        QCOMPARE(code, 0);
        QSqlQuery q(context.database());
        QVERIFY(q.exec("SELECT count(*) FROM Member") && q.next());
        // A members value of -1 means only that the demo shop must have some members.
        if (members >= 0)
            QCOMPARE(q.value(0).toInt(), members);
        else
            QVERIFY(q.value(0).toInt() > 0);
        // The demo shop is dated by the clock.
        if (demo) {
            QVERIFY(q.exec("SELECT max(consumedate) FROM Consume") && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("2026-12-12"));
        }
        main.reset();
        db::close(context.connectionName());
    }

    // kirn --init --demo: the simulated reader is on, with a member's card in it, issued with the
    // member's account of record, and a blank card beside it. An empty shop has neither.
    void demoHomeHasTheReaderOnAndTwoCards()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath("demo");
        QString error;
        QString adminPassword;
        QVERIFY2(createShop(home, true, QDate(2026, 12, 12), QString(), &adminPassword, &error), qPrintable(error));
        // Card settings read back from the ini that createShop wrote.
        const ConfigurationSettings settings = config::readConfiguration(home);
        QCOMPARE(settings.cardType, QStringLiteral("IC"));
        QCOMPARE(settings.reader, QStringLiteral("SIM"));

        cards::SimulatedCardStore store(home);
        QStringList names = store.names();
        // Sorted because the store does not promise an order of names.
        names.sort();
        QCOMPARE(names, (QStringList{"blank", "member-1001"}));
        // The reader's slot holds the member card, so the first card read finds it.
        QCOMPARE(store.slot().card, QStringLiteral("member-1001"));

        const auto memberCard = store.load(QStringLiteral("member-1001"));
        QVERIFY(memberCard);
        // Decodes the card memory into its fields: issued and pending flags, number, shop,
        // balance, points and payment totals.
        const cards::layout::CardContents card = cards::layout::decode(memberCard->memory());
        QVERIFY(card.issued);
        QVERIFY(!card.changePending);
        QVERIFY(!card.isDamaged());
        QCOMPARE(card.number, QStringLiteral("1001"));
        QCOMPARE(card.shop, QStringLiteral("01"));
        // toBytes returns an optional that is dereferenced here, so the hex text has to parse.
        QCOMPARE(memberCard->psc(), *cards::psc::toBytes(QStringLiteral("7C5E19")));
        {
            // A separately named connection, removed only after the block ends, once db and q are
            // gone, as QSqlDatabase::removeDatabase requires.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("democards"));
            db.setDatabaseName(home + "/kirnhair.db");
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT MemberName, MemberRemainSuM, MemberCent FROM Member WHERE MemberCardID = '1001'") && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("王丽"));
            // Compared in whole cents through Money, so that rounding of the yuan doubles cannot
            // fail the check.
            QCOMPARE(Money::fromYuan(card.balance).cents(), Money::fromYuan(q.value(1).toDouble()).cents());
            QCOMPARE(double(card.points), q.value(2).toDouble());
            // Only rows with ConsumePayBoolean = 1 are counted against the card's payments and
            // spending.
            QVERIFY(q.exec("SELECT count(*), sum(ConsumeMoney) FROM Consume WHERE CardID = '1001' AND ConsumePayBoolean = 1")
                    && q.next());
            QCOMPARE(double(card.payments), q.value(0).toDouble());
            QVERIFY(card.payments > 0);
            QCOMPARE(Money::fromYuan(card.spending).cents(), Money::fromYuan(q.value(1).toDouble()).cents());
            QVERIFY(q.exec("SELECT count(*) FROM ICcard WHERE ISUSE = 0") && q.next());
            QVERIFY(q.value(0).toInt() > 0); // stock cards to sell onto the blank card
        }
        QSqlDatabase::removeDatabase(QStringLiteral("democards"));

        const auto blank = store.load(QStringLiteral("blank"));
        QVERIFY(blank);
        // The blank card is not issued and has a PSC of its own.
        QVERIFY(!cards::layout::decode(blank->memory()).issued);
        QCOMPARE(blank->psc(), *cards::psc::toBytes(QStringLiteral("2B2B2B")));

        // The first start will tell how to change cards.
        const std::optional<QString> note = FirstStartNote::find(home);
        QVERIFY(note);
        QVERIFY2(note->contains(QStringLiteral("kirn-card --home %1 insert blank").arg(QDir::toNativeSeparators(home))),
                 qPrintable(*note));
        QVERIFY(note->contains(QStringLiteral("会员密码 123456")));

        // An empty shop in a sibling folder must have the card layer off, no simulated cards and
        // no note.
        const QString empty = dir.filePath("empty");
        QVERIFY2(createShop(empty, false, QDate(2026, 12, 12), QString(), &adminPassword, &error), qPrintable(error));
        QVERIFY(!config::readConfiguration(empty).cardLayerOn());
        QVERIFY(cards::SimulatedCardStore(empty).names().isEmpty());
        QVERIFY(!FirstStartNote::find(empty));
    }

    // The demo's first start says how to put a card in, once.
    void demoFirstStartExplainsTheCardsOnce()
    {
        TestEnvironment env(false);
        const QString home = env.home() + "/demo";
        QString error;
        QString adminPassword;
        QVERIFY2(createShop(home, true, QDate(2026, 12, 12), QString(), &adminPassword, &error), qPrintable(error));
        // Two starts on one home: the note shows only at the first, and afterwards FirstStartNote
        // finds none.
        for (int start = 0; start < 2; ++start) {
            env.prompter.clear();
            // A new connection name on each start, so the second start does not meet the first
            // start's connection.
            AppContext context(home, env.prompter, env.clock, env.desktop, QStringLiteral("demostart%1").arg(start));
            WindowRegistry registry;
            Startup startup(context, registry, "/usr/bin/kirn");
            int code = -1;
            auto main = startup.run(test::loginByTyping(QString::fromUtf8(demo::CashierLogin),
                                                        QString::fromUtf8(demo::CashierPassword)),
                                    &code);
            QVERIFY(main);
            const bool told = env.prompter.texts().contains(demo::demoCardsNote(home));
            QCOMPARE(told, start == 0);
            main.reset();
            db::close(context.connectionName());
        }
        QVERIFY(!FirstStartNote::find(home));
    }

    void failureIsReportedAndLeavesNoHalfShop()
    {
        TestEnvironment env(false);
        // A file stands where the data folder would be created.
        QFile blocker(env.home() + "/data");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString home = env.home() + "/data/kirn";
        QCOMPARE(NewShopOffer(env.prompter, env.clock).run(home), NewShopOffer::Outcome::Failed);
        QCOMPARE(env.prompter.messages.last().kind, PromptKind::Error);
        QVERIFY(env.prompter.lastText().startsWith(
            QStringLiteral("店铺数据建立失败，请检查文件夹 %1 是否可以写入。").arg(QDir::toNativeSeparators(home))));
        // The blocking file is left as it was, with no half-made shop beside it.
        QVERIFY(QFileInfo(env.home() + "/data").isFile());
    }

    // Whatever the umask, every file the program writes into its home folder is readable and
    // writable by its owner alone: the shop's files, the card note, kirn.ini written back, a
    // simulated card, the last login's name.
    void everyFileOfTheHomeIsTheOwnersAlone()
    {
        // With umask 0 the process masks nothing, so 0600 modes can only come from the program
        // itself; the guard restores the mask even when a check fails.
        const mode_t previous = ::umask(0);
        auto restoreMask = qScopeGuard([previous] { ::umask(previous); });
        TestEnvironment env(false);
        const QString home = env.home() + "/shop";
        QString error;
        QString adminPassword;
        QVERIFY2(createShop(home, true, QDate(2026, 12, 12), QString(), &adminPassword, &error), qPrintable(error));
        {
            // Each step in this block writes one of the files listed below, from the note and the
            // picture setting to the card and the login.
            UnsettledCardWrite note(home, QStringLiteral("单据ZD00000001卡付款"));
            QVERIFY(config::writePictureFile(home, QStringLiteral("/home/店/桌面.bmp")));
            cards::SimulatedCardStore store(home);
            QVERIFY2(store.create(QStringLiteral("member1"), cards::SimulatedCard::blank(QByteArray::fromHex("2B2B2B")), &error),
                     qPrintable(error));
            AppContext context(home, env.prompter, env.clock, env.desktop, QStringLiteral("owneronly"));
            QVERIFY2(db::open(db::fileForAlias(home, QStringLiteral("KIRNhair")), context.connectionName(), &error),
                     qPrintable(error));
            {
                Tfmlogin login(context);
                // The operator names are loaded before the login, as the start-up would do; an
                // accepted login writes lastlogin.txt.
                login.loadOperatorNames();
                login.findChild<QComboBox *>("cmbname")->setEditText(QString::fromUtf8(demo::CashierLogin));
                login.findChild<QLineEdit *>("edtpwd")->setText(QString::fromUtf8(demo::CashierPassword));
                login.findChild<QPushButton *>("btok")->click();
                QCOMPARE(login.result(), int(QDialog::Accepted));
            }
            QStringList files;
            // Hidden files and subfolders are included, so the cards folder is checked as well.
            QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << QDir(home).relativeFilePath(it.next());
            for (const char *name : {"kirn.ini", "kirnhair.db", "kirnhair.db-journal", "ICPWD.db", "help.htm",
                                     "card-unsettled.txt", "lastlogin.txt", "cards/member1.card"})
                QVERIFY2(files.contains(QLatin1String(name)), name);
            for (const QString &file : std::as_const(files)) {
                struct stat info;
                QCOMPARE(::stat(QFile::encodeName(QDir(home).filePath(file)).constData(), &info), 0);
                // Masking with 07777 keeps the permission, setuid, setgid and sticky bits; on
                // failure the file name is printed with its mode in octal.
                QVERIFY2((info.st_mode & 07777) == 0600, qPrintable(file + QString::number(info.st_mode & 07777, 8)));
            }
            db::close(context.connectionName());
        }
    }

    void createShopKeepsAnExistingShop()
    {
        TestEnvironment env; // kirn.ini and a database are there already
        const QByteArray ini = [&] {
            QFile f(config::iniPath(env.home()));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QString error;
        QString adminPassword;
        // createShop must refuse a home that already holds a shop, report why, and leave both the
        // member table and the ini byte for byte unchanged.
        QVERIFY(!createShop(env.home(), true, QDate(2026, 12, 12), QString(), &adminPassword, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(env.scalar("SELECT count(*) FROM Member").toInt(), 0);
        QFile f(config::iniPath(env.home()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), ini);
    }
};

// QTEST_MAIN creates the application object that the login dialog and the main window need.
QTEST_MAIN(TestNewShop)
#include "tst_newshop.moc"
