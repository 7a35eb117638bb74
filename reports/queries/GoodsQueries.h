#pragma once

#include "queries/ReportQuery.h"

namespace kirn::reports {

// The lines of the stock-in documents dated in the range (a taking back shows with its negative
// quantities); with a shop number, that shop's.
ReportQuery goodsStockIns(const DateRange &range, const QString &shop = QString());
// The goods used by the staff in the range, quantities and amounts as positive figures.
ReportQuery goodsUses(const DateRange &range, const QString &shop = QString());
// The goods lines of the bills paid in the range, by the bill's day.
ReportQuery goodsSales(const DateRange &range, const QString &shop = QString());
// Per goods over the range: the stock before it (opening), what came in, was used, sold,
// corrected by counts and written off in it, and the stock at its end (closing), so that
// opening + in - used - sold + counted - written off = closing. Quantities; the closing stock's
// value at the latest purchase cost beside them.
ReportQuery goodsFlow(const DateRange &range, const QString &shop = QString());

} // namespace kirn::reports
