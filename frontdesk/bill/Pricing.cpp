#include "Pricing.h"

#include <algorithm>
#include <cmath>

namespace kirn::frontdesk::pricing {
namespace {

// Money arrives as binary floating point: 100 × 16.9 / 20 is 84.49999999999999, not 84.5.
// Rounding rules apply to the decimal value, so the representation error is removed first.
double withoutFloatNoise(double value)
{
    constexpr double Scale = 1e6;
    return std::round(value * Scale) / Scale;
}

bool sameMoney(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}

} // namespace

double lineDiscount(bool walkInBill, bool specialPrice, double memberServiceDiscount)
{
    if (walkInBill || specialPrice)
        return 100;
    return memberServiceDiscount;
}

double salePrice(double listPrice, double discount)
{
    return discount * listPrice / 100;
}

int effectiveQuantity(int typed)
{
    return typed == 0 ? 1 : typed;
}

double lineAmount(int quantity, double salePrice)
{
    return quantity * salePrice;
}

std::optional<double> derivedDiscount(double salePrice, double listPrice)
{
    if (listPrice == 0)
        return std::nullopt;
    // std::round takes halves away from zero, as the "##0" format does.
    return std::round(withoutFloatNoise(100 * salePrice / listPrice));
}

double billMoney(const BillSums &sums)
{
    return sums.service + sums.treatment + sums.nursing + sums.goods;
}

double billServerMoney(const BillSums &sums)
{
    return sums.service + sums.treatment + sums.nursing;
}

std::optional<double> overallDiscount(const BillSums &sums)
{
    if (sameMoney(sums.service, sums.list) || sums.list == 0)
        return std::nullopt;
    return sums.service / sums.list * 100;
}

CashPart cashPart(double money, double coupon)
{
    CashPart part;
    part.ticket = coupon;
    part.cash = coupon != 0 ? std::max(0.0, money - coupon) : money;
    return part;
}

int points(double money, int moneyPerPoint)
{
    if (moneyPerPoint == 0)
        return 0;
    const double clean = withoutFloatNoise(money);
    // Halves to even, whatever rounding mode the process runs in.
    double whole = std::floor(clean);
    const double fraction = clean - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    return static_cast<int>(static_cast<long long>(whole) / moneyPerPoint);
}

double memberDiscountedAmount(const BillSums &sums, const MemberDiscounts &discounts)
{
    return sums.service + sums.treatment * discounts.treatment / 100
        + sums.nursing * discounts.nursing / 100 + sums.goods * discounts.goods / 100;
}

Tender tenderForCoupon(double money, double coupon)
{
    Tender t;
    t.received = coupon > money ? 0 : money - coupon;
    return t;
}

Tender tenderForReceived(double money, double coupon, double received)
{
    Tender t;
    t.received = received;
    if (coupon != 0) {
        if (coupon > money)
            t.received = 0;
        else
            t.change = received - (money - coupon);
    } else if (received >= money) {
        t.change = received - money;
    }
    return t;
}

} // namespace kirn::frontdesk::pricing
