#include "queries/CardSaleAndLogQueries.h"

namespace kirn::reports {

ReportQuery cardSales(const DateRange &range)
{
    return {QStringLiteral("SELECT * FROM vw_sailcardbrow WHERE Sailcarddate BETWEEN ? AND ?"), {range.from, range.to}};
}

ReportQuery logEntries(const DateRange &range)
{
    return {QStringLiteral("SELECT * FROM logrecord WHERE logdate BETWEEN ? AND ?"), {range.from, range.to}};
}

} // namespace kirn::reports
