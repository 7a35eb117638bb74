// A server restart or a network drop in the middle of the day: the desk's server is stopped and
// started again between two operations, and killed while an operation runs, before and after it
// wrote the card. Whatever the operation had written is gone with the server's rollback and
// nothing of it is written afterwards; the operator is told that the connection broke, with the
// reason; the connection comes back by itself for the next operation, under the same login and
// the same open windows.

#include "CardTestRig.h"
#include "LoginTyping.h"
#include "MoneyPaths.h"
#include "OwnPostgresServer.h"
#include "ShopInvariants.h"
#include "TestEnvironment.h"

#include "app/Startup.h"
#include "cardlayer/CardLayout.h"
#include "db/ServerConnection.h"
#include "login/Tfmlogin.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"
#include "windows/Tfmadd_money1.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <future>
#include <memory>

using namespace kirn;
using namespace kirn::test;

namespace {

// What a card counts as holding: blank until issued; an issued card's number and account.
QString cardState(CardTestRig &rig, const QString &name)
{
    const std::optional<cards::SimulatedCard> card = rig.card(name);
    if (!card)
        return QStringLiteral("missing");
    const cards::layout::CardContents contents = cards::layout::decode(card->memory());
    if (!contents.issued)
        return QStringLiteral("blank");
    const cards::layout::AccountValues account = contents.settledValues();
    return QStringLiteral("issued %1 payments %2 balance %3 spending %4 points %5")
        .arg(contents.number)
        .arg(account.payments)
        .arg(account.balance)
        .arg(account.spending)
        .arg(account.points);
}

// The lines the operator was shown, and whether one of them says the connection broke with a
// reason after it.
bool toldTheConnectionBroke(const ScriptedPrompter &prompter)
{
    for (const QString &text : prompter.texts()) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        const int at = lines.indexOf(db::connectionLostMessage());
        if (at >= 0 && at + 1 < lines.size() && !lines.at(at + 1).trimmed().isEmpty())
            return true;
    }
    return false;
}

// Another desk holding every member row and the counter row in a transaction of its own, in a
// thread of its own: an operation that goes to change them waits. As soon as one waits, the
// server is killed.
class KillWhileWaiting
{
public:
    KillWhileWaiting(OwnPostgresServer &server, const db::ConnectionSettings &settings)
    {
        std::promise<void> held;
        std::future<void> rowsHeld = held.get_future();
        m_thread.reset(QThread::create([this, &server, settings, held = std::move(held)]() mutable {
            hold(server, settings, held);
        }));
        m_thread->start();
        rowsHeld.wait();
    }
    ~KillWhileWaiting() { m_thread->wait(); }

    // Waits for the other desk; what went wrong there, or nothing.
    QString finish()
    {
        m_thread->wait();
        return m_error;
    }

private:
    void hold(OwnPostgresServer &server, const db::ConnectionSettings &settings, std::promise<void> &held)
    {
        const QString name = QStringLiteral("otherdesk");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            other.setHostName(settings.host);
            other.setPort(settings.port);
            other.setUserName(settings.user);
            other.setPassword(settings.password);
            other.setDatabaseName(settings.database);
            QSqlQuery q(other);
            if (!other.open() || !other.transaction() || !q.exec("SELECT MemberID FROM Member FOR UPDATE")
                || !q.exec("SELECT XFLSD FROM DJBH FOR UPDATE"))
                m_error = other.lastError().text() + q.lastError().text();
            held.set_value();
            bool waiting = false;
            QElapsedTimer clock;
            clock.start();
            while (m_error.isEmpty() && !waiting && clock.elapsed() < 30000) {
                waiting = q.exec("SELECT count(*) FROM pg_locks WHERE NOT granted") && q.next() && q.value(0).toInt() > 0;
                if (!waiting)
                    QThread::msleep(20);
            }
            if (m_error.isEmpty() && !waiting)
                m_error = QStringLiteral("the operation never waited for the rows");
            if (!server.kill())
                m_error += QStringLiteral(" kill: ") + server.lastOutput();
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::unique_ptr<QThread> m_thread;
    QString m_error;
};

} // namespace

class TestConnectionLoss : public QObject
{
    Q_OBJECT

    std::unique_ptr<OwnPostgresServer> m_server;
    WindowRegistry m_registry;

    // A shop on the server, built through the real operations, the reader empty.
    struct Shop
    {
        explicit Shop(OwnPostgresServer &server)
            : env(server.settings())
            , rig(env, CardTestRig::Reader::Simulated)
        {
            QString error;
            built = campaign::buildShop(env, rig, &error);
            if (!built)
                qWarning().noquote() << "shop not built:" << error;
        }
        TestEnvironment env;
        CardTestRig rig;
        bool built = false;
    };

private slots:
    void initTestCase()
    {
        if (TestEnvironment::engine() != db::Engine::Postgres)
            QSKIP("runs on the PostgreSQL test server only (ctest entry tst_connectionloss_pgsql)");
        KIRN_REQUIRE_ENGINE();
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_DATA_DIRS", QDir::temp().filePath(QStringLiteral("kirn-no-system-data")).toUtf8());
        m_server = std::make_unique<OwnPostgresServer>();
        if (!m_server->unavailableReason().isEmpty())
            QSKIP(qPrintable(m_server->unavailableReason()));
    }

    // The server goes down and comes back while the desk is idle, shut down by its administrator
    // or stopped as by a crash: the next payment goes through without a word, on a connection
    // opened again before it.
    void serverRestartedBetweenTwoPayments_data()
    {
        QTest::addColumn<bool>("crash");
        QTest::newRow("shut down and started again") << false;
        QTest::newRow("killed and started again") << true;
    }
    void serverRestartedBetweenTwoPayments()
    {
        QFETCH(bool, crash);
        Shop shop(*m_server);
        QVERIFY(shop.built);
        QString error;
        QVERIFY2(campaign::moneyPath("checkout walk-in").run(shop.env.context(), &error), qPrintable(error));
        const int backend = shop.env.scalar("SELECT pg_backend_pid()").toInt();
        QVERIFY(backend > 0);
        QVERIFY2((crash ? m_server->kill() : m_server->shutDown()) && m_server->restart(),
                 qPrintable(m_server->lastOutput()));

        QVERIFY(shop.rig.store().insert(campaign::memberCardName(campaign::SilverMember), &error));
        QVERIFY2(campaign::moneyPath("checkout member card").run(shop.env.context(), &error),
                 qPrintable(error + '|' + shop.env.prompter.texts().join('|')));
        QCOMPARE(shop.env.prompter.texts(), QStringList());
        QCOMPARE(invariants::all(shop.env.db()).join(QLatin1Char('\n')), QString());
        QCOMPARE(shop.env.scalar("SELECT count(*) FROM Consume WHERE ConsumePayBoolean = 1").toInt(), 3);
        // It went through on a new connection: the old one had ended with the server.
        QVERIFY(shop.env.scalar("SELECT pg_backend_pid()").toInt() != backend);
    }

    // Killed in the middle of an operation: before the card write, while the operation waits for
    // rows another desk holds; after it, just as the card took its new figures.
    void killedDuringAnOperation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("afterCardWrite");
        for (const char *path : {"checkout member card", "top-up", "card sale"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, before the card write").arg(path))) << path << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, after the card write").arg(path))) << path << true;
        }
    }
    void killedDuringAnOperation()
    {
        QFETCH(QString, path);
        QFETCH(bool, afterCardWrite);
        Shop shop(*m_server);
        QVERIFY(shop.built);
        TestEnvironment &env = shop.env;
        CardTestRig &rig = shop.rig;
        const campaign::MoneyPath operation = campaign::moneyPath(path);
        QVERIFY(operation.run);
        const QString before = invariants::footprint(env.db());
        const QString cardBefore = cardState(rig, operation.cardInReader);
        QString error;
        QVERIFY(rig.store().insert(operation.cardInReader, &error));
        env.prompter.clear();

        bool done = true;
        if (afterCardWrite) {
            bool wrote = false;
            bool killed = false;
            rig.afterEachCardCall([&](const QString &call) {
                if (call.startsWith(QLatin1String("IC_Write")) || call == QLatin1String("IC_ChangePass_4442hex"))
                    wrote = true;
                else if (call == QLatin1String("IC_Down") && wrote && !killed)
                    killed = m_server->kill();
            });
            done = operation.run(env.context(), &error);
            rig.afterEachCardCall({});
            QVERIFY2(killed, qPrintable(m_server->lastOutput()));
        } else {
            KillWhileWaiting other(*m_server, env.connectionSettings());
            done = operation.run(env.context(), &error);
            QCOMPARE(other.finish(), QString());
        }
        const QString told = env.prompter.texts().join(QLatin1Char('\n'));
        QVERIFY2(!done, qPrintable(told));
        QVERIFY2(toldTheConnectionBroke(env.prompter), qPrintable(told));
        QVERIFY(db::connectionLost(env.db()));

        // The server is back; the event loop turns once the operation has ended.
        QVERIFY2(m_server->restart(), qPrintable(m_server->lastOutput()));
        QCoreApplication::processEvents();
        QVERIFY(!db::connectionLost(env.db()));
        // Nothing of the operation was written, neither before the server went away nor after.
        const QString after = invariants::footprint(env.db());
        QVERIFY2(after == before, qPrintable(invariants::footprintDifference(before, after)));
        QCOMPARE(invariants::all(env.db()).join(QLatin1Char('\n')), QString());

        const QString card = cardState(rig, operation.cardInReader);
        if (!afterCardWrite) {
            QCOMPARE(card, cardBefore);
        } else if (path == QLatin1String("card sale")) {
            // An issued card cannot be made blank again: the operator is told which number it carries.
            QVERIFY2(told.contains(QStringLiteral("IC卡已经写成卡号%1").arg(campaign::SoldNumber)), qPrintable(told));
            QVERIFY(card.startsWith(QStringLiteral("issued %1 ").arg(campaign::SoldNumber)));
        } else {
            // The card is put back as for a commit the database refuses.
            QCOMPARE(card, cardBefore);
        }

        // The next operation goes through, on the connection opened again (the card taken out
        // and put in again, a new blank one for a sale).
        QVERIFY(rig.store().remove());
        if (path == QLatin1String("card sale"))
            QVERIFY(rig.insertBlankCard(QStringLiteral("blank-again")));
        else
            QVERIFY(rig.store().insert(operation.cardInReader, &error));
        env.prompter.clear();
        QVERIFY2(operation.run(env.context(), &error), qPrintable(env.prompter.texts().join('|')));
        QVERIFY(invariants::footprint(env.db()) != before);
        QCOMPARE(invariants::all(env.db()).join(QLatin1Char('\n')), QString());
        if (path != QLatin1String("card sale")) {
            // The card shows the balance of record again.
            const double balance = env.scalar("SELECT MemberRemainSuM FROM Member WHERE MemberCardID = ?",
                                              {campaign::SilverMember})
                                       .toDouble();
            QCOMPARE(rig.contents(operation.cardInReader).settledValues().balance, float(balance));
        }
    }

    // While the server stays down every operation says so, with the reason the reconnection
    // met, and what a grid has read stays readable; once it is back the next operation works.
    void failedReconnectionSaysSoEachTime()
    {
        Shop shop(*m_server);
        QVERIFY(shop.built);
        TestEnvironment &env = shop.env;
        QSqlQueryModel members;
        members.setQuery(QStringLiteral("SELECT MemberCardID, MemberName FROM Member ORDER BY MemberCardID"), env.db());
        QCOMPARE(members.rowCount(), 2);
        const campaign::MoneyPath topUp = campaign::moneyPath("top-up");
        QString error;
        QVERIFY(shop.rig.store().insert(topUp.cardInReader, &error));
        QVERIFY2(m_server->kill(), qPrintable(m_server->lastOutput()));

        for (int attempt = 1; attempt <= 2; ++attempt) {
            QCoreApplication::processEvents();
            env.prompter.clear();
            QVERIFY(!topUp.run(env.context(), &error));
            QVERIFY2(toldTheConnectionBroke(env.prompter), qPrintable(env.prompter.texts().join('|')));
            // The reason is what the attempt to connect again met: no server at the socket.
            QVERIFY2(env.prompter.lastText().contains(m_server->settings().host), qPrintable(env.prompter.lastText()));
            QCOMPARE(members.rowCount(), 2);
            QCOMPARE(members.data(members.index(1, 0)).toString(), campaign::GoldMember);
        }

        QVERIFY2(m_server->restart(), qPrintable(m_server->lastOutput()));
        QCoreApplication::processEvents();
        env.prompter.clear();
        QVERIFY2(topUp.run(env.context(), &error), qPrintable(env.prompter.texts().join('|')));
        QCOMPARE(invariants::all(env.db()).join(QLatin1Char('\n')), QString());
    }

    // After a login the top-up window is open when the server restarts: the operator's next
    // click finds the connection open again, under the same login and in the same window.
    void loginAndOpenWindowsStay()
    {
        Shop shop(*m_server);
        QVERIFY(shop.built);
        const QString password = shop.env.enableAdministrator();
        Startup startup(shop.env.context(), m_registry, "/opt/kirn/kirn");
        int code = -1;
        std::unique_ptr<TFmMain> mainWindow = startup.run(loginByTyping("admin", password), &code);
        QVERIFY2(mainWindow, qPrintable(shop.env.prompter.texts().join('|')));
        const QString loggedIn = shop.env.context().loggedInOperator().loginName;
        cards::Tfmadd_money1 window(shop.env.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY2(m_server->kill() && m_server->restart(), qPrintable(m_server->lastOutput()));
        shop.env.prompter.clear();
        window.findChild<QLineEdit *>("Edit1")->setText(campaign::SilverMember);
        QTest::mouseClick(window.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        window.findChild<QLineEdit *>("sncmoney")->setText("100");
        window.findChild<QLineEdit *>("czjeyz")->setText("100");
        auto *payType = window.findChild<QComboBox *>("cmbpaytype");
        payType->setCurrentIndex(payType->findText(QStringLiteral("现金")));
        shop.env.prompter.queue(PromptAnswer::Cancel); // no receipt
        QTest::mouseClick(window.findChild<QPushButton *>("sptadd"), Qt::LeftButton);
        QCOMPARE(shop.env.prompter.texts(), QStringList{QStringLiteral("打印收款单据吗？")});
        QCOMPARE(shop.env.context().loggedInOperator().loginName, loggedIn);
        QCOMPARE(shop.env.scalar("SELECT count(*) FROM Card_AddReduce WHERE ICID = ? AND Card_AddReduceMoney = 100"
                                 " AND Card_AddReduceOperateName = ?",
                                 {campaign::SilverMember, loggedIn})
                     .toInt(),
                 1);
        QCOMPARE(invariants::all(shop.env.db()).join(QLatin1Char('\n')), QString());
    }
};

QTEST_MAIN(TestConnectionLoss)
#include "tst_connectionloss.moc"
