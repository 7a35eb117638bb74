#include "ShopInvariants.h"
#include "TestEnvironment.h"
#include "db/DemoData.h"
#include "login/OperatorLogin.h"
#include "text/Money.h"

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
        QVERIFY2(demo::insertDemoData(db, QDate(2026, 12, 12), &error), qPrintable(error));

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

        // Every member's balance and total agree with the views; no balance is negative.
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT MemberCardID, MemberRemainSuM, MemberConsumeAllMoney FROM Member"));
        while (q.next()) {
            const QString card = q.value(0).toString();
            QCOMPARE(env.scalar("SELECT sum(xfje) FROM vw_memberconall WHERE cardid = ?", {card}).toDouble(),
                     q.value(1).toDouble());
            QVERIFY(q.value(1).toDouble() >= 0);
            QCOMPARE(env.scalar("SELECT IFNULL(sum(xfje), 0) FROM vw_mb_con_brow WHERE mbcardid = ?", {card}).toDouble(),
                     q.value(2).toDouble());
        }
        // Each bill's header equals its lines.
        QCOMPARE(env.scalar("SELECT count(*) FROM Consume c WHERE abs(c.ConsumeServerMoney -"
                            " (SELECT sum(Servermoney) FROM ServerConsume l WHERE l.ConsumeID = c.ConsumeID)) > 0.001").toInt(), 0);
        // The counters continue after the demo numbers.
        const int bills = env.scalar("SELECT count(*) FROM Consume").toInt()
            + env.scalar("SELECT count(*) FROM CardSailer").toInt()
            + env.scalar("SELECT count(*) FROM Card_AddReduce").toInt();
        QCOMPARE(env.scalar("SELECT XFLSD FROM DJBH").toInt(), bills);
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
        const QStringList columns{"Member.MemberRemainSuM",        "Member.MemberServerConsumeMoney",
                                  "Member.MemberConsumeAllMoney",  "Consume.ConsumeMoney",
                                  "ServerConsume.Servermoney",     "ServerConsume.ServerSailPrcie",
                                  "Card_AddReduce.Card_AddReduceMoney", "ICcard.ICcardSailPrice"};
        for (const QString &column : columns) {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT %1 FROM %2").arg(column.section('.', 1), column.section('.', 0, 0))));
            int rows = 0;
            while (q.next()) {
                const double amount = q.value(0).toDouble();
                QVERIFY2(amount == money::roundToCent(amount),
                         qPrintable(column + QStringLiteral(": ") + QString::number(amount, 'g', 17)));
                ++rows;
            }
            QVERIFY2(rows > 0, qPrintable(column));
        }
    }

    void sameShopEveryRun()
    {
        TestEnvironment a, b;
        QSqlDatabase da = a.db(), dbb = b.db();
        QString error;
        QVERIFY(demo::insertDemoData(da, QDate(2026, 12, 12), &error));
        QVERIFY(demo::insertDemoData(dbb, QDate(2026, 12, 12), &error));
        QCOMPARE(a.scalar("SELECT sum(ConsumeMoney) FROM Consume").toDouble(),
                 b.scalar("SELECT sum(ConsumeMoney) FROM Consume").toDouble());
    }
};

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
