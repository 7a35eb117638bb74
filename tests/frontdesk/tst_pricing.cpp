#include "ExactMoney.h"
#include "bill/Pricing.h"

#include <QtTest>

using namespace kirn::frontdesk;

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

    void salePriceAndAmount()
    {
        KIRN_COMPARE_EXACT(pricing::salePrice(50, 80), 40.0);
        KIRN_COMPARE_EXACT(pricing::salePrice(100, 100), 100.0);
        KIRN_COMPARE_EXACT(pricing::lineAmount(3, 12.5), 37.5);
    }

    void effectiveQuantity_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("stored");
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
        QTest::addColumn<double>("salePrice");
        QTest::addColumn<double>("listPrice");
        QTest::addColumn<double>("discount");
        QTest::newRow("51 on 60") << 51.0 << 60.0 << 85.0;
        QTest::newRow("169 on 200 is 84.5, half away from zero") << 169.0 << 200.0 << 85.0;
        QTest::newRow("16.9 on 20 despite binary noise") << 16.9 << 20.0 << 85.0;
        QTest::newRow("below half") << 168.9 << 200.0 << 84.0;
        QTest::newRow("above list price") << 120.0 << 100.0 << 120.0;
        QTest::newRow("negative half away from zero") << -169.0 << 200.0 << -85.0;
        QTest::newRow("free") << 0.0 << 60.0 << 0.0;
    }
    void derivedDiscount()
    {
        QFETCH(double, salePrice);
        QFETCH(double, listPrice);
        QFETCH(double, discount);
        const std::optional<double> derived = pricing::derivedDiscount(salePrice, listPrice);
        QVERIFY(derived.has_value());
        QCOMPARE(*derived, discount);
    }

    void noDiscountWithoutListPrice()
    {
        QVERIFY(!pricing::derivedDiscount(30, 0).has_value());
    }

    void billTotals()
    {
        const BillSums sums{50, 70, 4, 2, 1}; // service, list, goods, treatment, nursing
        KIRN_COMPARE_EXACT(pricing::billMoney(sums), 57.0);
        KIRN_COMPARE_EXACT(pricing::billServerMoney(sums), 53.0);
    }

    void overallDiscount_data()
    {
        QTest::addColumn<double>("service");
        QTest::addColumn<double>("list");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<double>("discount");
        QTest::newRow("100 and 60 at full price keep 100") << 160.0 << 160.0 << false << 0.0;
        QTest::newRow("list 100 quantity 2 gives 200") << 200.0 << 100.0 << true << 200.0;
        QTest::newRow("80 of 100") << 80.0 << 100.0 << true << 80.0;
        QTest::newRow("unrounded") << 100.0 << 300.0 << true << 100.0 / 3;
        QTest::newRow("sums equal within float noise") << 0.1 + 0.2 << 0.3 << false << 0.0;
        QTest::newRow("list sum 0 keeps the discount") << 30.0 << 0.0 << false << 0.0;
        QTest::newRow("empty bill") << 0.0 << 0.0 << false << 0.0;
    }
    void overallDiscount()
    {
        QFETCH(double, service);
        QFETCH(double, list);
        QFETCH(bool, changes);
        QFETCH(double, discount);
        BillSums sums;
        sums.service = service;
        sums.list = list;
        const std::optional<double> overall = pricing::overallDiscount(sums);
        QCOMPARE(overall.has_value(), changes);
        if (changes)
            QCOMPARE(*overall, discount);
    }

    void cashPart_data()
    {
        QTest::addColumn<double>("money");
        QTest::addColumn<double>("coupon");
        QTest::addColumn<double>("ticket");
        QTest::addColumn<double>("cash");
        QTest::newRow("no coupon") << 100.0 << 0.0 << 0.0 << 100.0;
        QTest::newRow("coupon 20 on 100") << 100.0 << 20.0 << 20.0 << 80.0;
        QTest::newRow("coupon equal to the amount") << 100.0 << 100.0 << 100.0 << 0.0;
        QTest::newRow("coupon above the amount leaves no cash") << 100.0 << 150.0 << 150.0 << 0.0;
    }
    void cashPart()
    {
        QFETCH(double, money);
        QFETCH(double, coupon);
        QFETCH(double, ticket);
        QFETCH(double, cash);
        const pricing::CashPart part = pricing::cashPart(money, coupon);
        QCOMPARE(part.ticket, ticket);
        QCOMPARE(part.cash, cash);
    }

    void points_data()
    {
        QTest::addColumn<double>("money");
        QTest::addColumn<int>("perPoint");
        QTest::addColumn<int>("points");
        QTest::newRow("59.50 rounds to 60, 6 points") << 59.5 << 10 << 6;
        QTest::newRow("58.50 rounds to 58, 5 points") << 58.5 << 10 << 5;
        QTest::newRow("60.50 rounds to 60") << 60.5 << 10 << 6;
        QTest::newRow("69.51 rounds up to 70") << 69.51 << 10 << 7;
        QTest::newRow("remainder dropped") << 99.0 << 10 << 9;
        QTest::newRow("below one point") << 9.0 << 10 << 0;
        QTest::newRow("no ratio, no points") << 59.5 << 0 << 0;
        QTest::newRow("no ratio on a large amount") << 100000.0 << 0 << 0;
        QTest::newRow("ratio 1") << 2.5 << 1 << 2;
        QTest::newRow("sum with float noise") << 19.5 + 19.5 + 19.5 << 1 << 58;
    }
    void points()
    {
        QFETCH(double, money);
        QFETCH(int, perPoint);
        QFETCH(int, points);
        QCOMPARE(pricing::points(money, perPoint), points);
    }

    void memberDiscountedAmount_data()
    {
        QTest::addColumn<double>("service");
        QTest::addColumn<double>("goods");
        QTest::addColumn<double>("treatment");
        QTest::addColumn<double>("nursing");
        QTest::addColumn<double>("amount");
        // Discounts: service 80, goods 90, treatment 70, nursing 50.
        QTest::newRow("service sum already discounted") << 40.0 << 0.0 << 0.0 << 0.0 << 40.0;
        QTest::newRow("special-price line not discounted") << 90.0 << 0.0 << 0.0 << 0.0 << 90.0;
        QTest::newRow("other sums take their discounts")
            << 40.0 << 100.0 << 100.0 << 100.0 << 40.0 + 90 + 70 + 50;
        QTest::newRow("empty bill") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void memberDiscountedAmount()
    {
        QFETCH(double, service);
        QFETCH(double, goods);
        QFETCH(double, treatment);
        QFETCH(double, nursing);
        QFETCH(double, amount);
        BillSums sums;
        sums.service = service;
        sums.goods = goods;
        sums.treatment = treatment;
        sums.nursing = nursing;
        const MemberDiscounts discounts{80, 90, 70, 50};
        QCOMPARE(pricing::memberDiscountedAmount(sums, discounts), amount);
    }

    void tender_data()
    {
        QTest::addColumn<double>("money");
        QTest::addColumn<double>("coupon");
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("proposed");
        QTest::addColumn<double>("keptReceived");
        QTest::addColumn<bool>("hasChange");
        QTest::addColumn<double>("change");
        QTest::newRow("no coupon, exact") << 100.0 << 0.0 << 100.0 << 100.0 << 100.0 << true << 0.0;
        QTest::newRow("no coupon, change") << 100.0 << 0.0 << 150.0 << 100.0 << 150.0 << true << 50.0;
        QTest::newRow("no coupon, too little") << 100.0 << 0.0 << 80.0 << 100.0 << 80.0 << false << 0.0;
        QTest::newRow("coupon 20") << 100.0 << 20.0 << 100.0 << 80.0 << 100.0 << true << 20.0;
        QTest::newRow("coupon equal") << 100.0 << 100.0 << 0.0 << 0.0 << 0.0 << true << 0.0;
        QTest::newRow("coupon above the bill") << 100.0 << 120.0 << 50.0 << 0.0 << 0.0 << false << 0.0;
    }
    void tender()
    {
        QFETCH(double, money);
        QFETCH(double, coupon);
        QFETCH(double, received);
        QFETCH(double, proposed);
        QFETCH(double, keptReceived);
        QFETCH(bool, hasChange);
        QFETCH(double, change);
        QCOMPARE(pricing::tenderForCoupon(money, coupon).received, proposed);
        const pricing::Tender t = pricing::tenderForReceived(money, coupon, received);
        QCOMPARE(t.received, keptReceived);
        QCOMPARE(t.change.has_value(), hasChange);
        if (hasChange)
            QCOMPARE(*t.change, change);
    }
};

QTEST_GUILESS_MAIN(TestPricing)
#include "tst_pricing.moc"
