/*
 * Totals the lines it is given for checkout: service amounts and service list prices, and goods
 * amounts, which have no list-price total here.
 */
#include "BillLineCache.h"

namespace kirn::frontdesk {

BillSums sumsOf(const QList<BillLine> &services, const QList<GoodsLine> &goods)
{
    BillSums sums;
    for (const BillLine &line : services) {
        sums.service += line.amount;
        sums.list += line.listPrice;
    }
    for (const GoodsLine &line : goods)
        sums.goods += line.amount;
    return sums;
}

} // namespace kirn::frontdesk
