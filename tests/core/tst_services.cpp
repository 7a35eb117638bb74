/*
 * Tests the shared services on a test environment's database: the document counters in table DJBH
 * and the numbers and IDs drawn from them, the reset of those counters, system parameter loading,
 * log entries dated by the environment's clock, card sale money and the unpaid-bill check. Each
 * test makes its own TestEnvironment and sets rows with raw SQL through env.exec. It then calls
 * the service through env.context() or services::, and reads tables back with scalar or rowText to
 * check what was stored.
 */
#include "ExactMoney.h"
#include "TestEnvironment.h"
#include "services/SharedServices.h"
#include "services/SystemParameters.h"

#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

class TestServices : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once before the test slots, so the engine requirement it states covers all
    // of them.
    void initTestCase() { KIRN_REQUIRE_ENGINE(); }

    void docNumbers_data()
    {
        QTest::addColumn<qlonglong>("stored");
        QTest::addColumn<QString>("number");
        QTest::addColumn<qlonglong>("after");
        // The stored value is the last number used. From 0 the next number is 1, padded to eight
        // digits, and the counter becomes 1.
        QTest::newRow("fresh") << 0LL << "00000001" << 1LL;
        QTest::newRow("9") << 9LL << "00000010" << 10LL;
        QTest::newRow("99999998") << 99999998LL << "99999999" << 99999999LL;
        // At 99999999 no eight-digit number is left, so the result is empty, yet the counter still
        // advances to 100000000.
        QTest::newRow("99999999 runs out") << 99999999LL << "" << 100000000LL;
    }
    void docNumbers()
    {
        QFETCH(qlonglong, stored);
        QFETCH(QString, number);
        QFETCH(qlonglong, after);
        TestEnvironment env;
        QVERIFY(env.exec("UPDATE DJBH SET FWXFD = ?", {stored}));
        QCOMPARE(env.context().nextDocNumber(DocCounter::FWXFD), number);
        QCOMPARE(env.scalar("SELECT FWXFD FROM DJBH").toLongLong(), after);
        // Only the requested counter moves; XFLSD stays at 0.
        QCOMPARE(env.scalar("SELECT XFLSD FROM DJBH").toLongLong(), 0LL);
    }

    void docIdsCarryTheirPrefix()
    {
        TestEnvironment env;
        // An ID is a two-letter prefix for its counter followed by the eight-digit number. A
        // second call on the same counter gives ZD00000002.
        QCOMPARE(env.context().nextDocumentId(DocCounter::XFLSD), QStringLiteral("ZD00000001"));
        QCOMPARE(env.context().nextDocumentId(DocCounter::XFLSD), QStringLiteral("ZD00000002"));
        QCOMPARE(env.context().nextDocumentId(DocCounter::FWXFD), QStringLiteral("FW00000001"));
        QCOMPARE(env.context().nextDocumentId(DocCounter::KXSDH), QStringLiteral("SK00000001"));
        QCOMPARE(env.context().nextDocumentId(DocCounter::CZDBH), QStringLiteral("CZ00000001"));
        // The goods documents, each from a counter of its own.
        QCOMPARE(env.context().nextDocumentId(DocCounter::SPJHD), QStringLiteral("JH00000001"));
        QCOMPARE(env.context().nextDocumentId(DocCounter::CPLYH), QStringLiteral("LY00000001"));
        QCOMPARE(env.context().nextDocumentId(DocCounter::PDDH), QStringLiteral("PD00000001"));
        QCOMPARE(env.context().nextDocumentId(DocCounter::BSDH), QStringLiteral("BS00000001"));
        QCOMPARE(env.context().nextDocumentId(DocCounter::BSDH), QStringLiteral("BS00000002"));
        // The counters record the calls: BSDH and XFLSD were each used twice, and the others once.
        QCOMPARE(env.rowText("SELECT SPJHD, CPLYH, PDDH, BSDH, XFLSD FROM DJBH"), QStringLiteral("1|1|1|2|2"));
    }

    void docNumberFailsEmptyWithoutCounterRow()
    {
        TestEnvironment env;
        // Without the counter row the number comes back empty, and the ID falls back to the bare
        // prefix.
        QVERIFY(env.exec("DELETE FROM DJBH"));
        QCOMPARE(env.context().nextDocNumber(DocCounter::XFLSD), QString());
        QCOMPARE(env.context().nextDocumentId(DocCounter::XFLSD), QStringLiteral("ZD"));
    }

    void counterResetOnlyWithoutBills()
    {
        TestEnvironment env;
        QVERIFY(env.exec("UPDATE DJBH SET XFLSD = 5, FWXFD = 7, CPTHD = 3, PDDH = 4, BSDH = 2"));
        // A paid Consume row still counts as an existing bill. It blocks the reset, and the
        // counters keep their values.
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, ConsumePayBoolean) VALUES ('ZD00000005', 1)"));
        QCOMPARE(services::resetDocCounters(env.db()), services::CounterReset::BillsExist);
        QCOMPARE(env.scalar("SELECT XFLSD FROM DJBH").toInt(), 5);
        QVERIFY(env.exec("DELETE FROM Consume"));
        // With no bills left, the reset succeeds, all five counters become 0, and the next ID
        // starts again at 1.
        QCOMPARE(services::resetDocCounters(env.db()), services::CounterReset::Done);
        QCOMPARE(env.scalar("SELECT XFLSD + FWXFD + CPTHD + PDDH + BSDH FROM DJBH").toInt(), 0);
        QCOMPARE(env.context().nextDocumentId(DocCounter::XFLSD), QStringLiteral("ZD00000001"));
    }

    void parametersLoadAndStayWhenRowIsGone()
    {
        TestEnvironment env;
        QVERIFY(env.exec("UPDATE MyParameter SET PointID = '07', SysShopName = ?, SysCent = 10, SysMsgClue = 1",
                         {QStringLiteral("丽人美发")}));
        env.context().reloadParameters();
        QCOMPARE(env.context().parameters().pointId, QStringLiteral("07"));
        QCOMPARE(env.context().parameters().shopName, QStringLiteral("丽人美发"));
        QCOMPARE(env.context().parameters().sysCent, 10);
        QVERIFY(env.context().parameters().msgClue);
        // After the row is deleted, reloading keeps the values loaded before instead of clearing
        // them.
        QVERIFY(env.exec("DELETE FROM MyParameter"));
        env.context().reloadParameters();
        QCOMPARE(env.context().parameters().shopName, QStringLiteral("丽人美发"));
        QCOMPARE(env.context().parameters().sysCent, 10);
    }

    void logEntryIsDatedByTheClock()
    {
        TestEnvironment env;
        env.context().loggedInOperator().loginName = QStringLiteral("anna");
        // The log date and time come from the environment's clock, so the stored values are
        // exactly 2005-03-07 and 14:05:09.
        env.clock.set(QDateTime(QDate(2005, 3, 7), QTime(14, 5, 9)));
        QVERIFY(env.context().writeLog(QStringLiteral("卡充值"), QStringLiteral("卡号：'1'充现金：100")));
        QCOMPARE(env.scalar("SELECT logtype || '|' || logoperator || '|' || logdate || '|' || logtime || '|' || logmemo FROM logrecord").toString(),
                 QStringLiteral("卡充值|anna|2005-03-07|14:05:09|卡号：'1'充现金：100"));
    }

    void cardSaleMoneyTenth()
    {
        TestEnvironment env;
        // With no card row the result is 0.
        KIRN_COMPARE_EXACT(services::cardSaleMoneyTenth(env.db(), QStringLiteral("0001")), 0.0);
        QVERIFY(env.exec("INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICcardSailPrice, ICAddstock) VALUES ('0001', '01', 800, 1)"));
        QVERIFY(env.exec("INSERT INTO CardSailer (SailCardID, CardID) VALUES ('SK00000001', '0001')"));
        // A sale price of 800 gives 80, one tenth of it.
        KIRN_COMPARE_EXACT(services::cardSaleMoneyTenth(env.db(), QStringLiteral("0001")), 80.0);
        // A card number shaped like an injected condition must match no row and give 0.
        KIRN_COMPARE_EXACT(services::cardSaleMoneyTenth(env.db(), QStringLiteral("0001' OR '1'='1")), 0.0);
    }

    void unpaidBills()
    {
        TestEnvironment env;
        QVERIFY(!services::hasUnpaidBills(env.db()));
        // A bill marked paid does not count as unpaid.
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, ConsumePayBoolean) VALUES ('ZD1', 1)"));
        QVERIFY(!services::hasUnpaidBills(env.db()));
        // A row inserted without ConsumePayBoolean counts as unpaid.
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID) VALUES ('ZD2')"));
        QVERIFY(services::hasUnpaidBills(env.db()));
    }
};

QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
