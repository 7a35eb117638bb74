#pragma once

#include "bill/BillTypes.h"
#include "member/MemberRecord.h"

#include <QList>
#include <QString>

// What a payment and its reversal do to a member's figures: plain functions on amounts in whole
// cents (Money), no database.
namespace kirn::frontdesk::payment {

// The three kinds of payment. A walk-in bill pays at the till; a member bill pays from the
// member's card with the reserved type "卡付" and at the till with any other type ("现金",
// "银联" or any type the shop adds, such as "微信").
enum class PaymentKind { WalkIn, MemberCash, MemberCard };

PaymentKind paymentKind(const QString &consumeName, const QString &payTypeName);
inline PaymentKind paymentKind(const BillHeader &header)
{
    return paymentKind(header.consumeName, header.payTypeName);
}

// Why a bill cannot be paid with the payment type it holds (a walk-in customer has no card to
// pay from); empty when it can.
QString payTypeRefusal(const BillHeader &header);

// Why the bill cannot be paid while the shop requires a 工号 on every line ("收银时必须输入工号"):
// "第N行服务没有输入工号" for the first line without one (N counted from 1); empty when every line
// has one or the shop does not require it.
QString staffRefusal(const QList<BillLine> &lines, bool staffRequired);

// Whether a card balance falls short of the amount to pay (the balance-short question).
bool balanceShort(Money balance, Money amount);

// A member paid `amount` from his card for a bill with these sums: balance down by it and the
// consumption figures up (see afterMemberBill).
MemberFigures afterCardPayment(MemberFigures figures, const BillSums &sums, Money amount, int moneyPerPoint,
                               const QString &today);

// A member paid a bill of `money` at the till (cash, bank card, phone): the balance stays, the
// consumption figures go up (see afterMemberBill).
MemberFigures afterCashPayment(MemberFigures figures, const BillSums &sums, Money money, int moneyPerPoint,
                               const QString &today);

// What every paid member bill adds, whatever paid it: one more visit, the bill's amount to the
// total, its service, treatment and nursing sums to the service total and its goods sum to the
// goods total, the points the amount earns, and today as the last visit.
MemberFigures afterMemberBill(MemberFigures figures, const BillSums &sums, Money money, int moneyPerPoint,
                              const QString &today);

// A paid member bill of `money` with these sums taken back (the bill is reopened): the reverse
// of afterMemberBill, the last visit day left as it is; for a bill paid from the card
// (`refund`) the money also goes back onto the balance.
MemberFigures afterReversal(MemberFigures figures, const BillSums &sums, Money money, int moneyPerPoint, bool refund);

} // namespace kirn::frontdesk::payment
