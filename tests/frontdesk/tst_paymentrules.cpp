#include "checkout/PaymentRules.h"
#include "text/Money.h"

#include <QtTest>

using namespace kirn::frontdesk;
using namespace kirn::frontdesk::payment;

Q_DECLARE_METATYPE(kirn::frontdesk::payment::PaymentKind)

namespace {

MemberFigures startingFigures()
{
    MemberFigures f;
    f.remainSum = 30;
    f.consumeAllMoney = 400;
    f.serverConsumeMoney = 380;
    f.goodsConsumeMoney = 20;
    f.cent = 7;
    f.consumeCount = 4;
    f.lasterTime = QStringLiteral("2026-11-30");
    return f;
}

BillSums serviceSums(double service, double list)
{
    BillSums s;
    s.service = service;
    s.list = list;
    return s;
}

} // namespace

class TestPaymentRules : public QObject
{
    Q_OBJECT

private slots:
    void kindOfPayment_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("payType");
        QTest::addColumn<PaymentKind>("kind");
        QTest::newRow("walk-in in cash") << "散客" << "现金" << PaymentKind::WalkIn;
        QTest::newRow("walk-in with the card preset still pays as walk-in") << "散客" << "卡付" << PaymentKind::WalkIn;
        QTest::newRow("member in cash") << "王芳" << "现金" << PaymentKind::MemberCash;
        QTest::newRow("member by bank card") << "王芳" << "银联" << PaymentKind::MemberCash;
        QTest::newRow("member from the card") << "王芳" << "卡付" << PaymentKind::MemberCard;
        QTest::newRow("member, any other type is a card payment") << "王芳" << "储值卡" << PaymentKind::MemberCard;
    }
    void kindOfPayment()
    {
        QFETCH(QString, name);
        QFETCH(QString, payType);
        QFETCH(PaymentKind, kind);
        QCOMPARE(paymentKind(name, payType), kind);
    }

    void cardPayment_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("perPoint");
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("cent");
        QTest::newRow("50 on a balance of 30 goes below zero") << 50.0 << 10 << -20.0 << 12;
        QTest::newRow("no points without a ratio") << 50.0 << 0 << -20.0 << 7;
        QTest::newRow("59.50 rounds to 60: 6 points") << 59.5 << 10 << -29.5 << 13;
        QTest::newRow("58.50 rounds to 58: 5 points") << 58.5 << 10 << -28.5 << 12;
        QTest::newRow("a third of a cent is dropped") << 10.0 / 3 << 10 << 26.67 << 7;
    }
    void cardPayment()
    {
        QFETCH(double, amount);
        QFETCH(int, perPoint);
        QFETCH(double, balance);
        QFETCH(int, cent);
        const MemberFigures after = afterCardPayment(startingFigures(), serviceSums(45, 60), amount, perPoint,
                                                     QStringLiteral("2026-12-12"));
        QCOMPARE(after.remainSum, balance);
        QCOMPARE(after.cent, cent);
        QCOMPARE(after.consumeAllMoney, kirn::money::roundToCent(400 + amount));
        QCOMPARE(after.serverConsumeMoney, 425.0);
        QCOMPARE(after.goodsConsumeMoney, 20.0);
        QCOMPARE(after.consumeCount, 5);
        QCOMPARE(after.lasterTime, QStringLiteral("2026-12-12"));
    }

    void balanceShortOfTheAmount_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("shortOf");
        QTest::newRow("covers") << 100.0 << 80.0 << false;
        QTest::newRow("exactly") << 80.0 << 80.0 << false;
        QTest::newRow("a cent short") << 79.99 << 80.0 << true;
        QTest::newRow("float noise at equal cents") << 0.1 + 0.2 << 0.3 << false;
        QTest::newRow("negative balance") << -5.0 << 0.0 << true;
        QTest::newRow("nothing to pay") << 0.0 << 0.0 << false;
    }

    void balanceShortOfTheAmount()
    {
        QFETCH(double, balance);
        QFETCH(double, amount);
        QFETCH(bool, shortOf);
        QCOMPARE(balanceShort(balance, amount), shortOf);
    }

    void cashPaymentCountsTheVisitOnly()
    {
        const MemberFigures after = afterCashPayment(startingFigures(), 80, 10);
        MemberFigures expected = startingFigures();
        expected.goodsConsumeMoney = 100;
        expected.consumeCount = 5;
        expected.cent = 15;
        QCOMPARE(after, expected);
    }

    // Reopening takes back exactly what the payment gave, whatever the figures were.
    void reversalUndoesTheCardPayment_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("service");
        QTest::addColumn<int>("perPoint");
        QTest::newRow("80 with points") << 80.0 << 80.0 << 10;
        QTest::newRow("overwritten amount") << 72.5 << 80.0 << 10;
        QTest::newRow("no points ratio") << 80.0 << 80.0 << 0;
        QTest::newRow("cents") << 19.99 << 19.99 << 3;
    }
    void reversalUndoesTheCardPayment()
    {
        QFETCH(double, amount);
        QFETCH(double, service);
        QFETCH(int, perPoint);
        const MemberFigures before = startingFigures();
        const BillSums sums = serviceSums(service, service);
        const MemberFigures paid = afterCardPayment(before, sums, amount, perPoint, QStringLiteral("2026-12-12"));
        MemberFigures reversed = afterCardReversal(paid, sums, amount, perPoint);
        QCOMPARE(reversed.lasterTime, QStringLiteral("2026-12-12"));
        reversed.lasterTime = before.lasterTime;
        QCOMPARE(reversed, before);
    }
};

QTEST_GUILESS_MAIN(TestPaymentRules)
#include "tst_paymentrules.moc"
