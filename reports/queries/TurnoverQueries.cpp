#include "queries/TurnoverQueries.h"

namespace kirn::reports {
namespace {

// The date range, and for the turnover report the exclusion of card payments.
ReportQuery withScope(const QString &select, TurnoverScope scope, const DateRange &range, const QString &tail)
{
    ReportQuery q{select + QStringLiteral(" FROM vw_yye_conall WHERE condate BETWEEN ? AND ?"),
                  {range.from, range.to}};
    if (scope == TurnoverScope::WithoutCardPayments) {
        q.sql += QStringLiteral(" AND paytype <> ?");
        q.values << cardPayment();
    }
    q.sql += tail;
    return q;
}

} // namespace

ReportQuery turnoverLines(TurnoverScope scope, const DateRange &range)
{
    return withScope(QStringLiteral("SELECT *"), scope, range, QString());
}

ReportQuery turnoverByDay(TurnoverScope scope, const DateRange &range)
{
    return withScope(QStringLiteral("SELECT condate, sum(conmoney) AS conmoneysum"), scope, range,
                     QStringLiteral(" GROUP BY condate ORDER BY condate"));
}

ReportQuery turnoverByPayType(TurnoverScope scope, const DateRange &range)
{
    return withScope(QStringLiteral("SELECT paytype, sum(conmoney) AS conmoneysum"), scope, range,
                     QStringLiteral(" GROUP BY paytype ORDER BY paytype"));
}

} // namespace kirn::reports
