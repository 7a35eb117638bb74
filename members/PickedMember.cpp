/*
 * Formats a picked member's balance and discounts as the text the member windows show.
 */
#include "PickedMember.h"

#include "ui/DisplayFormat.h"

namespace kirn::members {

QString PickedMember::balanceText() const
{
    return format::general(balance);
}

QString PickedMember::discountText(double percent)
{
    return format::general(percent) + QLatin1Char('%');
}

} // namespace kirn::members
