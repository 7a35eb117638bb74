#include "ExactMoney.h"
#include "ShopGenerator.h"
#include "StatementTrace.h"
#include "ShopInvariants.h"

#include "commission/CommissionBook.h"
#include "db/Database.h"

#include <QCryptographicHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace kirn::bench;

namespace {

// A small shop of a little more than a year, so that the one-year cut leaves days out.
ShopPlan smallPlan()
{
    ShopPlan plan;
    plan.days = 500;
    plan.cardSales = 400;
    plan.bills = 4000;
    plan.topUps = 500;
    plan.stockCards = 20;
    return plan;
}

// The rows a statement gives, hashed in order.
QByteArray hashOf(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!kirn::db::execBound(q, sql, values))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const int columns = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            hash.addData(q.value(c).toString().toUtf8() + '\x1f');
        hash.addData("\x1e");
        ++rows;
    }
    return hash.result().toHex() + ":" + QByteArray::number(rows);
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    if (!kirn::db::execBound(q, sql, values) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    return *static_cast<sqlite3 *const *>(db.driver()->handle().constData());
}

} // namespace

class TestShopGenerator : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ShopPlan m_plan = smallPlan();
    QList<ShopTarget> m_targets;
    QSqlDatabase m_full, m_cut;
    QString m_cutStart;

private slots:
    void initTestCase()
    {
        m_targets = {{m_dir.filePath(QStringLiteral("full.db")), 0, {}}, {m_dir.filePath(QStringLiteral("cut.db")), 365, {}}};
        QString error;
        QVERIFY2(generateShops(m_plan, m_targets, &error), qPrintable(error));
        QVERIFY2(kirn::db::open(m_targets[0].file, QStringLiteral("full"), &error), qPrintable(error));
        QVERIFY2(kirn::db::open(m_targets[1].file, QStringLiteral("cut"), &error), qPrintable(error));
        m_full = QSqlDatabase::database(QStringLiteral("full"));
        m_cut = QSqlDatabase::database(QStringLiteral("cut"));
        m_cutStart = m_plan.lastDay.addDays(-364).toString(QStringLiteral("yyyy-MM-dd"));
    }

    void cleanupTestCase()
    {
        m_full = m_cut = QSqlDatabase();
        kirn::db::close(QStringLiteral("full"));
        kirn::db::close(QStringLiteral("cut"));
    }

    // The figures follow the plan: about as many bills, two and a half lines a bill, one member
    // per card sold, the open bills of today.
    void figuresFollowThePlan()
    {
        const ShopFigures &f = m_targets[0].figures;
        QVERIFY2(qAbs(f.bills - m_plan.bills) < m_plan.bills / 10, qPrintable(QString::number(f.bills)));
        QVERIFY2(qAbs(double(f.lines) / f.bills - 2.5) < 0.15, qPrintable(QString::number(f.lines)));
        QVERIFY(qAbs(f.cardSales - m_plan.cardSales) < m_plan.cardSales / 5);
        QCOMPARE(f.members, f.cardSales);
        QCOMPARE(f.cards, f.cardSales + m_plan.stockCards);
        QCOMPARE(f.openBills, qint64(m_plan.openBillsToday));
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM Consume")).toLongLong(), f.bills);
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM ServerConsume")).toLongLong(), f.lines);
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM Member")).toLongLong(), f.members);
        QVERIFY(m_targets[1].figures.bills < f.bills);
    }

    // Generating again gives the same shop, row for row.
    void sameShopEveryRun()
    {
        QTemporaryDir dir;
        QList<ShopTarget> again{{dir.filePath(QStringLiteral("again.db")), 0, {}}};
        QString error;
        QVERIFY2(generateShops(m_plan, again, &error), qPrintable(error));
        QVERIFY2(kirn::db::open(again[0].file, QStringLiteral("again"), &error), qPrintable(error));
        {
            // Every row of every table, not only the tables a report reads.
            const QString first = kirn::test::invariants::footprint(m_full);
            const QString second = kirn::test::invariants::footprint(QSqlDatabase::database(QStringLiteral("again")));
            QVERIFY(first.count(QLatin1Char('\n')) > 1000);
            QVERIFY2(first == second, qPrintable(kirn::test::invariants::footprintDifference(first, second)));
        }
        kirn::db::close(QStringLiteral("again"));
    }

    // Every balance of record is the sum of the card's movements, to the cent, and no card was
    // allowed to pay more than it held.
    void balancesEqualTheirMovements_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::newRow("full shop") << QStringLiteral("full");
        QTest::newRow("one-year cut") << QStringLiteral("cut");
    }
    void balancesEqualTheirMovements()
    {
        QFETCH(QString, connection);
        const QSqlDatabase db = QSqlDatabase::database(connection);
        QCOMPARE(kirn::test::invariants::balances(db), QStringList());
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Member WHERE MemberRemainSuM < 0")).toInt(), 0);
        // Amounts are whole cents.
        QCOMPARE(kirn::test::invariants::wholeCents(db), QStringList());
        // Every card bill, card sale and top-up belongs to a member; every line to a bill.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Consume WHERE CardID IS NOT NULL"
                                           " AND CardID NOT IN (SELECT MemberCardID FROM Member)")).toInt(), 0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Card_AddReduce WHERE ICID NOT IN (SELECT MemberCardID FROM Member)")).toInt(), 0);
        // A member bill names its member's card, whatever paid it; a walk-in bill names none.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Consume WHERE (Consumeflag = '1') <> (MemberCardNo IS NOT NULL)"
                                           " OR MemberCardNo NOT IN (SELECT MemberCardID FROM Member)"
                                           " OR (CardID IS NOT NULL AND CardID <> MemberCardNo)")).toInt(), 0);
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM Consume WHERE MemberCardNo IS NOT NULL AND CardID IS NULL"
                                          " AND ConsumePayBoolean = 1")).toInt() > 0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM ServerConsume WHERE ConsumeID NOT IN (SELECT ConsumeID FROM Consume)")).toInt(), 0);
        // A bill without lines counts as one of nothing: its money must then be nothing too.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Consume b WHERE round(b.ConsumeMoney * 100) IS NOT"
                                           " (SELECT round(IFNULL(sum(l.Servermoney), 0) * 100) FROM ServerConsume l"
                                           " WHERE l.ConsumeID = b.ConsumeID)")).toInt(),
                 0);
    }

    // The one-year shop holds exactly the full shop's last year: reports over that year see
    // the same rows in both.
    void cutShopHoldsTheSameLastYear_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("bills") << QStringLiteral("SELECT * FROM Consume WHERE ConsumeDate >= ? ORDER BY ConsumeID");
        QTest::newRow("lines") << QStringLiteral("SELECT * FROM ServerConsume WHERE ServerconDATE >= ? ORDER BY ServerconsumeID");
        QTest::newRow("top-ups") << QStringLiteral("SELECT * FROM Card_AddReduce WHERE Card_AddReduceDate >= ? ORDER BY Card_AddReduceID");
        QTest::newRow("card sales") << QStringLiteral("SELECT * FROM CardSailer WHERE Sailcarddate >= ? ORDER BY SailCardID");
        QTest::newRow("log") << QStringLiteral("SELECT logtype, logoperator, logdate, logtime, logmemo FROM logrecord WHERE logdate >= ? ORDER BY logid");
        QTest::newRow("members seen") << QStringLiteral("SELECT MemberCardID, MemberName, MemberLasterTime, MemberRemainSuM FROM Member"
                                                        " WHERE MemberLasterTime >= ? ORDER BY MemberCardID");
        QTest::newRow("turnover view") << QStringLiteral("SELECT * FROM vw_yye_conall WHERE condate >= ? ORDER BY conmxid");
        QTest::newRow("commission rows") << QStringLiteral("SELECT ServerconsumeID, ConsumeID, EmployeeID, Role, Designated, PayKind,"
                                                           " Performance, Commission, CommissionDate, RuleID FROM LineCommission"
                                                           " WHERE CommissionDate >= ? ORDER BY ServerconsumeID, Role");
    }
    void cutShopHoldsTheSameLastYear()
    {
        QFETCH(QString, sql);
        const QByteArray full = hashOf(m_full, sql, {m_cutStart});
        QVERIFY(!full.endsWith(":0"));
        QCOMPARE(hashOf(m_cut, sql, {m_cutStart}), full);
    }

    void cutShopHasNothingOlderButOpeningBalances()
    {
        QCOMPARE(scalar(m_cut, QStringLiteral("SELECT count(*) FROM Consume WHERE ConsumeDate < ?"), {m_cutStart}).toInt(), 0);
        QCOMPARE(scalar(m_cut, QStringLiteral("SELECT count(*) FROM logrecord WHERE logdate < ?"), {m_cutStart}).toInt(), 0);
        const QString dayBefore = m_plan.lastDay.addDays(-365).toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(scalar(m_cut, QStringLiteral("SELECT count(*) FROM Card_AddReduce WHERE Card_AddReduceDate < ?"
                                              " AND (Card_AddReduceDate <> ? OR Consumeid IS NOT NULL)"),
                        {m_cutStart, dayBefore})
                     .toInt(),
                 0);
        QVERIFY(scalar(m_cut, QStringLiteral("SELECT count(*) FROM Member")).toInt()
                < scalar(m_full, QStringLiteral("SELECT count(*) FROM Member")).toInt());
    }

    // Today the shop is open: nothing has begun after the clock's time, and the last bills are
    // still open, with their lines.
    void todayEndsWithOpenBills()
    {
        const QString today = m_plan.lastDay.toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM Consume WHERE ConsumePayBoolean = 0")).toInt(),
                 m_plan.openBillsToday);
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM Consume WHERE ConsumePayBoolean = 0 AND ConsumeDate = ?"
                                               " AND ConsumeEndTime IS NULL AND PayTypeName IS NULL"),
                        {today})
                     .toInt(),
                 m_plan.openBillsToday);
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM Consume WHERE ConsumeDate = ? AND ConsumeBeginTime >= ?"),
                        {today, m_plan.now})
                     .toInt(),
                 0);
        QVERIFY(scalar(m_full, QStringLiteral("SELECT count(*) FROM ServerConsume l JOIN Consume b ON b.ConsumeID = l.ConsumeID"
                                              " WHERE b.ConsumePayBoolean = 0"))
                    .toInt()
                >= m_plan.openBillsToday);
    }

    // The counters stand at the last number given, so the program's next numbers are new.
    void countersStandAtTheLastNumber()
    {
        for (const QSqlDatabase &db : {m_full, m_cut}) {
            QCOMPARE(scalar(db, QStringLiteral("SELECT XFLSD FROM DJBH")).toLongLong(),
                     scalar(db, QStringLiteral("SELECT max(n) FROM (SELECT CAST(substr(ConsumeID, 3) AS INTEGER) AS n FROM Consume"
                                               " UNION ALL SELECT CAST(substr(ConsumeID, 3) AS INTEGER) FROM CardSailer"
                                               " UNION ALL SELECT CAST(substr(Consumeid, 3) AS INTEGER) FROM Card_AddReduce)"))
                         .toLongLong());
            QCOMPARE(scalar(db, QStringLiteral("SELECT FWXFD FROM DJBH")).toLongLong(),
                     scalar(db, QStringLiteral("SELECT max(CAST(substr(ServerconsumeID, 3) AS INTEGER)) FROM ServerConsume")).toLongLong());
            QCOMPARE(scalar(db, QStringLiteral("SELECT CZDBH FROM DJBH")).toLongLong(),
                     scalar(db, QStringLiteral("SELECT max(CAST(substr(Card_AddReduceID, 3) AS INTEGER)) FROM Card_AddReduce")).toLongLong());
        }
    }

    // Every line names its stylist and every paid line carries its commission rows, as the
    // checkout fixes them: the shop's commission invariant holds, and the program's own
    // bookkeeping, run again on a sample of paid bills, writes exactly the rows the generator did.
    void staffOnTheLinesAsTheCheckoutFixesThem_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::newRow("full shop") << QStringLiteral("full");
        QTest::newRow("one-year cut") << QStringLiteral("cut");
    }
    void staffOnTheLinesAsTheCheckoutFixesThem()
    {
        QFETCH(QString, connection);
        QSqlDatabase db = QSqlDatabase::database(connection);
        QCOMPARE(kirn::test::invariants::commission(db), QStringList());
        const int index = connection == QLatin1String("full") ? 0 : 1;
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM LineCommission")).toLongLong(),
                 m_targets[index].figures.commissionRows);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM ServerConsume WHERE EmployeeID IS NULL")).toInt(), 0);
        // Some lines asked for, some with an assistant, commission of both kinds of payment.
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM ServerConsume WHERE Designated = 1")).toInt() > 0);
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM LineCommission WHERE Role = '助'")).toInt() > 0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(DISTINCT PayKind) FROM LineCommission WHERE Commission > 0")).toInt(), 2);
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM CardSailer WHERE Sailer1 IS NOT NULL AND Expound1 > 0")).toInt() > 0);
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM Card_AddReduce WHERE sailer1 IS NOT NULL AND expound1 > 0")).toInt() > 0);

        const QString rowsOfBill = QStringLiteral("SELECT ServerconsumeID, EmployeeID, Role, Designated, PayKind, Performance,"
                                                  " Commission, CommissionDate, RuleID FROM LineCommission WHERE ConsumeID = ?"
                                                  " ORDER BY ServerconsumeID, Role");
        QSqlQuery bills(db);
        QVERIFY(bills.exec(QStringLiteral("SELECT ConsumeID FROM Consume WHERE ConsumePayBoolean = 1"
                                          " AND CAST(substr(ConsumeID, 3) AS INTEGER) % 7 = 0"
                                          " ORDER BY ConsumeID LIMIT 60")));
        QStringList sample;
        while (bills.next())
            sample << bills.value(0).toString();
        QCOMPARE(sample.size(), 60);
        QVERIFY(db.transaction());
        for (const QString &bill : sample) {
            const QByteArray generated = hashOf(db, rowsOfBill, {bill});
            QString error;
            QVERIFY2(kirn::staff::CommissionBook::recordBill(db, bill, &error), qPrintable(error));
            QCOMPARE(hashOf(db, rowsOfBill, {bill}), generated);
        }
        QVERIFY(db.rollback());
    }

    // The members and operators can log in and be found by card, as the program does.
    void operatorsAndMembersAsTheProgramKeepsThem()
    {
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM VW_getpower WHERE powergroupAA IS NOT NULL")).toInt(), 2);
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM Member WHERE MemberID <> MemberCardID")).toInt(), 0);
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM ICcard WHERE ICAddstock = 1 AND ISUSE = 0")).toInt(),
                 m_plan.stockCards);
    }

    // --- the statement trace -----------------------------------------------------------------

    void boundValues_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QByteArray>("expanded");
        QTest::addColumn<QStringList>("values");  // "i:", "r:", "t:" or "null"
        QTest::newRow("text and integer") << QByteArray("SELECT * FROM t WHERE a = ? AND b > ?")
                                          << QByteArray("SELECT * FROM t WHERE a = 'x' AND b > 12") << QStringList{"t:x", "i:12"};
        QTest::newRow("quote doubled in a value") << QByteArray("SELECT ? FROM t") << QByteArray("SELECT 'it''s' FROM t")
                                                  << QStringList{"t:it's"};
        QTest::newRow("question mark inside the text itself")
            << QByteArray("SELECT '?', ? FROM t") << QByteArray("SELECT '?', -1.5 FROM t") << QStringList{"r:-1.5"};
        QTest::newRow("numbered parameter and null") << QByteArray("UPDATE t SET a = ?1, b = ?2") << QByteArray("UPDATE t SET a = NULL, b = 3.0")
                                                     << QStringList{"null", "r:3"};
        QTest::newRow("chinese text") << QByteArray("SELECT ? ") << QString::fromUtf8("SELECT '卡付' ").toUtf8()
                                      << QStringList{QString::fromUtf8("t:卡付")};
        QTest::newRow("exponent") << QByteArray("SELECT ?") << QByteArray("SELECT 1.0e+20") << QStringList{"r:1e+20"};
        QTest::newRow("named as Qt sends them") << QByteArray("SELECT * FROM t WHERE d BETWEEN :0 AND :1 AND s <> '10:00'")
                                                << QByteArray("SELECT * FROM t WHERE d BETWEEN '2026-01-01' AND '2026-12-31' AND s <> '10:00'")
                                                << QStringList{"t:2026-01-01", "t:2026-12-31"};
    }
    void boundValues()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QByteArray, expanded);
        QFETCH(QStringList, values);
        QList<BoundParameter> read;
        QVERIFY(kirn::bench::boundValues(sql, expanded, &read));
        QStringList described;
        for (const BoundParameter &p : read) {
            const BoundValue &v = p.value;
            if (std::holds_alternative<std::nullptr_t>(v))
                described << QStringLiteral("null");
            else if (const auto *i = std::get_if<long long>(&v))
                described << QStringLiteral("i:%1").arg(*i);
            else if (const auto *d = std::get_if<double>(&v))
                described << QStringLiteral("r:%1").arg(*d);
            else
                described << QStringLiteral("t:") + QString::fromStdString(std::get<std::string>(v));
        }
        QCOMPARE(described, values);
    }

    void boundValuesRefusesTextsThatDoNotLineUp()
    {
        QList<BoundParameter> read;
        QVERIFY(!kirn::bench::boundValues("SELECT ? FROM t", "SELECT 1 FROM u", &read));
        QVERIFY(!kirn::bench::boundValues("SELECT ? FROM t", "SELECT 'open FROM t", &read));
    }

    // What Qt SQL sent is recorded with its values and rows, and runs again through the C API
    // to the same rows; a statement read only in part is replayed only as far.
    void traceRecordsWhatQtSentAndReplaysIt()
    {
        sqlite3 *handle = handleOf(m_cut);
        QList<TracedStatement> statements;
        {
            StatementTrace trace(handle);
            QSqlQuery q(m_cut);
            q.setForwardOnly(true);
            QVERIFY(kirn::db::execBound(q, QStringLiteral("SELECT ConsumeID, ConsumeMoney FROM Consume WHERE ConsumeDate >= ? AND PayTypeName <> ?"),
                                        {m_cutStart, QStringLiteral("卡付")}));
            while (q.next()) {
            }
            QSqlQuery partial(m_cut);
            QVERIFY(kirn::db::execBound(partial, QStringLiteral("SELECT * FROM ServerConsume WHERE ServerPrice > ?"), {30.5}));
            for (int i = 0; i < 5; ++i)
                QVERIFY(partial.next());
            partial.finish();
            statements = trace.statements();
        }
        QCOMPARE(statements.size(), 2);
        const qsizetype expectedRows =
            scalar(m_cut, QStringLiteral("SELECT count(*) FROM Consume WHERE ConsumeDate >= ? AND PayTypeName <> ?"),
                   {m_cutStart, QStringLiteral("卡付")})
                .toInt();
        QCOMPARE(statements[0].rows, expectedRows);
        QVERIFY(statements[0].finished);
        QCOMPARE(statements[0].values.size(), 2);
        QCOMPARE(std::get<std::string>(statements[0].values[1].value), std::string("卡付"));
        QVERIFY(!statements[1].finished);
        QVERIFY(statements[1].rows >= 5);
        KIRN_COMPARE_EXACT(std::get<double>(statements[1].values[0].value), 30.5);
        std::string error;
        QCOMPARE(replay(handle, statements, &error), long(expectedRows + statements[1].rows));
        QVERIFY(error.empty());
    }
};

QTEST_GUILESS_MAIN(TestShopGenerator)
#include "tst_shopgenerator.moc"
