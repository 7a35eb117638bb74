#pragma once

#include "queries/ReportQuery.h"

namespace kirn::reports {

// Which turnover lines a list report shows: without the bills paid from member cards (that
// money was taken when the card was sold or topped up; see paidFromCard), or every business line.
enum class TurnoverScope { WithoutCardPayments, AllBusiness };

// Each takes the shop number (JMSID of the bills) of one shop of a chain, or an empty text for
// every shop.
// The turnover lines of the range (vw_yye_conall), every column of the view. Every bill carries
// the shop number of the desk that opened it, walk-in bills as well.
ReportQuery turnoverLines(TurnoverScope scope, const DateRange &range, const QString &shop = QString());
// condate, conmoneysum: the line amounts summed per day, in date order.
ReportQuery turnoverByDay(TurnoverScope scope, const DateRange &range, const QString &shop = QString());
// paytype, conmoneysum: the line amounts summed per payment type.
ReportQuery turnoverByPayType(TurnoverScope scope, const DateRange &range, const QString &shop = QString());

} // namespace kirn::reports
