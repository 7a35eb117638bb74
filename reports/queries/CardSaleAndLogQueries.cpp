/*
 * Builds the card-sale and operation-log statements; both bind the range's ends first, and card
 * sales then bind the shop's values.
 */
#include "queries/CardSaleAndLogQueries.h"

namespace kirn::reports {

ReportQuery cardSales(const DateRange &range, const QString &shop)
{
    return {QStringLiteral("SELECT * FROM vw_sailcardbrow WHERE Sailcarddate BETWEEN ? AND ? AND %1")
                .arg(shopCondition(QStringLiteral("jmsid"))),
            QVariantList{range.from, range.to} + shopValues(shop)};
}

ReportQuery logEntries(const DateRange &range)
{
    return {QStringLiteral("SELECT * FROM logrecord WHERE logdate BETWEEN ? AND ?"), {range.from, range.to}};
}

} // namespace kirn::reports
