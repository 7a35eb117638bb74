/*
 * Sells six cards through the real sale operation on one PostgreSQL test database, then starts
 * four helper processes, one per desk, and waits for them under one shared time bound. Each
 * helper's merged output must hold a "done" line whose four counts are parsed and checked against
 * rows filed under that desk's JMSID. Afterwards the database is queried for document numbers used
 * twice, member balances that differ from the sum of their movements, and paid bills with no
 * lines. If a desk overruns the bound, the other sessions' statements go into the failure message
 * and every desk is killed.
 */
#include "TestEnvironment.h"
#include "db/Database.h"
#include "windows/CardSale.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

namespace {

const QStringList Cards = {"200001", "200002", "200003", "200004", "200005", "200006"};
const QStringList Desks = {"D1", "D2", "D3", "D4"};
// How long the four desks may take together before the test calls them stuck.
constexpr int DeskBoundMs = 300'000;

// An unset, non-numeric, zero or negative KIRN_CONCURRENCY_OPERATIONS gives 1000; for example "0"
// yields 1000 and "250" yields 250.
int operationsPerDesk()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("KIRN_CONCURRENCY_OPERATIONS", &ok);
    return ok && wanted > 0 ? wanted : 1000;
}

// Counts a desk reports on its final line. They are compared with Consume, paid Consume,
// ServerConsume and Card_AddReduce rows carrying that desk's JMSID.
struct DeskTally
{
    int opened = 0;
    int lines = 0;
    int paid = 0;
    int topUps = 0;
};

std::optional<DeskTally> tallyOf(const QString &output)
{
    // MultilineOption lets ^ and $ match at each line break, so the done line is found anywhere in
    // the output. Output without such a line gives nullopt.
    static const QRegularExpression done(QStringLiteral("^done opened=(\\d+) lines=(\\d+) paid=(\\d+) topups=(\\d+)$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = done.match(output);
    if (!m.hasMatch())
        return std::nullopt;
    return DeskTally{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
}

// What the server's other sessions on the database are doing: the statements a stuck desk waits in.
QString sessionsOf(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    QStringList rows;
    // pg_backend_pid excludes this query's own session. A failing query leaves the list empty and
    // returns an empty string.
    if (q.exec(QStringLiteral("SELECT pid, state, COALESCE(wait_event_type, ''), query FROM pg_stat_activity"
                              " WHERE datname = current_database() AND pid <> pg_backend_pid()"))) {
        while (q.next())
            rows << QStringLiteral("%1 %2 %3: %4").arg(q.value(0).toString(), q.value(1).toString(),
                                                       q.value(2).toString(), q.value(3).toString());
    }
    return rows.join(QLatin1Char('\n'));
}

// Each row comes back as its values joined by spaces. A failing query returns one row naming the
// SQL, so expectNoRows fails instead of passing on an empty list.
QStringList rowsOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    QStringList rows;
    if (!q.exec(sql))
        return {QStringLiteral("query failed: ") + sql};
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        rows << values.join(QLatin1Char(' '));
    }
    return rows;
}

// Fails the test with the offending rows, one per line, under the given heading.
void expectNoRows(const QSqlDatabase &db, const char *what, const QString &sql)
{
    const QStringList rows = rowsOf(db, sql);
    QVERIFY2(rows.isEmpty(), qPrintable(QStringLiteral("%1:\n%2").arg(QString::fromUtf8(what), rows.join(QLatin1Char('\n')))));
}

} // namespace

// Four desks at once on one server database, each a process of its own working through the
// program's operations: the document numbers never meet, no balance change is lost, no paid bill
// is without lines, and every desk finishes.
class TestConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (TestEnvironment::engine() != db::Engine::Postgres)
            QSKIP("runs on the PostgreSQL test server only (ctest entry tst_concurrency_pgsql)");
        KIRN_REQUIRE_ENGINE();
    }

    void fourDesksWorkOnOneDatabase()
    {
        // The helper is looked for in the same directory as this test binary.
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/kirn_concurrency_desk");
        QVERIFY2(QFileInfo::exists(helper), qPrintable(helper + " not built"));
        TestEnvironment env;
        // The card type must exist before the sales below name it as 银卡.
        QVERIFY(env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis, Goodsdis, Treatdis, Nursedis, Cent)"
                         " VALUES ('01', '银卡', 90, 95, 92, 85, 50)"));
        for (const QString &card : Cards) {
            cards::SaleForm sale;
            sale.cardNumber = card;
            sale.typeName = QStringLiteral("银卡");
            sale.listPrice = sale.salePrice = sale.usableAmount = QStringLiteral("300");
            sale.payType = QStringLiteral("现金");
            QVERIFY2(cards::CardSale(env.context()).sell(sale), qPrintable(env.prompter.lastText()));
        }

        const int operations = operationsPerDesk();
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int i = 0; i < Desks.size(); ++i) {
            auto desk = std::make_unique<QProcess>();
            desk->setProcessChannelMode(QProcess::MergedChannels);
            // Arguments: database name, desk name, a per-desk number from 17 to 20, operation
            // count, then the six card numbers.
            desk->start(helper, QStringList{env.connectionSettings().database, Desks.at(i), QString::number(17 + i),
                                            QString::number(operations)}
                                    + Cards);
            // Every desk is started before any is waited for, so all four work on the database at
            // the same time.
            QVERIFY2(desk->waitForStarted(), qPrintable(desk->errorString()));
            desks.push_back(std::move(desk));
        }
        QElapsedTimer clock;
        clock.start();
        QList<DeskTally> tallies;
        for (int i = 0; i < Desks.size(); ++i) {
            QProcess &desk = *desks.at(i);
            // Each wait gets only what is left of the shared bound. The value is clamped to at
            // least 1 ms because waitForFinished(-1) waits without end. Example: after 299,990 ms
            // the next desk gets 10 ms; once past the bound it gets 1 ms.
            if (!desk.waitForFinished(int(std::max<qint64>(1, DeskBoundMs - clock.elapsed())))) {
                // Sessions are read before the kill, since killing the desks ends the waits this
                // should show.
                const QString stuck = sessionsOf(env.db());
                for (auto &d : desks)
                    d->kill();
                // Waiting after the kill lets each process end before its QProcess is destroyed.
                for (auto &d : desks)
                    d->waitForFinished();
                QFAIL(qPrintable(QStringLiteral("desk %1 not finished after %2 s; the database's sessions:\n%3")
                                     .arg(Desks.at(i))
                                     .arg(DeskBoundMs / 1000)
                                     .arg(stuck)));
            }
            const QString output = QString::fromUtf8(desk.readAll());
            // Only the last 4000 characters of a failing desk's output go into the message.
            QVERIFY2(desk.exitStatus() == QProcess::NormalExit && desk.exitCode() == 0,
                     qPrintable(Desks.at(i) + QStringLiteral(":\n") + output.right(4000)));
            const std::optional<DeskTally> tally = tallyOf(output);
            QVERIFY2(tally, qPrintable(output));
            // A mix: each desk opened, added lines to, paid bills and topped up.
            QVERIFY2(tally->opened > 0 && tally->lines > tally->opened && tally->paid > 0 && tally->topUps > 0,
                     qPrintable(output));
            // Tallies are stored in desk order, so index i below matches Desks.at(i).
            tallies << *tally;
        }
        qInfo("4 desks x %d operations: %lld ms", operations, clock.elapsed());

        // Every bill, line and top-up a desk reported is there once, under its desk's shop number:
        // a number drawn twice would have refused the second row.
        for (int i = 0; i < Desks.size(); ++i) {
            const QString desk = Desks.at(i);
            const DeskTally &t = tallies.at(i);
            QCOMPARE(env.scalar("SELECT count(*) FROM Consume WHERE JMSID = ?", {desk}).toInt(), t.opened);
            QCOMPARE(env.scalar("SELECT count(*) FROM Consume WHERE JMSID = ? AND ConsumePayBoolean = 1", {desk}).toInt(),
                     t.paid);
            QCOMPARE(env.scalar("SELECT count(*) FROM ServerConsume WHERE JMSID = ?", {desk}).toInt(), t.lines);
            QCOMPARE(env.scalar("SELECT count(*) FROM Card_AddReduce WHERE JMSID = ?", {desk}).toInt(), t.topUps);
        }
        // The ids of all four document tables are pooled, so a number shared between two tables
        // counts as drawn twice.
        expectNoRows(env.db(), "document numbers drawn twice",
                        "SELECT id FROM (SELECT ConsumeID AS id FROM Consume UNION ALL SELECT ServerconsumeID FROM ServerConsume"
                        " UNION ALL SELECT Card_AddReduceID FROM Card_AddReduce UNION ALL SELECT SailCardID FROM CardSailer) n"
                        " GROUP BY id HAVING count(*) > 1");
        // No balance change lost: each member's balance is the sum of his movements.
        expectNoRows(env.db(), "balances that are not the sum of their movements",
                        "SELECT m.MemberCardID, m.MemberRemainSuM, COALESCE(v.total, 0) FROM Member m"
                        " LEFT JOIN (SELECT cardid, sum(XFJE) AS total FROM vw_memberconall GROUP BY cardid) v"
                        " ON v.cardid = m.MemberCardID"
                        " WHERE round(CAST(m.MemberRemainSuM AS numeric), 2) <> round(CAST(COALESCE(v.total, 0) AS numeric), 2)");
        // A paid Consume row must have at least one ServerConsume row with its ConsumeID.
        expectNoRows(env.db(), "paid bills without lines",
                        "SELECT c.ConsumeID FROM Consume c WHERE c.ConsumePayBoolean = 1"
                        " AND NOT EXISTS (SELECT 1 FROM ServerConsume s WHERE s.ConsumeID = c.ConsumeID)");
    }
};

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
