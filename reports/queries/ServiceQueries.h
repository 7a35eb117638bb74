#pragma once

#include "queries/ReportQuery.h"

#include <optional>

namespace kirn::reports {

// sertype, sername, sernumber (the quantities sold), sermoney (the line money) per service type
// and service, over the lines of the paid bills of the range (by the bill's day, as the turnover
// report counts them); with a card number only the lines of that member's bills, whatever paid
// them (and the column cardid in front). A shop number keeps the bills of that shop only.
ReportQuery serviceSummary(const DateRange &range, const std::optional<QString> &cardNumber = std::nullopt,
                           const QString &shop = QString());

// Every service line of the paid bills of the range with its quantity and line money, the
// bill's customer, day and payment type, under the Chinese column names the analysis grid shows;
// with a shop number, of that shop's bills only.
ReportQuery serviceIncome(const DateRange &range, const QString &shop = QString());

} // namespace kirn::reports
