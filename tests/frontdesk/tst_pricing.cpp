/*
 * Data-driven Qt tests pin down the front-desk pricing rules: the discount a line gets, sale
 * prices and line amounts in whole cents, discounts derived back from prices, bill totals, the
 * coupon and cash split of a payment, loyalty points, and the proposed tender with its change.
 * Each check is a pair of slots. A slot ending in _data declares columns and named rows, and the
 * slot of the same name reads one row at a time with QFETCH and compares the pricing result.
 * Amounts are written as qint64 cents and wrapped as Money, so expected amounts are exact
 * integers. Discounts stay doubles, which QCOMPARE compares fuzzily.
 */
#include "ExactMoney.h"
#include "bill/Pricing.h"

#include <QtTest>

using kirn::Money;
using namespace kirn::frontdesk;

namespace {

// Builds Money from integer cents, so every row states its amount exactly and never passes through
// a floating-point amount.
Money cents(qint64 c)
{
    return Money::fromCents(c);
}

} // namespace

class TestPricing : public QObject
{
    Q_OBJECT

private slots:
    void lineDiscount_data()
    {
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<bool>("special");
        QTest::addColumn<double>("memberDiscount");
        QTest::addColumn<double>("discount");
        // Only a member's ordinary line takes the member discount. A walk-in, a special-price
        // line, or both keep 100, meaning full price, whatever the member discount is.
        QTest::newRow("walk-in pays full price") << true << false << 80.0 << 100.0;
        QTest::newRow("member discount") << false << false << 80.0 << 80.0;
        QTest::newRow("special price never discounted") << false << true << 80.0 << 100.0;
        QTest::newRow("walk-in special") << true << true << 80.0 << 100.0;
    }
    void lineDiscount()
    {
        QFETCH(bool, walkIn);
        QFETCH(bool, special);
        QFETCH(double, memberDiscount);
        QFETCH(double, discount);
        QCOMPARE(pricing::lineDiscount(walkIn, special, memberDiscount), discount);
    }

    // Amounts in cents: the rules work in whole cents and round a percentage half away from zero.
    void salePriceAndAmount_data()
    {
        QTest::addColumn<qint64>("list");
        QTest::addColumn<double>("discount");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<qint64>("salePrice");
        QTest::addColumn<qint64>("amount");
        // 5000 cents at 80 % gives 4000, and one item keeps the amount equal to the sale price.
        QTest::newRow("80 % of 50.00") << qint64(5000) << 80.0 << 1 << qint64(4000) << qint64(4000);
        QTest::newRow("full price") << qint64(10000) << 100.0 << 1 << qint64(10000) << qint64(10000);
        QTest::newRow("three at 12.50") << qint64(1250) << 100.0 << 3 << qint64(1250) << qint64(3750);
        // 1690 × 0.88 = 1487.2 cents, so the sale price rounds to 1487. Two items then give 2974.
        QTest::newRow("88 % of 16.90 is 14.872") << qint64(1690) << 88.0 << 2 << qint64(1487) << qint64(2974);
        // 10 × 0.85 = 8.5 cents, and rounding half away from zero makes it 9.
        QTest::newRow("85 % of 0.10 is 0.085, half away from zero") << qint64(10) << 85.0 << 1 << qint64(9) << qint64(9);
        // 150 × 0.333 = 49.95 cents, which rounds to 50.
        QTest::newRow("33.3 % of 1.50 is 0.4995") << qint64(150) << 33.3 << 1 << qint64(50) << qint64(50);
    }
    void salePriceAndAmount()
    {
        QFETCH(qint64, list);
        QFETCH(double, discount);
        QFETCH(int, quantity);
        QFETCH(qint64, salePrice);
        QFETCH(qint64, amount);
        // The line amount is computed from the returned sale price, so the row checks both steps
        // chained as the bill uses them.
        const Money sale = pricing::salePrice(cents(list), discount);
        QCOMPARE(sale.cents(), salePrice);
        QCOMPARE(pricing::lineAmount(quantity, sale).cents(), amount);
    }

    void effectiveQuantity_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("stored");
        // A typed 0 is stored as 1, so a quantity left at zero still counts one item.
        QTest::newRow("0 stands for 1") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("3") << 3 << 3;
    }
    void effectiveQuantity()
    {
        QFETCH(int, typed);
        QFETCH(int, stored);
        QCOMPARE(pricing::effectiveQuantity(typed), stored);
    }

    void derivedDiscount_data()
    {
        QTest::addColumn<qint64>("salePrice");
        QTest::addColumn<qint64>("listPrice");
        QTest::addColumn<double>("discount");
        // 5100 / 6000 = 0.85, so the derived discount is 85.0.
        QTest::newRow("51 on 60") << qint64(5100) << qint64(6000) << 85.0;
        // 16900 / 20000 gives 84.5, which rounds half away from zero to 85.
        QTest::newRow("169 on 200 is 84.5, half away from zero") << qint64(16900) << qint64(20000) << 85.0;
        // The same 84.5 from smaller amounts must still reach 85 and not fall just below the half.
        QTest::newRow("16.9 on 20 despite binary noise") << qint64(1690) << qint64(2000) << 85.0;
        // 16890 / 20000 gives 84.45, which rounds down to 84.
        QTest::newRow("below half") << qint64(16890) << qint64(20000) << 84.0;
        QTest::newRow("above list price") << qint64(12000) << qint64(10000) << 120.0;
        // A negative sale price gives -84.5, which rounds to -85, so the rounding is symmetric
        // about zero.
        QTest::newRow("negative half away from zero") << qint64(-16900) << qint64(20000) << -85.0;
        // A zero sale price still yields a value, 0.0; only the list price can make the result
        // empty.
        QTest::newRow("free") << qint64(0) << qint64(6000) << 0.0;
    }
    void derivedDiscount()
    {
        QFETCH(qint64, salePrice);
        QFETCH(qint64, listPrice);
        QFETCH(double, discount);
        const std::optional<double> derived = pricing::derivedDiscount(cents(salePrice), cents(listPrice));
        // Checking has_value first keeps the dereference on the next line defined.
        QVERIFY(derived.has_value());
        QCOMPARE(*derived, discount);
    }

    void noDiscountWithoutListPrice()
    {
        // A default-constructed Money as list price yields no derived discount at all.
        QVERIFY(!pricing::derivedDiscount(cents(3000), Money()).has_value());
    }

    void billTotals()
    {
        const BillSums sums{cents(5000), cents(7000), cents(400), cents(200), cents(100)}; // service, list, goods, treatment, nursing
        // The bill total is service + goods + treatment + nursing = 5000 + 400 + 200 + 100 = 5700.
        // The list sum is not added.
        QCOMPARE(pricing::billMoney(sums).cents(), 5700);
        // The server total leaves goods out: 5000 + 200 + 100 = 5300.
        QCOMPARE(pricing::billServerMoney(sums).cents(), 5300);
    }

    void overallDiscount_data()
    {
        QTest::addColumn<qint64>("service");
        QTest::addColumn<qint64>("list");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<double>("discount");
        // The overall discount is service / list × 100. Here that is exactly 100, and full price
        // reports no change.
        QTest::newRow("100 and 60 at full price keep 100") << qint64(16000) << qint64(16000) << false << 0.0;
        // A service sum of twice the list sum gives 200, so the result is not capped at 100.
        QTest::newRow("list 100 quantity 2 gives 200") << qint64(20000) << qint64(10000) << true << 200.0;
        QTest::newRow("80 of 100") << qint64(8000) << qint64(10000) << true << 80.0;
        // Compared unrounded: 10000 / 30000 × 100 is kept as 100/3.
        QTest::newRow("unrounded") << qint64(10000) << qint64(30000) << true << 100.0 / 3;
        // With a zero list sum no discount can be derived, so the result is empty.
        QTest::newRow("list sum 0 keeps the discount") << qint64(3000) << qint64(0) << false << 0.0;
        QTest::newRow("empty bill") << qint64(0) << qint64(0) << false << 0.0;
    }
    void overallDiscount()
    {
        QFETCH(qint64, service);
        QFETCH(qint64, list);
        QFETCH(bool, changes);
        QFETCH(double, discount);
        BillSums sums;
        sums.service = cents(service);
        sums.list = cents(list);
        const std::optional<double> overall = pricing::overallDiscount(sums);
        // The row's changes flag must match whether a value came back, and the value is compared
        // only when present.
        QCOMPARE(overall.has_value(), changes);
        if (changes)
            QCOMPARE(*overall, discount);
    }

    void cashPart_data()
    {
        QTest::addColumn<qint64>("money");
        QTest::addColumn<qint64>("coupon");
        QTest::addColumn<qint64>("ticket");
        QTest::addColumn<qint64>("cash");
        QTest::newRow("no coupon") << qint64(10000) << qint64(0) << qint64(0) << qint64(10000);
        // The coupon covers its own amount as ticket, and the rest, 10000 − 2000 = 8000, is paid
        // in cash.
        QTest::newRow("coupon 20 on 100") << qint64(10000) << qint64(2000) << qint64(2000) << qint64(8000);
        QTest::newRow("coupon equal to the amount") << qint64(10000) << qint64(10000) << qint64(10000) << qint64(0);
        // The ticket keeps the full coupon of 15000 even above the bill, but cash stops at 0
        // instead of going negative.
        QTest::newRow("coupon above the amount leaves no cash") << qint64(10000) << qint64(15000) << qint64(15000) << qint64(0);
        // 3801 − 1 = 3800, so even a single cent of coupon comes off the cash.
        QTest::newRow("a cent of coupon") << qint64(3801) << qint64(1) << qint64(1) << qint64(3800);
    }
    void cashPart()
    {
        QFETCH(qint64, money);
        QFETCH(qint64, coupon);
        QFETCH(qint64, ticket);
        QFETCH(qint64, cash);
        const pricing::CashPart part = pricing::cashPart(cents(money), cents(coupon));
        QCOMPARE(part.ticket.cents(), ticket);
        QCOMPARE(part.cash.cents(), cash);
    }

    void points_data()
    {
        QTest::addColumn<qint64>("money");
        QTest::addColumn<int>("perPoint");
        QTest::addColumn<int>("points");
        // The rows expect the amount rounded to whole units with halves going to the even unit,
        // then divided by the ratio with the remainder dropped. Here 59.50 becomes 60, and 60 / 10
        // gives 6.
        QTest::newRow("59.50 rounds to 60, 6 points") << qint64(5950) << 10 << 6;
        // 58.50 goes to the even 58, and 58 / 10 drops the remainder, giving 5.
        QTest::newRow("58.50 rounds to 58, 5 points") << qint64(5850) << 10 << 5;
        QTest::newRow("60.50 rounds to 60") << qint64(6050) << 10 << 6;
        QTest::newRow("69.51 rounds up to 70") << qint64(6951) << 10 << 7;
        QTest::newRow("remainder dropped") << qint64(9900) << 10 << 9;
        QTest::newRow("below one point") << qint64(900) << 10 << 0;
        // A ratio of 0 yields 0 points instead of dividing by zero.
        QTest::newRow("no ratio, no points") << qint64(5950) << 0 << 0;
        QTest::newRow("no ratio on a large amount") << qint64(10000000) << 0 << 0;
        QTest::newRow("ratio 1") << qint64(250) << 1 << 2;
        QTest::newRow("three times 19.50 is 58.50") << qint64(5850) << 1 << 58;
        // Reversals give negative points. -12.50 goes to the even -12.
        QTest::newRow("a reversal's -12.50 rounds to -12") << qint64(-1250) << 1 << -12;
        QTest::newRow("-13.50 rounds to -14") << qint64(-1350) << 1 << -14;
    }
    void points()
    {
        QFETCH(qint64, money);
        QFETCH(int, perPoint);
        QFETCH(int, points);
        QCOMPARE(pricing::points(cents(money), perPoint), points);
    }

    void memberDiscountedAmount_data()
    {
        QTest::addColumn<qint64>("service");
        QTest::addColumn<qint64>("goods");
        QTest::addColumn<qint64>("treatment");
        QTest::addColumn<qint64>("nursing");
        QTest::addColumn<qint64>("amount");
        // Discounts: service 80, goods 90, treatment 70, nursing 50.
        QTest::newRow("service sum already discounted") << qint64(4000) << qint64(0) << qint64(0) << qint64(0) << qint64(4000);
        // A 9000 service sum passes unchanged, so the 80 service discount is never applied to the
        // sum.
        QTest::newRow("special-price line not discounted") << qint64(9000) << qint64(0) << qint64(0) << qint64(0) << qint64(9000);
        // Goods lines carry the member's goods discount themselves, like service lines: taking
        // it again here would charge the member less than the lines show.
        QTest::newRow("goods sum already discounted")
            << qint64(4000) << qint64(9000) << qint64(0) << qint64(0) << qint64(4000 + 9000);
        // Treatment and nursing sums are discounted here: 10000 at 70 % gives 7000, and 10000 at
        // 50 % gives 5000.
        QTest::newRow("treatment and nursing take their discounts")
            << qint64(4000) << qint64(10000) << qint64(10000) << qint64(10000) << qint64(4000 + 10000 + 7000 + 5000);
        // 70 % of 0.05 is 0.035, 50 % of 0.01 is 0.005: each to the cent.
        QTest::newRow("each sum to the cent")
            << qint64(1) << qint64(3333) << qint64(5) << qint64(1) << qint64(1 + 3333 + 4 + 1);
        QTest::newRow("empty bill") << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(0);
    }
    void memberDiscountedAmount()
    {
        QFETCH(qint64, service);
        QFETCH(qint64, goods);
        QFETCH(qint64, treatment);
        QFETCH(qint64, nursing);
        QFETCH(qint64, amount);
        BillSums sums;
        sums.service = cents(service);
        sums.goods = cents(goods);
        sums.treatment = cents(treatment);
        sums.nursing = cents(nursing);
        // In these rows only the treatment and nursing discounts change the result, because
        // service and goods sums pass through as they are.
        const MemberDiscounts discounts{80, 90, 70, 50};
        QCOMPARE(pricing::memberDiscountedAmount(sums, discounts).cents(), amount);
    }

    void tender_data()
    {
        QTest::addColumn<qint64>("money");
        QTest::addColumn<qint64>("coupon");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("proposed");
        QTest::addColumn<qint64>("keptReceived");
        QTest::addColumn<bool>("hasChange");
        QTest::addColumn<qint64>("change");
        // The proposed amount to receive is the bill minus the coupon. Change is received minus
        // that amount, and it is empty when too little is received.
        QTest::newRow("no coupon, exact") << qint64(10000) << qint64(0) << qint64(10000) << qint64(10000) << qint64(10000) << true << qint64(0);
        QTest::newRow("no coupon, change") << qint64(10000) << qint64(0) << qint64(15000) << qint64(10000) << qint64(15000) << true << qint64(5000);
        QTest::newRow("no coupon, too little") << qint64(10000) << qint64(0) << qint64(8000) << qint64(10000) << qint64(8000) << false << qint64(0);
        // With a coupon of 2000 the cash due is 8000, so receiving 10000 leaves 2000 change.
        QTest::newRow("coupon 20") << qint64(10000) << qint64(2000) << qint64(10000) << qint64(8000) << qint64(10000) << true << qint64(2000);
        QTest::newRow("coupon equal") << qint64(10000) << qint64(10000) << qint64(0) << qint64(0) << qint64(0) << true << qint64(0);
        // When the coupon exceeds the bill, nothing is due. The typed 5000 is dropped to 0 and no
        // change is offered.
        QTest::newRow("coupon above the bill") << qint64(10000) << qint64(12000) << qint64(5000) << qint64(0) << qint64(0) << false << qint64(0);
    }
    void tender()
    {
        QFETCH(qint64, money);
        QFETCH(qint64, coupon);
        QFETCH(qint64, received);
        QFETCH(qint64, proposed);
        QFETCH(qint64, keptReceived);
        QFETCH(bool, hasChange);
        QFETCH(qint64, change);
        // The proposal depends only on the bill and the coupon, so it is checked before the
        // received amount comes in.
        QCOMPARE(pricing::tenderForCoupon(cents(money), cents(coupon)).received.cents(), proposed);
        const pricing::Tender t = pricing::tenderForReceived(cents(money), cents(coupon), cents(received));
        QCOMPARE(t.received.cents(), keptReceived);
        // An empty change means the amount received does not cover the cash due. The change value
        // is compared only when present.
        QCOMPARE(t.change.has_value(), hasChange);
        if (hasChange)
            QCOMPARE(t.change->cents(), change);
    }
};

// Runs every slot without creating a GUI application. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPricing)
#include "tst_pricing.moc"
