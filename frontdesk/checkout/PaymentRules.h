#pragma once

#include "bill/BillTypes.h"
#include "member/MemberRecord.h"

#include <QString>

// What a payment and its reversal do to a member's figures: plain functions, no database.
// Every amount comes out rounded to the cent.
namespace kirn::frontdesk::payment {

// The three kinds of payment. A walk-in bill pays in any way; a member bill pays in cash with
// "现金" or "银联" and from the member's card with any other payment type.
enum class PaymentKind { WalkIn, MemberCash, MemberCard };

PaymentKind paymentKind(const QString &consumeName, const QString &payTypeName);
inline PaymentKind paymentKind(const BillHeader &header)
{
    return paymentKind(header.consumeName, header.payTypeName);
}

// Whether a card balance falls short of the amount to pay (the balance-short question).
bool balanceShort(double balance, double amount);

// A member paid `amount` from his card for a bill with these sums: balance and total down and
// up by it, the lines' sums to the service and goods totals, one more visit, today as the last
// visit, and the points the amount earns.
MemberFigures afterCardPayment(MemberFigures figures, const BillSums &sums, double amount, int moneyPerPoint,
                               const QString &today);

// A member paid a bill of `money` in cash or by bank card: the amount counts to the goods
// total, one more visit and the points it earns. Balance and the other totals stay.
MemberFigures afterCashPayment(MemberFigures figures, double money, int moneyPerPoint);

// A card payment of `money` for a bill with these sums taken back (the bill is reopened): the
// reverse of afterCardPayment, the last visit day left as it is.
MemberFigures afterCardReversal(MemberFigures figures, const BillSums &sums, double money, int moneyPerPoint);

} // namespace kirn::frontdesk::payment
