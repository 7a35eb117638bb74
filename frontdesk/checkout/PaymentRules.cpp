/*
 * Decides how a bill is paid and whether it may be, and computes a member's figures after a
 * payment or its reversal. paymentKind and the refusals read only the header and lines; the after*
 * functions take the figures by value and return changed copies, sharing afterMemberBill for what
 * each payment adds.
 */
#include "checkout/PaymentRules.h"

#include "bill/Pricing.h"

namespace kirn::frontdesk::payment {
namespace {

const QString WalkInCannotPayByCard = QStringLiteral("散客不能用会员卡支付");

} // namespace

PaymentKind paymentKind(const QString &consumeName, const QString &payTypeName)
{
    // The walk-in name wins over the pay type, so a walk-in bill set to card still counts as
    // walk-in; payTypeRefusal is what stops it.
    if (consumeName == walkInCustomerName())
        return PaymentKind::WalkIn;
    if (payTypeName == cardPaymentTypeName())
        return PaymentKind::MemberCard;
    return PaymentKind::MemberCash;
}

QString payTypeRefusal(const BillHeader &header)
{
    if (header.isWalkIn() && header.payTypeName == cardPaymentTypeName())
        return WalkInCannotPayByCard;
    return QString();
}

QString staffRefusal(const QList<BillLine> &lines, bool staffRequired)
{
    if (!staffRequired)
        return QString();
    for (qsizetype row = 0; row < lines.size(); ++row)
        if (lines.at(row).employeeId.trimmed().isEmpty())
            return QStringLiteral("第%1行服务没有输入工号").arg(row + 1);
    return QString();
}

bool balanceShort(Money balance, Money amount)
{
    return balance < amount;
}

MemberFigures afterMemberBill(MemberFigures f, const BillSums &sums, Money money, int moneyPerPoint,
                              const QString &today)
{
    f.consumeAllMoney += money;
    f.goodsConsumeMoney += sums.goods;
    f.serverConsumeMoney += pricing::billServerMoney(sums);
    f.lasterTime = today;
    f.consumeCount += 1;
    // Points come from the amount passed in: the discounted card amount for a card payment, the
    // bill money for a cash one.
    f.cent += pricing::points(money, moneyPerPoint);
    return f;
}

MemberFigures afterCardPayment(MemberFigures f, const BillSums &sums, Money amount, int moneyPerPoint,
                               const QString &today)
{
    f.remainSum -= amount;
    return afterMemberBill(f, sums, amount, moneyPerPoint, today);
}

MemberFigures afterCashPayment(MemberFigures f, const BillSums &sums, Money money, int moneyPerPoint,
                               const QString &today)
{
    return afterMemberBill(f, sums, money, moneyPerPoint, today);
}

// Undoes afterMemberBill for the same inputs, and a refund puts the money back on the balance.
// Points are computed again, so a points ratio changed since the payment takes off a different
// count.
MemberFigures afterReversal(MemberFigures f, const BillSums &sums, Money money, int moneyPerPoint, bool refund)
{
    if (refund)
        f.remainSum += money;
    f.serverConsumeMoney -= pricing::billServerMoney(sums);
    f.goodsConsumeMoney -= sums.goods;
    f.consumeAllMoney -= money;
    f.cent -= pricing::points(money, moneyPerPoint);
    f.consumeCount -= 1;
    return f;
}

} // namespace kirn::frontdesk::payment
