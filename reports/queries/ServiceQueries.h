#pragma once

#include "queries/ReportQuery.h"

#include <optional>

namespace kirn::reports {

// sertype, sername, sernumber (count of lines), sermoney (sum of selling prices) per service
// type and service of the range; with a card number only the lines of bills paid with that card
// (and the column cardid in front).
ReportQuery serviceSummary(const DateRange &range, const std::optional<QString> &cardNumber = std::nullopt);

// Every service line of every bill of the range, paid or open, with the bill's customer, date
// and payment type, under the Chinese column names the analysis grid shows.
ReportQuery serviceIncome(const DateRange &range);

} // namespace kirn::reports
