#include "checkout/PaymentRules.h"

#include "bill/Pricing.h"
#include "text/Money.h"

namespace kirn::frontdesk::payment {
namespace {

double cents(double yuan)
{
    return money::roundToCent(yuan);
}

} // namespace

PaymentKind paymentKind(const QString &consumeName, const QString &payTypeName)
{
    if (consumeName == walkInCustomerName())
        return PaymentKind::WalkIn;
    if (payTypeName == QStringLiteral("现金") || payTypeName == QStringLiteral("银联"))
        return PaymentKind::MemberCash;
    return PaymentKind::MemberCard;
}

MemberFigures afterCardPayment(MemberFigures f, const BillSums &sums, double amount, int moneyPerPoint,
                               const QString &today)
{
    f.remainSum = cents(f.remainSum - amount);
    f.consumeAllMoney = cents(f.consumeAllMoney + amount);
    f.goodsConsumeMoney = cents(f.goodsConsumeMoney + sums.goods);
    f.serverConsumeMoney = cents(f.serverConsumeMoney + sums.service + sums.treatment + sums.nursing);
    f.lasterTime = today;
    f.consumeCount += 1;
    f.cent += pricing::points(amount, moneyPerPoint);
    return f;
}

bool balanceShort(double balance, double amount)
{
    return money::roundToCent(balance - amount) < 0;
}

MemberFigures afterCashPayment(MemberFigures f, double money, int moneyPerPoint)
{
    f.goodsConsumeMoney = cents(f.goodsConsumeMoney + money);
    f.consumeCount += 1;
    f.cent += pricing::points(money, moneyPerPoint);
    return f;
}

MemberFigures afterCardReversal(MemberFigures f, const BillSums &sums, double money, int moneyPerPoint)
{
    f.remainSum = cents(f.remainSum + money);
    f.serverConsumeMoney = cents(f.serverConsumeMoney - (sums.service + sums.treatment + sums.nursing));
    f.goodsConsumeMoney = cents(f.goodsConsumeMoney - sums.goods);
    f.consumeAllMoney = cents(f.consumeAllMoney - money);
    f.cent -= pricing::points(money, moneyPerPoint);
    f.consumeCount -= 1;
    return f;
}

} // namespace kirn::frontdesk::payment
