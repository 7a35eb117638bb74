#include "ShopInvariants.h"
#include "TestEnvironment.h"
#include "commission/CommissionBook.h"
#include "db/DemoData.h"
#include "login/OperatorLogin.h"

#include <QSqlQuery>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

class TestDemoData : public QObject
{
    Q_OBJECT

private slots:
    void demoShopIsConsistent()
    {
        TestEnvironment env;
        QSqlDatabase db = env.db();
        QString error;
        QVERIFY2(demo::insertDemoData(db, QDate(2026, 12, 12), &error, &staff::CommissionBook::recordBill),
                 qPrintable(error));

        QVERIFY(env.scalar("SELECT count(*) FROM Member").toInt() >= 8);
        QVERIFY(env.scalar("SELECT count(*) FROM Consume").toInt() > 100);
        QVERIFY(env.scalar("SELECT count(*) FROM Server WHERE tejia = 1").toInt() > 0);
        QVERIFY(env.scalar("SELECT count(*) FROM Card_AddReduce").toInt() > 0);
        QCOMPARE(env.scalar("SELECT max(ConsumeDate) FROM Consume").toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(env.scalar("SELECT count(*) FROM Consume WHERE ConsumePayBoolean = 0").toInt(), 0);
        // The payment types most salons take first, and bills paid with them, by walk-in customers
        // and by members at the till; every bill carries the shop's number.
        QCOMPARE(env.scalar("SELECT group_concat(PayTypeName, ',') FROM (SELECT PayTypeName FROM PayType ORDER BY PayTypeID)")
                     .toString(),
                 QStringLiteral("现金,卡付,银联,微信,支付宝"));
        for (const char *type : {"微信", "支付宝"}) {
            QVERIFY2(env.scalar("SELECT count(*) FROM Consume WHERE PayTypeName = ? AND ConsumeName = '散客'",
                                {QString::fromUtf8(type)}).toInt() > 0, type);
            QVERIFY2(env.scalar("SELECT count(*) FROM Consume WHERE PayTypeName = ? AND MemberCardNo IS NOT NULL"
                                " AND CardID IS NULL", {QString::fromUtf8(type)}).toInt() > 0, type);
        }
        QCOMPARE(env.scalar("SELECT count(*) FROM Consume WHERE IFNULL(JMSID, '') <> '01'").toInt(), 0);
        QCOMPARE(test::invariants::memberTotals(db), QStringList());
        // Cards sold with a bonus: the members' accounts start from the usable amount.
        QVERIFY(env.scalar("SELECT count(*) FROM ICcard WHERE ICUseMoney > ICcardSailPrice AND ISUSE = 1").toInt() > 0);

        // Every member's balance agrees with his card's movements and his total with his bills;
        // no balance is negative.
        QCOMPARE(test::invariants::balances(db), QStringList());
        QCOMPARE(env.scalar("SELECT count(*) FROM Member WHERE MemberRemainSuM < 0").toInt(), 0);
        QCOMPARE(env.scalar("SELECT count(*) FROM Member m WHERE round(m.MemberConsumeAllMoney * 100) IS NOT"
                            " (SELECT round(IFNULL(sum(xfje), 0) * 100) FROM vw_mb_con_brow v WHERE v.mbcardid = m.MemberCardID)")
                     .toInt(),
                 0);
        // Each bill's header equals its lines.
        QCOMPARE(env.scalar("SELECT count(*) FROM Consume c WHERE abs(c.ConsumeServerMoney -"
                            " (SELECT sum(Servermoney) FROM ServerConsume l WHERE l.ConsumeID = c.ConsumeID)) > 0.001").toInt(), 0);
        // The counters continue after the demo numbers.
        const int bills = env.scalar("SELECT count(*) FROM Consume").toInt()
            + env.scalar("SELECT count(*) FROM CardSailer").toInt()
            + env.scalar("SELECT count(*) FROM Card_AddReduce").toInt();
        QCOMPARE(env.scalar("SELECT XFLSD FROM DJBH").toInt(), bills);
        // Six employees over three levels; every line names its stylist, and every paid bill has
        // its commission rows: the stylists' performance is the bill's amount.
        QCOMPARE(env.scalar("SELECT count(*) FROM Employee WHERE EmployeeActive = 1").toInt(), 6);
        QCOMPARE(env.scalar("SELECT count(DISTINCT EmployeeLevelID) FROM Employee").toInt(), 3);
        QCOMPARE(env.scalar("SELECT count(*) FROM ServerConsume WHERE IFNULL(EmployeeID, '') = ''").toInt(), 0);
        QVERIFY(env.scalar("SELECT count(*) FROM ServerConsume WHERE Designated = 1").toInt() > 20);
        QVERIFY(env.scalar("SELECT count(*) FROM ServerConsume WHERE AssistantID IS NOT NULL").toInt() > 20);
        QCOMPARE(test::invariants::commission(db), QStringList());
        QCOMPARE(env.scalar("SELECT count(DISTINCT ConsumeID) FROM LineCommission").toInt(),
                 env.scalar("SELECT count(*) FROM Consume WHERE ConsumePayBoolean = 1").toInt());
        // Commission by the rules of each level: designated and card rules apply somewhere, the
        // assistants earn the fixed amount per wash, nobody goes without a rule.
        QCOMPARE(env.scalar("SELECT count(*) FROM LineCommission WHERE RuleID IS NULL").toInt(), 0);
        QVERIFY(env.scalar("SELECT count(*) FROM LineCommission k JOIN CommissionRule r ON r.RuleID = k.RuleID"
                           " WHERE r.Designated = 1").toInt() > 0);
        QVERIFY(env.scalar("SELECT count(*) FROM LineCommission k JOIN CommissionRule r ON r.RuleID = k.RuleID"
                           " WHERE r.RuleMode = 'unit' AND k.Commission = 5").toInt() > 0);
        // Card sales and top-ups name their seller with the commission of the 售卡 and 充值 rules.
        QCOMPARE(env.scalar("SELECT count(*) FROM CardSailer WHERE Sailer1 NOT IN (SELECT EmployeeID FROM Employee)"
                            " OR round(Expound1 * 100) <> round((SELECT ICcardSailPrice FROM ICcard WHERE ICLicenseID = CardID) * 3)")
                     .toInt(),
                 0);
        QCOMPARE(env.scalar("SELECT count(*) FROM Card_AddReduce WHERE sailer1 NOT IN (SELECT EmployeeID FROM Employee)"
                            " OR round(expound1 * 100) <> round(Card_AddReduceMoney * 2)").toInt(),
                 0);
        // A dozen goods, stocked and used at the chair, stock the sum of the movements; exactly one
        // below its reorder level, and none below zero.
        QCOMPARE(env.scalar("SELECT count(*) FROM Goods").toInt(), 12);
        QCOMPARE(test::invariants::goodsStock(db), QStringList());
        QVERIFY(env.scalar("SELECT count(DISTINCT MoveDocID) FROM GoodsMove WHERE MoveKind = 'LY'").toInt() >= 4);
        QCOMPARE(env.scalar("SELECT count(*) FROM Goods g JOIN vw_goodsstock s ON s.GoodsID = g.GoodsID"
                            " WHERE s.Stock < g.GoodsReorder").toInt(),
                 1);
        QCOMPARE(env.scalar("SELECT count(*) FROM vw_goodsstock WHERE Stock < 0").toInt(), 0);
        // Customers took products home: goods lines on paid bills, each with its sale movement
        // (the invariants check they agree), at the member's goods discount on member bills.
        QVERIFY(env.scalar("SELECT count(*) FROM GoodsConsume").toInt() >= 10);
        QCOMPARE(env.scalar("SELECT count(*) FROM GoodsMove WHERE MoveKind = 'XS'").toInt(),
                 env.scalar("SELECT count(*) FROM GoodsConsume").toInt());
        QCOMPARE(env.scalar("SELECT count(*) FROM GoodsConsume g JOIN Consume b ON b.ConsumeID = g.ConsumeID"
                            " WHERE b.Consumeflag = '1' AND g.discount <> 95").toInt(),
                 0);
        // The demo operators can log in.
        QCOMPARE(int(OperatorLogin(db).check(demo::ManagerLogin, demo::ManagerPassword).outcome),
                 int(OperatorLogin::Outcome::Accepted));
    }

    // Balances, totals and movements hold whole cents: no binary remainder such as
    // 901.800000000001 from adding amounts up.
    void amountsAreStoredToTheCent()
    {
        TestEnvironment env;
        QSqlDatabase db = env.db();
        QString error;
        QVERIFY2(demo::insertDemoData(db, QDate(2026, 12, 12), &error), qPrintable(error));
        QCOMPARE(test::invariants::wholeCents(db), QStringList());
        // Not judged on empty tables: the demo has movements in each of these columns.
        for (const char *table : {"Member", "Consume", "ServerConsume", "Card_AddReduce", "ICcard"})
            QVERIFY2(env.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt() > 0, table);
    }

    void sameShopEveryRun()
    {
        TestEnvironment a, b;
        QSqlDatabase da = a.db(), dbb = b.db();
        QString error;
        QVERIFY(demo::insertDemoData(da, QDate(2026, 12, 12), &error));
        QVERIFY(demo::insertDemoData(dbb, QDate(2026, 12, 12), &error));
        const QString first = test::invariants::footprint(da);
        const QString second = test::invariants::footprint(dbb);
        QVERIFY(first.count(QLatin1Char('\n')) > 100);
        QVERIFY2(first == second, qPrintable(test::invariants::footprintDifference(first, second)));
    }
};

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
