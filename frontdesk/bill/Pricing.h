#pragma once

#include "BillTypes.h"

#include <optional>

// The pricing rules of a front-desk bill: plain functions on amounts, no database. Amounts are
// whole cents (Money); discounts are percentages (100 = full price).
namespace kirn::frontdesk::pricing {

// Discount of a new line: full price for walk-in customers and special-price services,
// otherwise the member's service discount.
double lineDiscount(bool walkInBill, bool specialPrice, double memberServiceDiscount);

// Unit sale price at a discount: discount % of the list price, to the cent (halves away from
// zero).
Money salePrice(Money listPrice, double discount);

// A quantity of 0 stands for 1; lines never hold 0.
int effectiveQuantity(int typed);

// Line amount: quantity × unit sale price.
Money lineAmount(int quantity, Money salePrice);

// Discount derived from a sale price, as the whole number "##0" shows (halves away from zero).
// Empty when the list price is 0 and no discount can be derived.
std::optional<double> derivedDiscount(Money salePrice, Money listPrice);

// Bill amount from the sums: service + treatment + nursing + goods.
Money billMoney(const BillSums &sums);
// Service part of the amount: service + treatment + nursing.
Money billServerMoney(const BillSums &sums);

// Overall discount written at payment: service sum / list sum × 100, unrounded. Empty when the
// bill keeps its discount: the two sums are equal, or the list sum is 0 so no ratio exists.
std::optional<double> overallDiscount(const BillSums &sums);

// Coupon and cash part of a payment in cash or by bank card.
struct CashPart
{
    Money ticket; // ConsumeTicket
    Money cash;   // ConsumeCash
};
// The cash part is the amount less the coupon; a coupon worth more than the bill leaves no cash
// part rather than a negative one.
CashPart cashPart(Money money, Money coupon);

// Points earned by an amount: rounded to whole yuan (halves to even), then divided by the money
// per point with the remainder dropped. None when no points ratio is set.
int points(Money money, int moneyPerPoint);

// Amount a member pays after discount: the service and goods sums already carry each line's
// discount (the member's, taken when the line was added), so only treatment and nursing take the
// member's discounts here, each to the cent.
Money memberDiscountedAmount(const BillSums &sums, const MemberDiscounts &discounts);

// Received amount and change of a walk-in payment. The change is empty when there is none to
// show: too little received without a coupon, or a coupon worth more than the bill.
struct Tender
{
    Money received;
    std::optional<Money> change;
};
// After the coupon was entered: the received amount proposed for it.
Tender tenderForCoupon(Money money, Money coupon);
// After the received amount was entered.
Tender tenderForReceived(Money money, Money coupon, Money received);

} // namespace kirn::frontdesk::pricing
