/*
 * Tests the front desk's payment rules as plain functions. It covers which kind a payment is, when
 * a pay type is refused, when a balance is short, and how a member's figures move after a card
 * payment, a till payment and a reversal. Every figures case starts from the MemberFigures built
 * by startingFigures, so each expected value is that start plus or minus the bill. Money is
 * compared exactly, through KIRN_COMPARE_EXACT or Money equality. Each data-driven test pairs a
 * _data method with the test of the same name.
 */
#include "ExactMoney.h"
#include "checkout/PaymentRules.h"
#include "text/Money.h"

#include <QtTest>

using namespace kirn::frontdesk;
using namespace kirn::frontdesk::payment;
using kirn::Money;
using kirn::test::yuan;

// Lets PaymentKind serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(kirn::frontdesk::payment::PaymentKind)

namespace {

// Balance 30, totals 400 (380 services plus 20 goods), 7 points and 4 visits. Every worked number
// below starts from these.
MemberFigures startingFigures()
{
    MemberFigures f;
    f.remainSum = yuan(30);
    f.consumeAllMoney = yuan(400);
    f.serverConsumeMoney = yuan(380);
    f.goodsConsumeMoney = yuan(20);
    f.cent = 7;
    f.consumeCount = 4;
    f.lasterTime = QStringLiteral("2026-11-30");
    return f;
}

// Sets only the service and list sums; the goods sum keeps its default.
BillSums serviceSums(double service, double list)
{
    BillSums s;
    s.service = yuan(service);
    s.list = yuan(list);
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
        // The customer name decides a walk-in whatever the pay type is.
        QTest::newRow("walk-in set to the card payment is still a walk-in bill") << "散客" << "卡付" << PaymentKind::WalkIn;
        QTest::newRow("member in cash") << "王芳" << "现金" << PaymentKind::MemberCash;
        QTest::newRow("member by bank card") << "王芳" << "银联" << PaymentKind::MemberCash;
        QTest::newRow("member from the card") << "王芳" << "卡付" << PaymentKind::MemberCard;
        QTest::newRow("member by phone is money at the till") << "王芳" << "微信" << PaymentKind::MemberCash;
        QTest::newRow("member, a type the shop added is money at the till") << "王芳" << "储值卡" << PaymentKind::MemberCash;
        // For a member, only the card pay type gives MemberCard. Any other type, including one the
        // shop added or none at all, counts as money at the till.
        QTest::newRow("member, no type yet") << "王芳" << "" << PaymentKind::MemberCash;
    }
    void kindOfPayment()
    {
        QFETCH(QString, name);
        QFETCH(QString, payType);
        QFETCH(PaymentKind, kind);
        QCOMPARE(paymentKind(name, payType), kind);
    }

    // A walk-in customer has no card to pay from; every other combination may be paid.
    void walkInBillsCannotPayFromACard_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("payType");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("walk-in, card payment") << "散客" << "卡付" << "散客不能用会员卡支付";
        // An empty refusal means the pay type is accepted.
        QTest::newRow("walk-in, cash") << "散客" << "现金" << "";
        QTest::newRow("walk-in, phone") << "散客" << "支付宝" << "";
        QTest::newRow("member, card payment") << "王芳" << "卡付" << "";
        QTest::newRow("member, phone") << "王芳" << "微信" << "";
    }
    void walkInBillsCannotPayFromACard()
    {
        QFETCH(QString, name);
        QFETCH(QString, payType);
        QFETCH(QString, refusal);
        BillHeader header;
        header.consumeName = name;
        header.payTypeName = payType;
        // The header carries only the name and pay type in this test.
        QCOMPARE(payTypeRefusal(header), refusal);
    }

    void cardPayment_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("perPoint");
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("cent");
        QTest::addColumn<double>("consumedInAll");
        // The balance is 30 − 50 = −20, so a card payment may go below zero. Points are 50 / 10 =
        // 5, giving 7 + 5 = 12.
        QTest::newRow("50 on a balance of 30 goes below zero") << 50.0 << 10 << -20.0 << 12 << 450.0;
        QTest::newRow("no points without a ratio") << 50.0 << 0 << -20.0 << 7 << 450.0;
        // Together with the next row, this shows the amount is rounded half to even before whole
        // points are counted: 60 / 10 = 6 and 58 / 10 = 5.
        QTest::newRow("59.50 rounds to 60: 6 points") << 59.5 << 10 << -29.5 << 13 << 459.5;
        QTest::newRow("58.50 rounds to 58: 5 points") << 58.5 << 10 << -28.5 << 12 << 458.5;
        // 10/3 is taken as 3.33, so the balance is 30 − 3.33 = 26.67, and 3 / 10 gives no whole
        // point.
        QTest::newRow("a third of a cent is dropped") << 10.0 / 3 << 10 << 26.67 << 7 << 403.33;
    }
    void cardPayment()
    {
        QFETCH(double, amount);
        QFETCH(int, perPoint);
        QFETCH(double, balance);
        QFETCH(int, cent);
        QFETCH(double, consumedInAll);
        // The bill sums are 45 for services and 60 for the list in every row; only the amount
        // charged varies.
        const MemberFigures after = afterCardPayment(startingFigures(), serviceSums(45, 60), yuan(amount), perPoint,
                                                     QStringLiteral("2026-12-12"));
        KIRN_COMPARE_EXACT(after.remainSum, balance);
        QCOMPARE(after.cent, cent);
        KIRN_COMPARE_EXACT(after.consumeAllMoney, consumedInAll);
        // Services grow by the bill's service sum (380 + 45), not by the amount paid. Goods stay
        // put, and the visit count goes from 4 to 5.
        KIRN_COMPARE_EXACT(after.serverConsumeMoney, 425.0);
        KIRN_COMPARE_EXACT(after.goodsConsumeMoney, 20.0);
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
        // 0.1 + 0.2 is not exactly 0.3 as a double, but both are the same number of cents, so the
        // balance covers the amount.
        QTest::newRow("float noise at equal cents") << 0.1 + 0.2 << 0.3 << false;
        // Short means strictly below: an equal balance covers, a lower one is short, even when the
        // amount is zero.
        QTest::newRow("negative balance") << -5.0 << 0.0 << true;
        QTest::newRow("nothing to pay") << 0.0 << 0.0 << false;
    }

    void balanceShortOfTheAmount()
    {
        QFETCH(double, balance);
        QFETCH(double, amount);
        QFETCH(bool, shortOf);
        QCOMPARE(balanceShort(yuan(balance), yuan(amount)), shortOf);
    }

    // Paid at the till, a member bill counts like one paid from the card: a visit, its amount to
    // the total, its service sum to the services (not its amount to the goods), its points and
    // the day; only the balance stays.
    void tillPaymentCountsTheBillByItsSums()
    {
        // Service 34.20, list 38 and goods 12.50, with 46.70 paid at the till.
        BillSums sums = serviceSums(34.2, 38);
        sums.goods = yuan(12.5);
        const MemberFigures after = afterCashPayment(startingFigures(), sums, yuan(46.7), 10, QStringLiteral("2026-12-12"));
        MemberFigures expected;
        expected.remainSum = Money::fromCents(3000);
        expected.consumeAllMoney = Money::fromCents(44670);
        expected.serverConsumeMoney = Money::fromCents(41420);
        expected.goodsConsumeMoney = Money::fromCents(3250);
        // 46.70 rounds to 47, and 47 / 10 adds 4 points to 7. Totals become 400 + 46.70, services
        // 380 + 34.20 and goods 20 + 12.50, while the balance stays 30.
        expected.cent = 11;
        expected.consumeCount = 5;
        expected.lasterTime = QStringLiteral("2026-12-12");
        QCOMPARE(after, expected);
    }

    // Reopening takes back exactly what the payment gave, whatever the figures were and however
    // the bill was paid; only a bill paid from the card gives money back.
    void reversalUndoesThePayment_data()
    {
        QTest::addColumn<bool>("fromCard");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("service");
        QTest::addColumn<int>("perPoint");
        QTest::newRow("card, 80 with points") << true << 80.0 << 80.0 << 10;
        // The amount charged differs from the sums. The round trip holds only if the reversal
        // takes the amount back from the totals and the sums back from the services, just as the
        // payment added them.
        QTest::newRow("card, overwritten amount") << true << 72.5 << 80.0 << 10;
        QTest::newRow("card, no points ratio") << true << 80.0 << 80.0 << 0;
        QTest::newRow("card, cents") << true << 19.99 << 19.99 << 3;
        QTest::newRow("till, 80 with points") << false << 80.0 << 80.0 << 10;
        QTest::newRow("till, cents") << false << 34.2 << 34.2 << 10;
    }
    void reversalUndoesThePayment()
    {
        QFETCH(bool, fromCard);
        QFETCH(double, amount);
        QFETCH(double, service);
        QFETCH(int, perPoint);
        const MemberFigures before = startingFigures();
        const BillSums sums = serviceSums(service, service);
        // Pays with the same sums, amount and points ratio that are reversed next.
        const MemberFigures paid = fromCard
            ? afterCardPayment(before, sums, yuan(amount), perPoint, QStringLiteral("2026-12-12"))
            : afterCashPayment(before, sums, yuan(amount), perPoint, QStringLiteral("2026-12-12"));
        // Ensures the payment changed something, so the round trip cannot pass on unchanged
        // figures.
        QVERIFY(paid.consumeCount != before.consumeCount);
        MemberFigures reversed = afterReversal(paid, sums, yuan(amount), perPoint, fromCard);
        QCOMPARE(reversed.lasterTime, QStringLiteral("2026-12-12"));
        // The reversal keeps the payment's date as the last visit, so the date is put back by hand
        // before the whole figures are compared.
        reversed.lasterTime = before.lasterTime;
        QCOMPARE(reversed, before);
    }

    // A reversal of a bill paid at the till never touches the balance.
    void tillReversalKeepsTheBalance()
    {
        // Reverses straight from the starting figures, with no payment first, to show plain
        // subtraction: totals 400 − 80, services 380 − 80, visits 4 − 1.
        const MemberFigures reversed = afterReversal(startingFigures(), serviceSums(80, 80), yuan(80), 10, false);
        KIRN_COMPARE_EXACT(reversed.remainSum, 30.0);
        KIRN_COMPARE_EXACT(reversed.consumeAllMoney, 320.0);
        KIRN_COMPARE_EXACT(reversed.serverConsumeMoney, 300.0);
        QCOMPARE(reversed.consumeCount, 3);
        // 80 / 10 = 8 points taken from 7 leaves −1, so points are not held at zero.
        QCOMPARE(reversed.cent, -1);
    }
};

// No widgets are involved, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestPaymentRules)
#include "tst_paymentrules.moc"
