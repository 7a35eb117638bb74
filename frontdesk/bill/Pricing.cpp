/*
 * Pure arithmetic on whole-cent Money for the bill and checkout: line discounts and prices,
 * derived and overall discounts, bill totals, the coupon split, points, and walk-in tender with
 * change. The functions share no state and do not call each other across rules; callers chain
 * them, for instance lineDiscount, then salePrice, then lineAmount.
 */
#include "Pricing.h"

#include <algorithm>
#include <cmath>

namespace kirn::frontdesk::pricing {
namespace {

// A ratio of two amounts carries binary noise (100 × 16.90 / 20.00 is 84.49999999999999, not
// 84.5); rounding rules apply to the decimal value, so the noise is removed first.
double withoutFloatNoise(double value)
{
    // Six decimals remove the noise and keep every meaningful digit of a percentage:
    // 84.49999999999999 × 1e6 rounds to 84500000, which gives back 84.5.
    constexpr double Scale = 1e6;
    return std::round(value * Scale) / Scale;
}

// Whole yuan below or at an amount (floor division of its cents).
std::int64_t wholeYuanBelow(Money money)
{
    const std::int64_t cents = money.cents();
    // Integer division truncates toward zero, so negatives go another way: -150 cents gives -((150
    // + 99) / 100) = -2, the floor of -1.50.
    return cents >= 0 ? cents / 100 : -((-cents + 99) / 100);
}

} // namespace

double lineDiscount(bool walkInBill, bool specialPrice, double memberServiceDiscount)
{
    if (walkInBill || specialPrice)
        return 100;
    return memberServiceDiscount;
}

Money salePrice(Money listPrice, double discount)
{
    return listPrice.percent(discount);
}

int effectiveQuantity(int typed)
{
    return typed == 0 ? 1 : typed;
}

Money lineAmount(int quantity, Money salePrice)
{
    return salePrice.times(quantity);
}

std::optional<double> derivedDiscount(Money salePrice, Money listPrice)
{
    // Example: sale 16.90, list 20.00 gives 84.4999…, cleaned to 84.5, then rounded to 85.
    if (listPrice.isZero())
        return std::nullopt;
    // std::round takes halves away from zero, as the "##0" format does.
    return std::round(withoutFloatNoise(100.0 * double(salePrice.cents()) / double(listPrice.cents())));
}

Money billMoney(const BillSums &sums)
{
    return sums.service + sums.treatment + sums.nursing + sums.goods;
}

Money billServerMoney(const BillSums &sums)
{
    return sums.service + sums.treatment + sums.nursing;
}

std::optional<double> overallDiscount(const BillSums &sums)
{
    if (sums.service == sums.list || sums.list.isZero())
        return std::nullopt;
    // Worked in yuan doubles without rounding: 33.00 of a 99.00 list gives 33.333…
    return sums.service.toYuan() / sums.list.toYuan() * 100;
}

CashPart cashPart(Money money, Money coupon)
{
    CashPart part;
    part.ticket = coupon;
    // Only with a coupon is the cash part clamped: money 50.00 with a 60.00 coupon leaves cash 0,
    // not -10.00.
    part.cash = !coupon.isZero() ? std::max(Money(), money - coupon) : money;
    return part;
}

int points(Money money, int moneyPerPoint)
{
    if (moneyPerPoint == 0)
        return 0;
    // Halves to even, on the cents themselves.
    std::int64_t whole = wholeYuanBelow(money);
    const std::int64_t fraction = money.cents() - whole * 100;
    // Halves go to the even yuan: 12.50 stays 12, 13.50 becomes 14, 13.51 becomes 14; 14 yuan at 5
    // per point then gives 2 points.
    if (fraction > 50 || (fraction == 50 && whole % 2 != 0))
        whole += 1;
    return static_cast<int>(whole / moneyPerPoint);
}

Money memberDiscountedAmount(const BillSums &sums, const MemberDiscounts &discounts)
{
    return sums.service + sums.goods + sums.treatment.percent(discounts.treatment)
        + sums.nursing.percent(discounts.nursing);
}

Tender tenderForCoupon(Money money, Money coupon)
{
    Tender t;
    t.received = coupon > money ? Money() : money - coupon;
    return t;
}

Tender tenderForReceived(Money money, Money coupon, Money received)
{
    Tender t;
    t.received = received;
    // With a coupon no larger than the bill, change is set even when negative; without a coupon it
    // is set only when enough was received.
    if (!coupon.isZero()) {
        if (coupon > money)
            t.received = Money();
        else
            t.change = received - (money - coupon);
    } else if (received >= money) {
        t.change = received - money;
    }
    return t;
}

} // namespace kirn::frontdesk::pricing
