#pragma once

#include "BillTypes.h"

#include <optional>

// The pricing rules of a front-desk bill: plain functions on numbers, no database.
namespace kirn::frontdesk::pricing {

// Discount of a new line: full price for walk-in customers and special-price services,
// otherwise the member's service discount.
double lineDiscount(bool walkInBill, bool specialPrice, double memberServiceDiscount);

// Unit sale price at a discount: discount × list price / 100.
double salePrice(double listPrice, double discount);

// A quantity of 0 stands for 1; lines never hold 0.
int effectiveQuantity(int typed);

// Line amount: quantity × unit sale price.
double lineAmount(int quantity, double salePrice);

// Discount derived from a sale price, as the whole number "##0" shows (halves away from zero).
// Empty when the list price is 0 and no discount can be derived.
std::optional<double> derivedDiscount(double salePrice, double listPrice);

// Bill amount from the sums: service + treatment + nursing + goods.
double billMoney(const BillSums &sums);
// Service part of the amount: service + treatment + nursing.
double billServerMoney(const BillSums &sums);

// Overall discount written at payment: service sum / list sum × 100, unrounded. Empty when the
// bill keeps its discount: the two sums are equal, or the list sum is 0 so no ratio exists.
std::optional<double> overallDiscount(const BillSums &sums);

// Coupon and cash part of a payment in cash or by bank card.
struct CashPart
{
    double ticket = 0; // ConsumeTicket
    double cash = 0;   // ConsumeCash
};
// The cash part is the amount less the coupon; a coupon worth more than the bill leaves no cash
// part rather than a negative one.
CashPart cashPart(double money, double coupon);

// Points earned by an amount: rounded to a whole number (halves to even), then divided by the
// money per point with the remainder dropped. None when no points ratio is set.
int points(double money, int moneyPerPoint);

// Amount a member pays after discount: the service sum already carries each line's discount,
// so only goods, treatment and nursing take the member's discounts here.
double memberDiscountedAmount(const BillSums &sums, const MemberDiscounts &discounts);

// Received amount and change of a walk-in payment. The change is empty when there is none to
// show: too little received without a coupon, or a coupon worth more than the bill.
struct Tender
{
    double received = 0;
    std::optional<double> change;
};
// After the coupon was entered: the received amount proposed for it.
Tender tenderForCoupon(double money, double coupon);
// After the received amount was entered.
Tender tenderForReceived(double money, double coupon, double received);

} // namespace kirn::frontdesk::pricing
