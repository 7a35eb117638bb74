/*
 * Generates two synthetic shop databases in one run: the full history and a cut that keeps the
 * last 365 days. The tests check that the data is reproducible, internally consistent, and the
 * same as the full shop over the cut's year. initTestCase must run first: it generates both files,
 * opens them as the named connections "full" and "cut", and computes the cut's first day, which
 * later tests bind as a parameter. Data-driven tests run once per connection; scalar() reads
 * single values and hashOf() compares ordered result sets. The last tests exercise StatementTrace,
 * which records what Qt SQL sends to SQLite, with bound values and rows read, and replays it
 * through the C API.
 */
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
    // 500 days against the 365-day cut leaves 135 days that only the full shop holds. Fields not
    // set here, such as goods, openBillsToday, lastDay and now, keep ShopPlan's own values, which
    // the tests read back from m_plan.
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
    // The query is forward-only because each row is read once. A statement that fails ends the
    // whole run with qFatal instead of failing one test.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!kirn::db::execBound(q, sql, values))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The column count is read once from the result's record before stepping through the rows.
    const int columns = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            hash.addData(q.value(c).toString().toUtf8() + '\x1f');
        hash.addData("\x1e");
        ++rows;
    }
    // The row count follows a colon, so an empty result ends in ":0". Callers check for that
    // suffix so that two empty results never count as a match.
    return hash.result().toHex() + ":" + QByteArray::number(rows);
}

// Returns the first column of the first row. A failed statement or an empty result ends the run
// with qFatal, so every query passed here must yield a row, as aggregate queries such as count(*)
// and max() do.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    if (!kirn::db::execBound(q, sql, values) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// The driver's handle is a QVariant that stores a sqlite3 pointer; constData() points at that
// stored pointer, which is read out. The cast holds for a SQLite connection, and the connection
// keeps ownership of the handle.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    return *static_cast<sqlite3 *const *>(db.driver()->handle().constData());
}

} // namespace

// Holds the state that every test shares, built once in initTestCase: the temporary directory that
// keeps both files for the whole run, the plan, the two targets whose figures the generator fills
// in, both connections, and the cut's first day as text.
class TestShopGenerator : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ShopPlan m_plan = smallPlan();
    // Target 0 is the full shop and target 1 the one-year cut; tests index figures in this order.
    QList<ShopTarget> m_targets;
    QSqlDatabase m_full, m_cut;
    // The first day kept by the cut, written yyyy-MM-dd and bound into date comparisons.
    QString m_cutStart;

private slots:
    void initTestCase()
    {
        // The second field of a target is 0 for the full shop and 365 for the cut. The third field
        // starts empty, and generateShops fills it with the figures that the tests compare
        // against.
        m_targets = {{m_dir.filePath(QStringLiteral("full.db")), 0, {}}, {m_dir.filePath(QStringLiteral("cut.db")), 365, {}}};
        QString error;
        // One generateShops call writes both files from the same plan, which is what lets the cut
        // be compared row for row with the full shop.
        QVERIFY2(generateShops(m_plan, m_targets, &error), qPrintable(error));
        QVERIFY2(kirn::db::open(m_targets[0].file, QStringLiteral("full"), &error), qPrintable(error));
        QVERIFY2(kirn::db::open(m_targets[1].file, QStringLiteral("cut"), &error), qPrintable(error));
        m_full = QSqlDatabase::database(QStringLiteral("full"));
        m_cut = QSqlDatabase::database(QStringLiteral("cut"));
        // lastDay minus 364 days is the first of the 365 days that end on lastDay inclusive. The
        // yyyy-MM-dd form makes text comparison with stored dates follow date order.
        m_cutStart = m_plan.lastDay.addDays(-364).toString(QStringLiteral("yyyy-MM-dd"));
    }

    void cleanupTestCase()
    {
        // Both fixture handles are reset to empty before kirn::db::close, so no copy held here
        // still refers to the connections when they are closed.
        m_full = m_cut = QSqlDatabase();
        kirn::db::close(QStringLiteral("full"));
        kirn::db::close(QStringLiteral("cut"));
    }

    // The figures follow the plan: about as many bills, two and a half lines a bill, one member
    // per card sold, the open bills of today.
    void figuresFollowThePlan()
    {
        // The tolerances are plan-relative. Bills must lie within 10%: 4000 planned allows |bills
        // - 4000| < 400. Lines per bill must lie within 0.15 of 2.5. Card sales must lie within
        // 20%: 400 planned allows a difference below 80.
        const ShopFigures &f = m_targets[0].figures;
        QVERIFY2(qAbs(f.bills - m_plan.bills) < m_plan.bills / 10, qPrintable(QString::number(f.bills)));
        QVERIFY2(qAbs(double(f.lines) / f.bills - 2.5) < 0.15, qPrintable(QString::number(f.lines)));
        QVERIFY(qAbs(f.cardSales - m_plan.cardSales) < m_plan.cardSales / 5);
        // Each card sold makes one member. The cards are the sold ones plus the stock cards,
        // 400-odd plus 20.
        QCOMPARE(f.members, f.cardSales);
        QCOMPARE(f.cards, f.cardSales + m_plan.stockCards);
        QCOMPARE(f.openBills, qint64(m_plan.openBillsToday));
        // The figures reported by the generator must equal the rows actually counted in the full
        // file.
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM Consume")).toLongLong(), f.bills);
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM ServerConsume")).toLongLong(), f.lines);
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM Member")).toLongLong(), f.members);
        // The cut has fewer bills, because it dropped the days before its year.
        QVERIFY(m_targets[1].figures.bills < f.bills);
        // The goods: the whole catalogue in both shops, movements of every kind, goods sold on
        // about one paid bill in eight.
        QCOMPARE(f.goods, qint64(m_plan.goods));
        // The cut keeps the whole catalogue, even though it drops old movements.
        QCOMPARE(m_targets[1].figures.goods, qint64(m_plan.goods));
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM Goods")).toLongLong(), f.goods);
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM GoodsMove")).toLongLong(), f.goodsMoves);
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM GoodsConsume")).toLongLong(), f.goodsLines);
        // The cut's own figures must also match its tables.
        QCOMPARE(scalar(m_cut, QStringLiteral("SELECT count(*) FROM GoodsMove")).toLongLong(), m_targets[1].figures.goodsMoves);
        QCOMPARE(scalar(m_cut, QStringLiteral("SELECT count(*) FROM GoodsConsume")).toLongLong(), m_targets[1].figures.goodsLines);
        // Counting distinct bills with goods lines, between 8% and 14% of all bills must carry
        // goods, which is roughly one in eight.
        const double goodsBills = scalar(m_full, QStringLiteral("SELECT count(DISTINCT ConsumeID) FROM GoodsConsume")).toDouble();
        QVERIFY2(goodsBills > f.bills * 0.08 && goodsBills < f.bills * 0.14, qPrintable(QString::number(goodsBills)));
        // The distinct movement kinds, sorted and joined with commas, must be exactly these five,
        // so every kind occurs at least once.
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT group_concat(MoveKind, ',') FROM"
                                               " (SELECT DISTINCT MoveKind FROM GoodsMove ORDER BY MoveKind)")).toString(),
                 QStringLiteral("BS,JH,LY,PD,XS"));
    }

    // Generating again gives the same shop, row for row.
    void sameShopEveryRun()
    {
        // Generates the full shop again from the same plan into a separate temporary directory.
        // Any difference that footprintDifference reports means the output depends on something
        // besides the plan.
        QTemporaryDir dir;
        QList<ShopTarget> again{{dir.filePath(QStringLiteral("again.db")), 0, {}}};
        QString error;
        QVERIFY2(generateShops(m_plan, again, &error), qPrintable(error));
        QVERIFY2(kirn::db::open(again[0].file, QStringLiteral("again"), &error), qPrintable(error));
        {
            // Every row of every table, not only the tables a report reads.
            const QString first = kirn::test::invariants::footprint(m_full);
            const QString second = kirn::test::invariants::footprint(QSqlDatabase::database(QStringLiteral("again")));
            // The footprint must have more than 1000 lines, so the equality below is not between
            // two near-empty dumps.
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
        // Each invariant is checked on both files, because the cut's opening balances must satisfy
        // them too.
        QTest::newRow("full shop") << QStringLiteral("full");
        QTest::newRow("one-year cut") << QStringLiteral("cut");
    }
    void balancesEqualTheirMovements()
    {
        QFETCH(QString, connection);
        const QSqlDatabase db = QSqlDatabase::database(connection);
        // The invariants helpers return a list of problem descriptions. An empty list passes, and
        // a failing QCOMPARE prints the list.
        QCOMPARE(kirn::test::invariants::balances(db), QStringList());
        // No member's remaining balance is below zero.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Member WHERE MemberRemainSuM < 0")).toInt(), 0);
        // Amounts are whole cents.
        QCOMPARE(kirn::test::invariants::wholeCents(db), QStringList());
        // Every card bill, card sale and top-up belongs to a member; every line to a bill.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Consume WHERE CardID IS NOT NULL"
                                           " AND CardID NOT IN (SELECT MemberCardID FROM Member)")).toInt(), 0);
        // A top-up whose card belongs to no member is counted as an error.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Card_AddReduce WHERE ICID NOT IN (SELECT MemberCardID FROM Member)")).toInt(), 0);
        // A member bill names its member's card, whatever paid it; a walk-in bill names none.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Consume WHERE (Consumeflag = '1') <> (MemberCardNo IS NOT NULL)"
                                           " OR MemberCardNo NOT IN (SELECT MemberCardID FROM Member)"
                                           " OR (CardID IS NOT NULL AND CardID <> MemberCardNo)")).toInt(), 0);
        // At least one member bill was paid without a card, so the rule above is also exercised
        // for member bills paid otherwise.
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM Consume WHERE MemberCardNo IS NOT NULL AND CardID IS NULL"
                                          " AND ConsumePayBoolean = 1")).toInt() > 0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM ServerConsume WHERE ConsumeID NOT IN (SELECT ConsumeID FROM Consume)")).toInt(), 0);
        // A bill without lines counts as one of nothing: its money must then be nothing too.
        // The service and goods money are their lines' sums, the bill's money both together, and
        // a bill not paid by card was paid in full.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Consume b WHERE round(b.ConsumeServerMoney * 100) IS NOT"
                                           " (SELECT round(IFNULL(sum(l.Servermoney), 0) * 100) FROM ServerConsume l"
                                           " WHERE l.ConsumeID = b.ConsumeID)")).toInt(),
                 0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Consume b WHERE round(b.ConsumeGoodsMoney * 100) IS NOT"
                                           " (SELECT round(IFNULL(sum(g.Goodsmoney), 0) * 100) FROM GoodsConsume g"
                                           " WHERE g.ConsumeID = b.ConsumeID)")).toInt(),
                 0);
        // A bill's money in cents must equal its service cents plus its goods cents. A paid bill
        // with no card must show cash equal to its money.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Consume b WHERE round(b.ConsumeMoney * 100)"
                                           " <> round(b.ConsumeServerMoney * 100) + round(b.ConsumeGoodsMoney * 100)"
                                           " OR (b.ConsumePayBoolean = 1 AND b.CardID IS NULL"
                                           "     AND round(b.ConsumeCash * 100) <> round(b.ConsumeMoney * 100))")).toInt(),
                 0);
        // Goods appear on both card-paid and other bills, so both paths of the rules above have
        // data.
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM Consume WHERE ConsumeGoodsMoney > 0 AND CardID IS NOT NULL")).toInt() > 0);
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM Consume WHERE ConsumeGoodsMoney > 0 AND CardID IS NULL")).toInt() > 0);
    }

    // A member's totals are those of his paid bills, however paid, as the program adds them up
    // again when the member is looked up.
    void memberTotalsAreTheirBills_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::newRow("full shop") << QStringLiteral("full");
        QTest::newRow("one-year cut") << QStringLiteral("cut");
    }
    void memberTotalsAreTheirBills()
    {
        QFETCH(QString, connection);
        const QSqlDatabase db = QSqlDatabase::database(connection);
        // In the cut shop a member who came over from before keeps his totals of all the years.
        const QString joinedFrom = connection == QLatin1String("cut") ? m_cutStart : QString();
        // Paid bills from vw_paidbill are grouped per member card and left-joined onto Member, so
        // a member with no paid bills is compared against a count and money of zero. Every amount
        // is compared in rounded cents. The bound value limits which members are checked by their
        // first visit.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Member m LEFT JOIN"
                                           " (SELECT membercardno AS card, count(*) AS n, sum(consumemoney) AS total,"
                                           "  sum(servermoney) AS service, sum(goodsmoney) AS goods"
                                           "  FROM vw_paidbill WHERE membercardno IS NOT NULL GROUP BY membercardno) b"
                                           " ON b.card = m.MemberCardID"
                                           " WHERE (m.MemberConsumeCount <> IFNULL(b.n, 0)"
                                           " OR round(m.MemberConsumeAllMoney * 100) <> round(IFNULL(b.total, 0) * 100)"
                                           " OR round(m.MemberServerConsumeMoney * 100) <> round(IFNULL(b.service, 0) * 100)"
                                           " OR round(m.MemberGoodsConsumeMoney * 100) <> round(IFNULL(b.goods, 0) * 100))"
                                           " AND m.MemberFristTime >= ?"),
                        {joinedFrom})
                     .toInt(),
                 0);
        // At least one member has goods money, so the goods total is really tested.
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM Member WHERE MemberGoodsConsumeMoney > 0")).toInt() > 0);
    }

    // Goods and their stock: the stock of every goods is the sum of its movements and never went
    // below nothing; every goods line of a bill left the stock as one sale movement of its bill;
    // each movement's money is its quantity at its cost; the catalogue is what a salon sells.
    void goodsStockIsItsMovements_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::newRow("full shop") << QStringLiteral("full");
        QTest::newRow("one-year cut") << QStringLiteral("cut");
    }
    void goodsStockIsItsMovements()
    {
        QFETCH(QString, connection);
        const QSqlDatabase db = QSqlDatabase::database(connection);
        // The helper compares each goods' recorded stock with the sum of its movements.
        QCOMPARE(kirn::test::invariants::goodsStock(db), QStringList());
        // The window sum over each goods' movements, ordered by date and then id, is the running
        // stock after each movement. Any negative running value means the stock went below zero at
        // some point.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM (SELECT sum(MoveQuantity) OVER (PARTITION BY GoodsID"
                                           " ORDER BY MoveDate, GoodsMoveID) AS stock FROM GoodsMove) WHERE stock < 0")).toInt(),
                 0);
        // More than half of the catalogue, in integer division of the planned goods count, is
        // still in stock at the end.
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM vw_goodsstock WHERE Stock > 0")).toInt() > m_plan.goods / 2);
        // For each goods line, counts the XS movements that match it on line id, bill, goods,
        // negated quantity and the bill's date. The count must be exactly 1, so a sale movement is
        // neither missing nor doubled.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM GoodsConsume g WHERE (SELECT count(*) FROM GoodsMove m"
                                           " WHERE m.GoodsconsumeID = g.GoodsconsumeID AND m.MoveKind = 'XS'"
                                           " AND m.MoveDocID = g.ConsumeID AND m.GoodsID = g.GoodsID"
                                           " AND m.MoveQuantity = -g.GoodsNumber"
                                           " AND m.MoveDate = (SELECT ConsumeDate FROM Consume b WHERE b.ConsumeID = g.ConsumeID)) <> 1"))
                     .toInt(),
                 0);
        // In the other direction, no XS movement points at a goods line that does not exist.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM GoodsMove m WHERE m.MoveKind = 'XS' AND NOT EXISTS"
                                           " (SELECT 1 FROM GoodsConsume g WHERE g.GoodsconsumeID = m.GoodsconsumeID)")).toInt(),
                 0);
        // Goods are sold on paid bills only, at their catalogue price.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM GoodsConsume g JOIN Consume b ON b.ConsumeID = g.ConsumeID"
                                           " JOIN Goods k ON k.GoodsID = g.GoodsID WHERE b.ConsumePayBoolean <> 1"
                                           " OR g.GoodsSailPrice <> k.GoodsPrice OR g.GoodsName <> k.GoodsName"
                                           " OR round(g.Goodsmoney * 100) <> round(g.GoodsSailPrice * 100) * g.GoodsNumber")).toInt(),
                 0);
        // A movement's money is its quantity times its cost in cents, and its cost is the
        // catalogue cost. LY, XS and BS movements take stock out, so their quantity is negative.
        // JH movements bring stock in, with a positive quantity and a supplier. An LY movement
        // names an existing employee.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM GoodsMove m JOIN Goods g ON g.GoodsID = m.GoodsID"
                                           " WHERE round(m.MoveMoney * 100) <> round(m.MoveCost * 100) * m.MoveQuantity"
                                           " OR m.MoveCost <> g.GoodsCost"
                                           " OR (m.MoveKind IN ('LY', 'XS', 'BS') AND m.MoveQuantity >= 0)"
                                           " OR (m.MoveKind = 'JH' AND (m.MoveQuantity <= 0 OR m.SupplierName IS NULL))"
                                           " OR (m.MoveKind = 'LY' AND m.EmployeeID NOT IN (SELECT EmployeeID FROM Employee))")).toInt(),
                 0);
        // One row per goods and document.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM GoodsMove GROUP BY MoveDocID, GoodsID"
                                           " HAVING count(*) > 1)")).toInt(),
                 0);
        // Every document number has its form and was issued by its counter.
        for (const auto &[kind, counter] : {std::pair{"JH", "SPJHD"}, {"LY", "CPLYH"}, {"PD", "PDDH"}, {"BS", "BSDH"}}) {
            // Each document id is the kind's two letters followed by eight digits, with the kind
            // bound for both the filter and the prefix. The DJBH column paired with the kind must
            // equal the largest number after those letters, so a last id of JH00000042 needs that
            // counter at 42.
            QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM GoodsMove WHERE MoveKind = ?"
                                               " AND MoveDocID NOT GLOB ? || '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'"),
                            {QString::fromLatin1(kind), QString::fromLatin1(kind)}).toInt(),
                     0);
            QCOMPARE(scalar(db, QStringLiteral("SELECT %1 FROM DJBH").arg(QLatin1String(counter))).toLongLong(),
                     scalar(db, QStringLiteral("SELECT max(CAST(substr(MoveDocID, 3) AS INTEGER)) FROM GoodsMove WHERE MoveKind = ?"),
                            {QString::fromLatin1(kind)}).toLongLong());
        }
        // Goods line ids are CP followed by eight digits. Their counter only has to be at least
        // the largest id, so it may run ahead of the lines.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM GoodsConsume WHERE GoodsconsumeID NOT GLOB"
                                           " 'CP[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'")).toInt(),
                 0);
        QVERIFY(scalar(db, QStringLiteral("SELECT CPXFD FROM DJBH")).toLongLong()
                >= scalar(db, QStringLiteral("SELECT max(CAST(substr(GoodsconsumeID, 3) AS INTEGER)) FROM GoodsConsume")).toLongLong());
        // The catalogue: unique names and 13-digit barcodes whose check digit holds, units of a
        // salon's goods, a cost below the price.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(DISTINCT GoodsName) FROM Goods")).toInt(), m_plan.goods);
        // The first GLOB requires a leading digit and the NOT GLOB rejects any non-digit. The
        // distinct count reaches the catalogue size only if every barcode is unique, 13 long and
        // all digits.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(DISTINCT GoodsBarcode) FROM Goods WHERE length(GoodsBarcode) = 13"
                                           " AND GoodsBarcode GLOB '[0-9]*' AND GoodsBarcode NOT GLOB '*[^0-9]*'")).toInt(),
                 m_plan.goods);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Goods WHERE GoodsUnit NOT IN ('瓶', '支', '盒')"
                                           " OR GoodsCost <= 0 OR GoodsCost >= GoodsPrice OR GoodsReorder <= 0"
                                           " OR GoodsTypeID NOT IN (SELECT GoodsTypeID FROM GoodsType)")).toInt(),
                 0);
        // Checks the EAN-13 check digit. Digits at even positions, counting from 0, weigh 1 and
        // odd positions weigh 3. The 13th digit must be (10 - sum % 10) % 10, so a weighted sum of
        // 87 needs 3 and a sum of 90 needs 0.
        QSqlQuery barcodes(db);
        QVERIFY(barcodes.exec(QStringLiteral("SELECT GoodsBarcode FROM Goods")));
        while (barcodes.next()) {
            const QString code = barcodes.value(0).toString();
            int sum = 0;
            for (int i = 0; i < 12; ++i)
                sum += code.at(i).digitValue() * (i % 2 ? 3 : 1);
            QCOMPARE(code.at(12).digitValue(), (10 - sum % 10) % 10);
        }
    }

    // The one-year shop holds exactly the full shop's last year: reports over that year see
    // the same rows in both.
    void cutShopHoldsTheSameLastYear_data()
    {
        // Each row is an ordered query with one parameter, the cut's first day. The catalogue and
        // stock rows use the day only in "? <> ''", which is true for any non-empty day, so those
        // two compare whole tables.
        QTest::addColumn<QString>("sql");
        QTest::newRow("bills") << QStringLiteral("SELECT * FROM Consume WHERE ConsumeDate >= ? ORDER BY ConsumeID");
        QTest::newRow("lines") << QStringLiteral("SELECT * FROM ServerConsume WHERE ServerconDATE >= ? ORDER BY ServerconsumeID");
        QTest::newRow("top-ups") << QStringLiteral("SELECT * FROM Card_AddReduce WHERE Card_AddReduceDate >= ? ORDER BY Card_AddReduceID");
        QTest::newRow("card sales") << QStringLiteral("SELECT * FROM CardSailer WHERE Sailcarddate >= ? ORDER BY SailCardID");
        // The log is selected without its id and only ordered by it, so the two files' log ids
        // themselves are not compared.
        QTest::newRow("log") << QStringLiteral("SELECT logtype, logoperator, logdate, logtime, logmemo FROM logrecord WHERE logdate >= ? ORDER BY logid");
        // Only members seen during the cut's year are compared, and only in these columns.
        QTest::newRow("members seen") << QStringLiteral("SELECT MemberCardID, MemberName, MemberLasterTime, MemberRemainSuM FROM Member"
                                                        " WHERE MemberLasterTime >= ? ORDER BY MemberCardID");
        QTest::newRow("turnover view") << QStringLiteral("SELECT * FROM vw_yye_conall WHERE condate >= ? ORDER BY conmxid");
        QTest::newRow("commission rows") << QStringLiteral("SELECT ServerconsumeID, ConsumeID, EmployeeID, Role, Designated, PayKind,"
                                                           " Performance, Commission, CommissionDate, RuleID FROM LineCommission"
                                                           " WHERE CommissionDate >= ? ORDER BY ServerconsumeID, Role");
        // Movements are compared without their own GoodsMoveID, which serves only for ordering.
        QTest::newRow("goods movements") << QStringLiteral("SELECT MoveKind, MoveDocID, MoveDate, GoodsID, MoveQuantity, MoveCost,"
                                                           " MoveMoney, EmployeeID, SupplierName, OperatorName, MoveMemo,"
                                                           " GoodsconsumeID, ReversedDocID, JMSID FROM GoodsMove"
                                                           " WHERE MoveDate >= ? ORDER BY GoodsMoveID");
        QTest::newRow("goods lines") << QStringLiteral("SELECT g.* FROM GoodsConsume g JOIN Consume b ON b.ConsumeID = g.ConsumeID"
                                                       " WHERE b.ConsumeDate >= ? ORDER BY g.GoodsconsumeID");
        QTest::newRow("catalogue") << QStringLiteral("SELECT * FROM Goods WHERE ? <> '' ORDER BY GoodsID");
        QTest::newRow("stock") << QStringLiteral("SELECT * FROM vw_goodsstock WHERE ? <> '' ORDER BY GoodsID");
    }
    void cutShopHoldsTheSameLastYear()
    {
        QFETCH(QString, sql);
        // The full file's result must not be empty, which hashOf marks with ":0". The cut's hash
        // and row count must then equal it.
        const QByteArray full = hashOf(m_full, sql, {m_cutStart});
        QVERIFY(!full.endsWith(":0"));
        QCOMPARE(hashOf(m_cut, sql, {m_cutStart}), full);
    }

    // Before its first day the cut may hold only opening balances. It holds no bills and no log.
    // Its top-ups fall only on the day before and carry no Consumeid. Its goods movements are only
    // PD movements on that day with the given memo.
    void cutShopHasNothingOlderButOpeningBalances()
    {
        QCOMPARE(scalar(m_cut, QStringLiteral("SELECT count(*) FROM Consume WHERE ConsumeDate < ?"), {m_cutStart}).toInt(), 0);
        QCOMPARE(scalar(m_cut, QStringLiteral("SELECT count(*) FROM logrecord WHERE logdate < ?"), {m_cutStart}).toInt(), 0);
        // lastDay minus 365 is the day just before m_cutStart.
        const QString dayBefore = m_plan.lastDay.addDays(-365).toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(scalar(m_cut, QStringLiteral("SELECT count(*) FROM Card_AddReduce WHERE Card_AddReduceDate < ?"
                                              " AND (Card_AddReduceDate <> ? OR Consumeid IS NOT NULL)"),
                        {m_cutStart, dayBefore})
                     .toInt(),
                 0);
        // Members who were not carried over into the cut leave it with fewer members.
        QVERIFY(scalar(m_cut, QStringLiteral("SELECT count(*) FROM Member")).toInt()
                < scalar(m_full, QStringLiteral("SELECT count(*) FROM Member")).toInt());
        // The goods in stock came over as one opening count the day before, the stock the full
        // shop had then.
        QCOMPARE(scalar(m_cut, QStringLiteral("SELECT count(*) FROM GoodsMove WHERE MoveDate < ?"
                                              " AND (MoveDate <> ? OR MoveKind <> 'PD' OR MoveMemo <> '期初库存')"),
                        {m_cutStart, dayBefore})
                     .toInt(),
                 0);
        // All of those earlier movements share one document id, so the opening count is a single
        // document.
        QCOMPARE(scalar(m_cut, QStringLiteral("SELECT count(DISTINCT MoveDocID) FROM GoodsMove WHERE MoveDate < ?"), {m_cutStart}).toInt(), 1);
        // Per goods, the quantity summed over all movements before the cut's start, with zeros
        // left out. In the full shop this is the stock held then, and it must hash the same as the
        // cut's opening count.
        const QString openingStock = QStringLiteral("SELECT GoodsID, sum(MoveQuantity) FROM GoodsMove WHERE MoveDate < ?"
                                                    " GROUP BY GoodsID HAVING sum(MoveQuantity) <> 0 ORDER BY GoodsID");
        const QByteArray fullOpening = hashOf(m_full, openingStock, {m_cutStart});
        QVERIFY(!fullOpening.endsWith(":0"));
        QCOMPARE(hashOf(m_cut, openingStock, {m_cutStart}), fullOpening);
    }

    // Today the shop is open: nothing has begun after the clock's time, and the last bills are
    // still open, with their lines.
    void todayEndsWithOpenBills()
    {
        const QString today = m_plan.lastDay.toString(QStringLiteral("yyyy-MM-dd"));
        // Every unpaid bill in the shop is one of today's planned open bills.
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM Consume WHERE ConsumePayBoolean = 0")).toInt(),
                 m_plan.openBillsToday);
        // All of the open bills are dated today and have neither an end time nor a pay type.
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM Consume WHERE ConsumePayBoolean = 0 AND ConsumeDate = ?"
                                               " AND ConsumeEndTime IS NULL AND PayTypeName IS NULL"),
                        {today})
                     .toInt(),
                 m_plan.openBillsToday);
        // No bill dated today began at or after the plan's clock time, with the times compared as
        // text.
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM Consume WHERE ConsumeDate = ? AND ConsumeBeginTime >= ?"),
                        {today, m_plan.now})
                     .toInt(),
                 0);
        // Open bills carry at least as many lines between them as there are open bills.
        QVERIFY(scalar(m_full, QStringLiteral("SELECT count(*) FROM ServerConsume l JOIN Consume b ON b.ConsumeID = l.ConsumeID"
                                              " WHERE b.ConsumePayBoolean = 0"))
                    .toInt()
                >= m_plan.openBillsToday);
    }

    // The counters stand at the last number given, so the program's next numbers are new.
    void countersStandAtTheLastNumber()
    {
        // In both files the XFLSD counter equals the largest number after the two-letter prefix
        // across bill, card-sale and top-up ids together. One counter is thus checked against all
        // three id series, FWXFD against the service lines and CZDBH against the top-up ids.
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
        // The commission invariant comes back as a list of problems, and it must be empty.
        QCOMPARE(kirn::test::invariants::commission(db), QStringList());
        // Index 0 is the full file and 1 the cut, following the order of m_targets.
        const int index = connection == QLatin1String("full") ? 0 : 1;
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM LineCommission")).toLongLong(),
                 m_targets[index].figures.commissionRows);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM ServerConsume WHERE EmployeeID IS NULL")).toInt(), 0);
        // Some lines asked for, some with an assistant, commission of both kinds of payment.
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM ServerConsume WHERE Designated = 1")).toInt() > 0);
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM LineCommission WHERE Role = '助'")).toInt() > 0);
        // Commission rows with money carry exactly two distinct PayKind values.
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(DISTINCT PayKind) FROM LineCommission WHERE Commission > 0")).toInt(), 2);
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM CardSailer WHERE Sailer1 IS NOT NULL AND Expound1 > 0")).toInt() > 0);
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM Card_AddReduce WHERE sailer1 IS NOT NULL AND expound1 > 0")).toInt() > 0);

        // Selects the bill's commission rows in a fixed order and leaves out any row id of their
        // own, so recomputed rows match when their content matches.
        const QString rowsOfBill = QStringLiteral("SELECT ServerconsumeID, EmployeeID, Role, Designated, PayKind, Performance,"
                                                  " Commission, CommissionDate, RuleID FROM LineCommission WHERE ConsumeID = ?"
                                                  " ORDER BY ServerconsumeID, Role");
        QSqlQuery bills(db);
        // Takes paid bills whose number is a multiple of 7, the first 60 by id; the test needs all
        // 60 to exist.
        QVERIFY(bills.exec(QStringLiteral("SELECT ConsumeID FROM Consume WHERE ConsumePayBoolean = 1"
                                          " AND CAST(substr(ConsumeID, 3) AS INTEGER) % 7 = 0"
                                          " ORDER BY ConsumeID LIMIT 60")));
        QStringList sample;
        while (bills.next())
            sample << bills.value(0).toString();
        QCOMPARE(sample.size(), 60);
        // All recomputation runs inside a transaction that is rolled back at the end, so the
        // shared connection is unchanged for the tests that follow.
        QVERIFY(db.transaction());
        for (const QString &bill : sample) {
            // Hashes the bill's rows, reruns recordBill, and hashes again. The rows it writes must
            // match the generated ones in content, order and number.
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
        // Exactly two rows of VW_getpower have powergroupAA set.
        QCOMPARE(scalar(m_full, QStringLiteral("SELECT count(*) FROM VW_getpower WHERE powergroupAA IS NOT NULL")).toInt(), 2);
        // Members are looked up by card, so each MemberID equals its MemberCardID. The unsold
        // stock cards are those added to stock and not in use, as many as planned.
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
        // The values are read by lining the statement up against its expanded text. A doubled
        // quote inside text stands for one quote, and a '?' inside a quoted literal is not a
        // parameter. Numbered "?1" and Qt's named ":0" parameters count like "?", and a colon
        // inside a quoted literal stays text.
        QTest::newRow("text and integer") << QByteArray("SELECT * FROM t WHERE a = ? AND b > ?")
                                          << QByteArray("SELECT * FROM t WHERE a = 'x' AND b > 12") << QStringList{"t:x", "i:12"};
        QTest::newRow("quote doubled in a value") << QByteArray("SELECT ? FROM t") << QByteArray("SELECT 'it''s' FROM t")
                                                  << QStringList{"t:it's"};
        QTest::newRow("question mark inside the text itself")
            << QByteArray("SELECT '?', ? FROM t") << QByteArray("SELECT '?', -1.5 FROM t") << QStringList{"r:-1.5"};
        // A real expanded as 3.0 reads back as a double, and QString::arg prints it as 3. In the
        // same way, 1.0e+20 prints as 1e+20.
        QTest::newRow("numbered parameter and null") << QByteArray("UPDATE t SET a = ?1, b = ?2") << QByteArray("UPDATE t SET a = NULL, b = 3.0")
                                                     << QStringList{"null", "r:3"};
        QTest::newRow("chinese text") << QByteArray("SELECT ? ") << QString::fromUtf8("SELECT '卡付' ").toUtf8()
                                      << QStringList{QString::fromUtf8("t:卡付")};
        QTest::newRow("exponent") << QByteArray("SELECT ?") << QByteArray("SELECT 1.0e+20") << QStringList{"r:1e+20"};
        QTest::newRow("named as Qt sends them") << QByteArray("SELECT * FROM t WHERE d BETWEEN :0 AND :1 AND s <> '10:00'")
                                                << QByteArray("SELECT * FROM t WHERE d BETWEEN '2026-01-01' AND '2026-12-31' AND s <> '10:00'")
                                                << QStringList{"t:2026-01-01", "t:2026-12-31"};
    }
    // Turns each parameter that boundValues read into the tag form of the data rows and compares
    // the whole list in order.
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
            // The variant holds a nullptr, a long long, a double or a std::string. The last branch
            // reads it with std::get as the string.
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

    // Returns false when the two texts differ outside the parameters, as with the different table
    // names, or when a quoted literal in the expanded text is never closed.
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
        // Gets the cut connection's own sqlite3 handle, so the trace sees exactly what Qt SQL runs
        // on it.
        sqlite3 *handle = handleOf(m_cut);
        QList<TracedStatement> statements;
        {
            // The trace is attached to the handle only within this block, and its statements are
            // copied out before the block ends.
            StatementTrace trace(handle);
            QSqlQuery q(m_cut);
            q.setForwardOnly(true);
            // This statement is read to its end, so it is recorded as finished, with the whole
            // result as its row count.
            QVERIFY(kirn::db::execBound(q, QStringLiteral("SELECT ConsumeID, ConsumeMoney FROM Consume WHERE ConsumeDate >= ? AND PayTypeName <> ?"),
                                        {m_cutStart, QStringLiteral("卡付")}));
            while (q.next()) {
            }
            QSqlQuery partial(m_cut);
            // Only five rows are stepped before finish() resets the statement, so it is recorded
            // as unfinished with at least those rows.
            QVERIFY(kirn::db::execBound(partial, QStringLiteral("SELECT * FROM ServerConsume WHERE ServerPrice > ?"), {30.5}));
            for (int i = 0; i < 5; ++i)
                QVERIFY(partial.next());
            partial.finish();
            statements = trace.statements();
        }
        QCOMPARE(statements.size(), 2);
        // The expected count is queried after the trace has ended, so this query is not among the
        // recorded statements.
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
        // replay runs each recorded statement on the handle and steps as many rows as were
        // recorded: the whole result for the first statement and only the stepped rows for the
        // second. It returns the total, which must be their sum, and it leaves the error empty.
        QCOMPARE(replay(handle, statements, &error), long(expectedRows + statements[1].rows));
        QVERIFY(error.empty());
    }
};

// QTEST_GUILESS_MAIN uses a QCoreApplication, which is enough because these tests only touch the
// databases.
QTEST_GUILESS_MAIN(TestShopGenerator)
#include "tst_shopgenerator.moc"
