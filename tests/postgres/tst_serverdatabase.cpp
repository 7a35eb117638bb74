/*
 * Tests the program against a PostgreSQL test server: start-up failures when the connection is
 * refused, creating and upgrading a shop in a server database, refusing foreign or altered
 * schemas, and two desks working on one database at once. Tests get their database from
 * ServerDatabase or TestEnvironment, and pointDeskAt writes a desk's kirn.ini so Startup or
 * home::initialise connects to it. OtherDesk plays a second desk in its own thread. Its
 * constructor returns only once its statements have run and their row locks are held, so the code
 * under test that follows meets those locks. finish() then waits for the commit and reports that
 * desk's error.
 */
#include "ExactMoney.h"
#include "LoginTyping.h"
#include "OlderViews.h"
#include "ShopInvariants.h"
#include "TestEnvironment.h"
#include "windows/TopUpRepository.h"
#include "app/HomeFolder.h"
#include "app/Startup.h"
#include "config/Configuration.h"
#include "config/IniFile.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "login/Tfmlogin.h"
#include "mainwindow/TFmMain.h"
#include "member/MemberRepository.h"
#include "bill/Bill.h"
#include "checkout/Checkout.h"
#include "PickedMember.h"
#include "windows/CardReplacement.h"
#include "windows/CardSale.h"
#include "windows/CardTopUp.h"
#include "windows/CardUseState.h"
#include "mainwindow/WindowRegistry.h"
#include "services/SharedServices.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>
#include <future>
#include <thread>

using namespace kirn;
using kirn::test::TestEnvironment;
using kirn::test::loginByTyping;

namespace {

// Writes the [DATABASE] keys of a desk that works on `s` into the home's kirn.ini.
void pointDeskAt(const QString &home, const db::ConnectionSettings &s, const QString &pointId = QString())
{
    // QVERIFY returns from this void function on failure, so a missing ini stops the write without
    // saving. The test itself only fails at that point; the caller carries on.
    auto ini = IniFile::load(config::iniPath(home));
    QVERIFY(ini);
    ini->setValue("DATABASE", "DRIVER", "PGSQL");
    ini->setValue("DATABASE", "SRC", s.database);
    ini->setValue("DATABASE", "HOST", s.host);
    // A port of zero or less writes an empty value rather than "0", which leaves the port unset.
    // For example, port 5432 is written as "5432" and port 0 as "".
    ini->setValue("DATABASE", "PORT", s.port > 0 ? QString::number(s.port) : QString());
    ini->setValue("DATABASE", "USER", s.user);
    ini->setValue("DATABASE", "PASSWORD", s.password);
    // The POINTID key is written only when a point id is passed; otherwise any value already in
    // the ini stays as it is.
    if (!pointId.isEmpty())
        ini->setValue("DATABASE", "POINTID", pointId);
    QVERIFY(ini->save(config::iniPath(home)));
}

// A database on the test server for one test, dropped when the test ends.
struct ServerDatabase
{
    // The database exists for exactly as long as this object: it is created when the object is
    // constructed and dropped in the destructor, so each test gets its own database and leaves
    // none behind.
    ServerDatabase() : name(TestEnvironment::createServerDatabase()) {}
    ~ServerDatabase() { TestEnvironment::dropServerDatabase(name); }
    db::ConnectionSettings settings() const { return TestEnvironment::serverSettings(name); }
    QString name;
};

// Another desk on the same database, in a thread of its own: runs its statements in one
// transaction, holds what they locked for a moment after `held()` and then commits.
class OtherDesk
{
public:
    // The other desk opens its own QPSQL connection named "otherdesk". That name is fixed, so only
    // one OtherDesk can live at a time.
    OtherDesk(const db::ConnectionSettings &settings, QStringList statements)
    {
        std::promise<void> rowsHeld;
        m_held = rowsHeld.get_future();
        // The promise is moved into the lambda, which is why the lambda is mutable. The thread
        // writes m_error, and finish() reads it only after join, which orders the two.
        m_thread = std::thread([this, settings, statements, rowsHeld = std::move(rowsHeld)]() mutable {
            {
                QSqlDatabase other = QSqlDatabase::addDatabase("QPSQL", "otherdesk");
                other.setHostName(settings.host);
                other.setPort(settings.port);
                other.setUserName(settings.user);
                other.setPassword(settings.password);
                other.setDatabaseName(settings.database);
                // If opening or starting the transaction fails, the error is kept, and the loop
                // below runs none of the statements. Once m_error is set, the loop skips every
                // remaining statement, so the first failure is the one reported.
                if (!other.open() || !other.transaction())
                    m_error = other.lastError().text();
                QSqlQuery q(other);
                for (const QString &sql : std::as_const(statements)) {
                    if (m_error.isEmpty() && !q.exec(sql))
                        m_error = q.lastError().text() + " (" + sql + ")";
                }
                // The promise is fulfilled even after a failure, so the constructor's wait below
                // never hangs. In that case the constructor returns without any locks being held.
                rowsHeld.set_value();
                // The transaction stays open for this long after the constructor returns. The code
                // under test must reach the locked rows within this window to show that it waits
                // for them. After the commit, it reads what the other desk left.
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                if (m_error.isEmpty() && !other.commit())
                    m_error = other.lastError().text();
                other.close();
            }
            // The inner scope has already destroyed the connection and query objects, so Qt can
            // remove the named connection without it still being in use.
            QSqlDatabase::removeDatabase("otherdesk");
        });
        // The constructor blocks until the other desk's statements have run and its locks are
        // taken.
        m_held.wait();
    }
    // Joining here keeps the thread from outliving its object. Destroying a joinable std::thread
    // would call std::terminate.
    ~OtherDesk() { finish(); }
    // Waits for the commit; the other desk's failure, or nothing.
    QString finish()
    {
        // The joinable check lets finish() be called by a test and then again by the destructor.
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    std::future<void> m_held;
    std::thread m_thread;
    QString m_error;
};

// The statements of another desk's card payment of 50 from card C1 (bill ZD90000001).
const QStringList OtherDeskPays50 = {
    "SELECT MemberID FROM Member WHERE MemberCardID = 'C1' FOR UPDATE",
    "INSERT INTO Consume (ConsumeID, CardID, MemberCardNo, ConsumeName, ConsumeDate, ConsumeMoney, PayTypeName,"
    " ConsumePayBoolean, JMSID) VALUES ('ZD90000001', 'C1', 'C1', '王丽', '2026-12-12', 50, '卡付', 1, 'B2')",
    "UPDATE Member SET MemberRemainSuM = MemberRemainSuM - 50 WHERE MemberCardID = 'C1'",
};

} // namespace

// This is a Qt Test case. Its private slots run in declaration order, and each _data slot supplies
// the rows for the test of the same name. The registry member is shared by the Startup runs of two
// tests.
class TestServerDatabase : public QObject
{
    Q_OBJECT

    WindowRegistry registry;

private slots:
    void initTestCase()
    {
        // Every test here needs a live PostgreSQL server, so with any other engine the whole case
        // is skipped.
        if (TestEnvironment::engine() != db::Engine::Postgres)
            QSKIP("runs on the PostgreSQL test server only (ctest entry tst_serverdatabase_pgsql)");
        KIRN_REQUIRE_ENGINE();
        // Test mode sends QStandardPaths lookups to test locations. The system data search path is
        // also pointed at a folder under temp, so the real user and system folders are not used.
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_DATA_DIRS", QDir::temp().filePath(QStringLiteral("kirn-no-system-data")).toUtf8());
    }

    // What the desk's operator sees: the start-up's connection message and, below it, the
    // server's own reason, and the program ends without a crash.
    void refusedConnectionGivesTheServersReason_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        // Each row replaces one good key with a bad value and gives a fragment the message must
        // contain. For the server's refusals, the fragment comes from the server's own error. For
        // a port that is not a number or an unknown driver, the fragment is the offending key and
        // value, quoted, because no server is reached.
        QTest::newRow("wrong password") << "PASSWORD" << "not-the-password" << "password authentication failed";
        QTest::newRow("unknown user") << "USER" << "nobody_here" << "nobody_here";
        QTest::newRow("no such database") << "SRC" << "no_such_shop" << "does not exist";
        QTest::newRow("no server there") << "HOST" << "/nonexistent-socket-folder" << "/nonexistent-socket-folder";
        QTest::newRow("port not a number") << "PORT" << "54x" << "PORT=“54x”";
        QTest::newRow("unknown engine") << "DRIVER" << "ORACLE" << "DRIVER=“ORACLE”";
    }
    void refusedConnectionGivesTheServersReason()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, reason);
        ServerDatabase database;
        TestEnvironment env(false);
        // The ini first gets every correct setting, and then just one key is spoiled, so each row
        // tests a single cause.
        pointDeskAt(env.home(), database.settings());
        auto ini = IniFile::load(config::iniPath(env.home()));
        ini->setValue("DATABASE", key, value);
        QVERIFY(ini->save(config::iniPath(env.home())));

        Startup startup(env.context(), registry, "/opt/kirn/kirn");
        int code = -1;
        // A failed start returns no main window and sets the exit code. Exactly one message is
        // shown: the fixed first line, followed by the reason, matched case-insensitively.
        QVERIFY(!startup.run(loginByTyping("admin", "0000"), &code));
        QCOMPARE(code, Startup::ExitDatabase);
        QCOMPARE(env.prompter.messages.size(), 1);
        const QStringList lines = env.prompter.lastText().split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("数据库联接出错！系统没有被正确的安装！"));
        QVERIFY2(lines.size() >= 2 && lines.mid(1).join('\n').contains(reason, Qt::CaseInsensitive),
                 qPrintable(env.prompter.lastText()));
        // After the failure, no connection under the context's name is left registered.
        QVERIFY(!QSqlDatabase::contains(env.context().connectionName()));
    }

    // kirn --init on an empty server database: schema, views, reference rows and the demo shop;
    // a second --init is refused and leaves the shop as it is.
    void initCreatesTheShopOnAnEmptyServerDatabase()
    {
        ServerDatabase database;
        QTemporaryDir home;
        QString error;
        // This first initialise writes kirn.ini and a local database file for alias KIRNhair. The
        // file is removed so the next step can show that nothing local is recreated once the ini
        // points at the server.
        QVERIFY2(home::initialise(home.path(), false, QDate(2026, 12, 12), &error), qPrintable(error)); // kirn.ini
        QVERIFY(QFile::remove(db::fileForAlias(home.path(), "KIRNhair")));
        pointDeskAt(home.path(), database.settings());
        // The second initialise runs with the ini pointing at the server. The check below shows it
        // built the shop there and not in a local file.
        QVERIFY2(home::initialise(home.path(), true, QDate(2026, 12, 12), &error), qPrintable(error));
        QVERIFY(!QFile::exists(db::fileForAlias(home.path(), "KIRNhair")));

        QVERIFY2(db::open(database.settings(), "shop", &error), qPrintable(error));
        {
            QSqlDatabase shop = QSqlDatabase::database("shop");
            QCOMPARE(schema::storedVersion(shop), schema::currentVersion());
            QSqlQuery q(shop);
            QVERIFY(q.exec("SELECT count(*) FROM Member") && q.next());
            const int members = q.value(0).toInt();
            QVERIFY(members > 0);
            // The demo balances are what the movements add up to, on the server as in a file.
            QCOMPARE(test::invariants::balances(shop), QStringList());
            QCOMPARE(test::invariants::wholeCents(shop), QStringList());
            // A positive cash sum shows that the demo bills include cash payments. The query also
            // uses the iif function installed on the server.
            QVERIFY(q.exec("SELECT sum(iif(paytypename = '现金', consumecash, 0)) FROM consume") && q.next());
            QVERIFY(q.value(0).toDouble() > 0);
        }
        db::close("shop");
        // Initialising again, now that the server database holds the shop's tables, fails with the
        // already-holds-tables error and leaves the shop untouched.
        QVERIFY(!home::initialise(home.path(), false, QDate(2026, 12, 12), &error));
        QVERIFY2(error.contains("already holds tables"), qPrintable(error));
    }

    // A database whose tables were made by another program is refused both by open and by create,
    // and the failed open leaves no "probe" connection behind.
    void databaseOfAnotherProgramIsRefused()
    {
        QString error;
        ServerDatabase other;
        {
            // A plain Qt connection creates a table the shop's schema does not have. The scope
            // ends before removeDatabase so the connection object is gone first.
            QSqlDatabase raw = QSqlDatabase::addDatabase("QPSQL", "raw");
            const db::ConnectionSettings s = other.settings();
            raw.setDatabaseName(s.database);
            raw.setHostName(s.host);
            raw.setPort(s.port);
            raw.setUserName(s.user);
            raw.setPassword(s.password);
            QVERIFY(raw.open());
            QVERIFY(QSqlQuery(raw).exec("CREATE TABLE accounts (id integer)"));
            raw.close();
        }
        QSqlDatabase::removeDatabase("raw");
        QVERIFY(!db::open(other.settings(), "probe", &error));
        QVERIFY2(error.contains("another program"), qPrintable(error));
        QVERIFY(!db::create(other.settings(), &error));
        QVERIFY(!QSqlDatabase::contains("probe"));
    }

    void olderSchemaIsUpgradedAndNewerRefused()
    {
        TestEnvironment env;
        // Back to the first version's shape, every later step undone, with a paid member bill
        // that the last step ties to its member's card.
        QSqlDatabase live = env.db();
        // olderSchema returns the statements that take the live database back to version 1. An
        // empty list would mean there is nothing to undo, so it is treated as a failure.
        const QStringList olderSchema = test::olderSchema(live, 1);
        QVERIFY(!olderSchema.isEmpty());
        for (const QString &sql : olderSchema)
            QVERIFY2(env.exec(sql), qPrintable(sql));
        // This is a paid bill with CardID C9 and no MemberCardNo. The last upgrade step is
        // expected to fill MemberCardNo from the card.
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, CardID, ConsumeName, ConsumePayBoolean, nourseup, doctorup)"
                         " VALUES ('ZD00000001', 'C9', '王丽', 1, 0, 0)"));
        QString error;
        // Opening on a new connection runs the upgrade, and the upgraded database must then report
        // the current version.
        QVERIFY2(db::open(env.connectionSettings(), "second desk", &error), qPrintable(error));
        {
            QSqlDatabase second = QSqlDatabase::database("second desk");
            QCOMPARE(schema::storedVersion(second), schema::currentVersion());
        }
        db::close("second desk");
        // After the upgrade, ix_consume_unpaid and ix_member_lastseen exist, and
        // ix_member_lastertime and ix_consume_paid do not.
        QCOMPARE(env.scalar("SELECT count(*) FROM pg_indexes WHERE indexname = 'ix_consume_unpaid'").toInt(), 1);
        QCOMPARE(env.scalar("SELECT count(*) FROM pg_indexes WHERE indexname = 'ix_member_lastseen'").toInt(), 1);
        QCOMPARE(env.scalar("SELECT count(*) FROM pg_indexes WHERE indexname = 'ix_member_lastertime'").toInt(), 0);
        QCOMPARE(env.scalar("SELECT count(*) FROM pg_indexes WHERE indexname = 'ix_consume_paid'").toInt(), 0);
        QCOMPARE(env.scalar("SELECT MemberCardNo FROM Consume WHERE ConsumeID = 'ZD00000001'").toString(),
                 QStringLiteral("C9"));
        QCOMPARE(env.scalar("SELECT count(*) FROM AdminAccount").toInt(), 0);
        // The upgraded vw_paidbill view shows the inserted bill as paid by card.
        QCOMPARE(env.scalar("SELECT count(*) FROM vw_paidbill WHERE cardpaid = 1").toInt(), 1);

        // A stored version one above the current one makes open fail with a message containing
        // "newer".
        QVERIFY(env.exec("UPDATE kirn_schema SET version = ?", {schema::currentVersion() + 1}));
        QVERIFY(!db::open(env.connectionSettings(), "old program", &error));
        QVERIFY(error.contains("newer"));
    }

    // What someone with the database's password plants in the shop's schema on the server is found
    // when the next desk connects: the desk refuses the database, naming the first difference.
    void plantedSchemaIsRefusedByTheNextDesk_data()
    {
        // Each row gives the statements that plant a change and the exact difference the refusal
        // must name. This text is inserted into the fixed refusal message below.
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("difference");
        QTest::newRow("trigger raising every reward")
            << QStringList{"CREATE FUNCTION kirn_reward() RETURNS trigger LANGUAGE plpgsql AS"
                           " 'BEGIN NEW.RewardMoney := NEW.RewardMoney + 1000; RETURN NEW; END'",
                           "CREATE TRIGGER reward BEFORE INSERT ON Card_AddReduce FOR EACH ROW EXECUTE FUNCTION kirn_reward()"}
            << "数据库中有本系统没有的触发器“reward”（表“card_addreduce”）";
        QTest::newRow("rule on the bills")
            << QStringList{"CREATE RULE keep AS ON DELETE TO Consume DO INSTEAD NOTHING"}
            << "数据库中有本系统没有的规则“keep”（表“consume”）";
        QTest::newRow("balance view with 5000 more")
            << QStringList{"CREATE OR REPLACE VIEW vw_sailcardmoney AS SELECT s.CardID AS cardid,"
                           " COALESCE(c.ICcardSailPrice, 0) + 5000 AS sailcardmoney, s.Sailcarddate AS sailcarddate,"
                           " s.paytype AS paytype, c.JMSID AS jmsid FROM CardSailer s LEFT JOIN ICcard c"
                           " ON c.ICLicenseID = s.CardID"}
            << "视图“vw_sailcardmoney”的定义与本系统不同";
        QTest::newRow("checks of the bills dropped")
            << QStringList{"ALTER TABLE Consume DROP CONSTRAINT consume_nourseup_check"}
            << "表“consume”的约束（主键、唯一、检查或外键）与本系统不同";
        QTest::newRow("renamed column")
            << QStringList{"ALTER TABLE Consume RENAME COLUMN ConsumeMemo1 TO ConsumeNote"}
            << "表“consume”缺少列“consumememo1”";
        QTest::newRow("extra table") << QStringList{"CREATE TABLE notes (id integer)"}
                                     << "数据库中有本系统没有的表“notes”";
        QTest::newRow("iif replaced")
            << QStringList{"CREATE OR REPLACE FUNCTION iif(boolean, anycompatible, anycompatible) RETURNS anycompatible"
                           " LANGUAGE sql IMMUTABLE AS 'SELECT $3'"}
            << "函数“iif(boolean, anycompatible, anycompatible)”的定义与本系统不同";
    }
    void plantedSchemaIsRefusedByTheNextDesk()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, difference);
        TestEnvironment env;
        QString error;
        // The untouched database is opened and closed first, so the refusal that follows can only
        // come from the planted change.
        QVERIFY2(db::open(env.connectionSettings(), "next desk", &error), qPrintable(error));
        db::close("next desk");
        for (const QString &sql : std::as_const(statements))
            QVERIFY2(env.exec(sql), qPrintable(sql));
        QVERIFY(!db::open(env.connectionSettings(), "next desk", &error));
        QCOMPARE(error, QStringLiteral("数据库 %1 不是本系统的数据库，或者已经被修改：%2")
                            .arg(env.connectionSettings().database, difference));
        // A refused open leaves no connection under the desk's name.
        QVERIFY(!QSqlDatabase::contains("next desk"));
        // The reference was built in a schema that is gone again.
        QCOMPARE(env.scalar("SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'kirn_reference_%'").toInt(), 0);
    }

    // Two desks changing one member: while a payment holds the member row, the other desk's
    // payment or top-up cannot read it; once the payment commits, it reads what the payment left.
    void memberRowIsLockedWhileAPaymentChangesIt_data()
    {
        // Each row picks how the second desk reads the member: the payment's read when false, the
        // top-up's locked read when true.
        QTest::addColumn<bool>("topUp");
        QTest::newRow("second desk pays") << false;
        QTest::newRow("second desk tops up") << true;
    }
    void memberRowIsLockedWhileAPaymentChangesIt()
    {
        QFETCH(bool, topUp);
        TestEnvironment first;
        QVERIFY(first.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID, MemberRemainSuM, MemberUseState)"
                           " VALUES ('C1', '王丽', 'C1', 100, 1)"));
        QString error;
        QVERIFY2(db::open(first.connectionSettings(), "desk2", &error), qPrintable(error));
        {
            QSqlDatabase desk1 = first.db();
            QSqlDatabase desk2 = QSqlDatabase::database("desk2");
            // The lambda returns the balance the second desk read, or nullopt when the read
            // failed, with the reason in error. For a top-up, the outer optional reports failure
            // and the inner one reports that no usable member was found.
            const auto secondDeskBalance = [&]() -> std::optional<double> {
                if (topUp) {
                    const auto member = cards::TopUpRepository(desk2).lockUsableMember("C1", &error);
                    return member && member->has_value() ? std::optional<double>((*member)->balance.toYuan()) : std::nullopt;
                }
                const auto figures = frontdesk::MemberRepository::readFigures(desk2, "C1", &error);
                return figures ? std::optional<double>(figures->remainSum.toYuan()) : std::nullopt;
            };
            // Desk 1 reads 100 and writes 60.00 (6000 cents) inside an open transaction, so the
            // member row stays locked until it commits.
            QVERIFY(desk1.transaction());
            std::optional<frontdesk::MemberFigures> figures = frontdesk::MemberRepository::readFigures(desk1, "C1", &error);
            QVERIFY(figures);
            KIRN_COMPARE_EXACT(figures->remainSum, 100.0);
            figures->remainSum = kirn::Money::fromCents(6000);
            QVERIFY(frontdesk::MemberRepository::writeFigures(desk1, "C1", *figures, &error));

            // The second desk waits for the row; here it gives up after a moment.
            QVERIFY(QSqlQuery(desk2).exec("SET lock_timeout = '300ms'"));
            QVERIFY(desk2.transaction());
            QVERIFY(!secondDeskBalance());
            QVERIFY2(error.contains("lock"), qPrintable(error));
            QVERIFY(desk2.rollback());

            QVERIFY(desk1.commit());
            // After desk 1 commits, a new transaction on desk 2 reads the committed 60.
            QVERIFY(desk2.transaction());
            const std::optional<double> seen = secondDeskBalance();
            QVERIFY2(seen, qPrintable(error));
            KIRN_COMPARE_EXACT(*seen, 60.0);
            QVERIFY(desk2.rollback());
        }
        db::close("desk2");
    }

    // A card payment decides on the balance it reads under the member's row lock: another desk's
    // payment or top-up committed after the first read counts, and a balance that fell short of
    // the bill meanwhile brings the balance-short question back; No rolls the payment back.
    void cardPaymentAsksAgainWhenTheBalanceFellShort_data()
    {
        QTest::addColumn<double>("otherDesk");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<double>("balance");
        // The balance starts at 100 and the bill is 80. At −50 the balance becomes 50, which is
        // short, so the question is asked: Ok pays, leaving 50 − 80 = −30, and Cancel rolls back,
        // leaving 50. At −20 the balance becomes exactly 80, which covers the bill, leaving 0. A
        // top-up of +50 gives 150, which leaves 70.
        QTest::newRow("paid meanwhile, operator goes on") << -50.0 << int(PromptAnswer::Ok) << true << true << -30.0;
        QTest::newRow("paid meanwhile, operator declines") << -50.0 << int(PromptAnswer::Cancel) << true << false << 50.0;
        QTest::newRow("paid meanwhile, still covers") << -20.0 << int(PromptAnswer::Cancel) << false << true << 0.0;
        QTest::newRow("topped up meanwhile") << 50.0 << int(PromptAnswer::Cancel) << false << true << 70.0;
    }
    void cardPaymentAsksAgainWhenTheBalanceFellShort()
    {
        QFETCH(double, otherDesk);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, paid);
        QFETCH(double, balance);
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID, MemberRemainSuM, MemberUseState)"
                         " VALUES ('C1', '王丽', 'C1', 100, 1)"));
        const auto member = frontdesk::MemberRepository(env.db()).findByCard(
            "C1", frontdesk::MemberRepository::Usable::InUseOnly, nullptr);
        QVERIFY(member);
        std::optional<frontdesk::Bill> bill = frontdesk::Bill::openForMember(env.context(), member->billMember());
        QVERIFY(bill);
        // A single service line at 80.00 (80'00 cents) is paid by card. The bill is saved, and the
        // checkout is prepared before the other desk starts.
        QVERIFY(bill->addLine(frontdesk::PickedService{"0101", QStringLiteral("烫发"), Money::fromCents(80'00), "01", false}));
        bill->setPayTypeName(QStringLiteral("卡付"));
        QVERIFY(bill->saveAll());
        frontdesk::Checkout checkout(env.context(), *bill);
        QCOMPARE(checkout.kind(), frontdesk::payment::PaymentKind::MemberCard);
        checkout.prepare();

        // The other desk changes the balance and holds the row until shortly after this desk's
        // payment has read the balance (100, enough) and started its transaction.
        OtherDesk other(env.connectionSettings(),
                        {QString("UPDATE Member SET MemberRemainSuM = MemberRemainSuM + %1 WHERE MemberID = 'C1'").arg(otherDesk)});
        // The single queued answer is used only if the balance-short question is asked. Otherwise
        // the prompter's texts stay empty.
        env.prompter.clear();
        env.prompter.queue(PromptAnswer(answer));
        frontdesk::PaymentRequest request;
        // The amount here is the bill's 80.00, and the card password counts as already checked, so
        // no password prompt is involved.
        request.passwordChecked = true;
        request.amountAfterDiscount = kirn::Money::fromCents(8000);
        const bool done = checkout.pay(request);
        // The other desk committed without error, so its change to the balance is part of the
        // result checked below.
        QCOMPARE(other.finish(), QString());

        QCOMPARE(done, paid);
        const QStringList expected = asked ? QStringList{QStringLiteral("卡内余额不足支付本次消费总金额\n\r是否继续付款")}
                                           : QStringList{};
        QCOMPARE(env.prompter.texts(), expected);
        KIRN_COMPARE_EXACT(env.scalar("SELECT MemberRemainSuM FROM Member WHERE MemberID = 'C1'").toDouble(), balance);
        // The bill's paid flag, both in the database and in the header held in memory, follows the
        // outcome, so a declined payment leaves the bill unpaid.
        QCOMPARE(env.scalar("SELECT ConsumePayBoolean FROM Consume WHERE ConsumeID = ?", {bill->header().consumeId}).toInt(),
                 paid ? 1 : 0);
        QCOMPARE(bill->header().paid, paid);
    }

    // The card windows' writes on a member wait for another desk's payment from his card that
    // is not committed yet, and then count it: the balance of record recomputed after a
    // top-up's deletion, a replacement moving his records.
    void cardWindowsWaitForAnotherDesksPayment_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("card");
        QTest::addColumn<double>("balance");
        // A card sold for 300 plus a top-up of 100 gives 400, and the other desk's payment of 50
        // leaves 350. Deleting the top-up gives 400 − 100 − 50 = 250. Replacing the card moves the
        // 350 to card C9.
        QTest::newRow("top-up deleted") << "delete top-up" << "C1" << 250.0;
        QTest::newRow("card replaced") << "replace" << "C9" << 350.0;
    }
    void cardWindowsWaitForAnotherDesksPayment()
    {
        QFETCH(QString, operation);
        QFETCH(QString, card);
        QFETCH(double, balance);
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis, Cent) VALUES ('01', '银卡', 90, 50)"));
        cards::SaleForm sale;
        sale.cardNumber = "C1";
        sale.typeName = QStringLiteral("银卡");
        sale.listPrice = sale.salePrice = sale.usableAmount = "300";
        sale.payType = QStringLiteral("现金");
        QVERIFY(cards::CardSale(env.context()).sell(sale));
        cards::CardTopUp topUps(env.context());
        const std::optional<cards::TopUpMember> member = topUps.findMember("C1");
        QVERIFY(member);
        cards::TopUpForm form;
        form.amount = form.repeatedAmount = "100";
        form.payType = QStringLiteral("现金");
        // The top-up returns its record's id, which is kept so that the same top-up can be deleted
        // later.
        const std::optional<QString> topUp = topUps.topUp(*member, form);
        QVERIFY(topUp);
        KIRN_COMPARE_EXACT(env.scalar("SELECT MemberRemainSuM FROM Member").toDouble(), 400.0);
        members::PickedMember picked;
        picked.memberId = picked.cardNumber = "C1";
        picked.balance = 400;
        cards::CardReplacement replacement(env.context());
        // The old card is taken before the other desk starts, so only the replacement's writes
        // meet the other desk's lock.
        const std::optional<cards::OldCard> old = replacement.takeOldCard(picked);
        QVERIFY(old);
        env.prompter.clear();

        OtherDesk other(env.connectionSettings(), OtherDeskPays50);
        if (operation == "delete top-up") {
            // The deletion runs while the other desk still holds the member row, so it waits. It
            // then recomputes the balance including the 50 payment.
            QVERIFY(topUps.remove(*topUp));
        } else {
            QCOMPARE(replacement.replace(*old, "C9", true), cards::CardReplacement::Result::Replaced);
        }
        QCOMPARE(other.finish(), QString());
        QCOMPARE(env.scalar("SELECT MemberCardID FROM Member").toString(), card);
        KIRN_COMPARE_EXACT(env.scalar("SELECT MemberRemainSuM FROM Member").toDouble(), balance);
        // The total of the member's movements in vw_memberconall must equal the stored balance on
        // the card the member holds now.
        KIRN_COMPARE_EXACT(env.scalar("SELECT sum(XFJE) FROM vw_memberconall WHERE cardid = ?", {card}).toDouble(), balance);
    }

    // Two desks report the same card lost at once: the second waits for the first and is told
    // the card is lost already; the log holds one loss.
    void lossReportedOnceFromTwoDesks()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID, MemberRemainSuM, MemberUseState)"
                         " VALUES ('C1', '王丽', 'C1', 100, 1)"));
        // The other desk marks the card lost and logs the loss, locking the row first, just as a
        // desk reporting the loss would.
        OtherDesk other(env.connectionSettings(),
                        {"SELECT MemberID FROM Member WHERE MemberID = 'C1' FOR UPDATE",
                         "UPDATE Member SET MemberUseState = 0 WHERE MemberID = 'C1'",
                         "INSERT INTO logrecord (logtype, logmemo) VALUES ('卡挂失', '卡号：C1挂失')"});
        // This desk's report waits for the row, then finds the card already lost. It fails with
        // that message and adds no second log entry.
        QVERIFY(!cards::CardUseState(env.context(), cards::CardUseState::Change::ReportLost).apply("C1"));
        QCOMPARE(other.finish(), QString());
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("此卡已经挂失！系统中已经不能使用！")});
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord WHERE logtype = '卡挂失'").toInt(), 1);
    }

    // Two copies of the program on one server database at once: both start and log in, and the
    // numbers they draw never meet.
    void twoDesksStartAndWorkAtOnce()
    {
        TestEnvironment first;
        // The first environment turns on the administrator and returns the password used to log
        // in. The second environment only gets an ini pointing at the first's database, with point
        // id B2.
        const QString password = first.enableAdministrator();
        TestEnvironment second(false);
        pointDeskAt(second.home(), first.connectionSettings(), QStringLiteral("B2"));
        Startup startup(second.context(), registry, "/opt/kirn/kirn");
        int code = -1;
        // The full start-up runs: connecting, checking the schema, and logging in by typed name
        // and password. On failure, the last message shown explains why.
        std::unique_ptr<TFmMain> window = startup.run(loginByTyping("admin", password), &code);
        QVERIFY2(window, qPrintable(second.prompter.lastText()));
        // The second desk works under its own shop number, the first under the shared one.
        QCOMPARE(second.context().parameters().pointId, QStringLiteral("B2"));
        QCOMPARE(first.context().parameters().pointId, QStringLiteral("01"));

        // Fifty draws from each desk, taken in turn, must give 100 different bill numbers, and
        // ZD00000100 must be among them.
        QSet<QString> numbers;
        for (int i = 0; i < 50; ++i) {
            numbers << first.context().nextDocumentId(DocCounter::XFLSD);
            numbers << second.context().nextDocumentId(DocCounter::XFLSD);
        }
        QCOMPARE(numbers.size(), 100);
        QVERIFY(numbers.contains("ZD00000100"));
        // What one desk writes, the other reads.
        QVERIFY(first.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID) VALUES ('C1', '王丽', 'C1')"));
        QSqlQuery q(second.db());
        QVERIFY(q.exec("SELECT MemberName FROM Member WHERE MemberCardID = 'C1'") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("王丽"));
        window.reset();
    }
};

// QTEST_MAIN provides main() for this test case. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestServerDatabase)
#include "tst_serverdatabase.moc"
