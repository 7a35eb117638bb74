#pragma once

#include "queries/ReportQuery.h"

namespace kirn::reports {

// The cards sold in the range with type, prices and buyer (vw_sailcardbrow); with a shop
// number, the cards that shop issued.
ReportQuery cardSales(const DateRange &range, const QString &shop = QString());
// The operation log entries of the range, in the order the database returns them.
ReportQuery logEntries(const DateRange &range);

} // namespace kirn::reports
