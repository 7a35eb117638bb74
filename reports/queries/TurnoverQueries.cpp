/*
 * Builds the three turnover statements on vw_yye_conall through withScope; they differ only in the
 * columns they select and the grouping tail. The bound values are always from, to, shop, shop, in
 * the order of the placeholders.
 */
#include "queries/TurnoverQueries.h"

namespace kirn::reports {
namespace {

// The date range, for the turnover report the exclusion of card payments, and the shop.
ReportQuery withScope(const QString &select, TurnoverScope scope, const DateRange &range, const QString &shop,
                      const QString &tail)
{
    ReportQuery q{select + QStringLiteral(" FROM vw_yye_conall WHERE condate BETWEEN ? AND ?"),
                  {range.from, range.to}};
    // The till-only condition adds no placeholder, so both scopes bind the same four values.
    if (scope == TurnoverScope::WithoutCardPayments)
        q.sql += QStringLiteral(" AND ") + takenAtTheTill();
    q.sql += QStringLiteral(" AND ") + shopCondition(QStringLiteral("jmsid"));
    q.values << shopValues(shop);
    // The tail comes after every condition. turnoverLines leaves it empty, so a grid can append
    // its own sort clause.
    q.sql += tail;
    return q;
}

} // namespace

ReportQuery turnoverLines(TurnoverScope scope, const DateRange &range, const QString &shop)
{
    return withScope(QStringLiteral("SELECT *"), scope, range, shop, QString());
}

ReportQuery turnoverByDay(TurnoverScope scope, const DateRange &range, const QString &shop)
{
    return withScope(QStringLiteral("SELECT condate, sum(conmoney) AS conmoneysum"), scope, range, shop,
                     QStringLiteral(" GROUP BY condate ORDER BY condate"));
}

ReportQuery turnoverByPayType(TurnoverScope scope, const DateRange &range, const QString &shop)
{
    return withScope(QStringLiteral("SELECT paytype, sum(conmoney) AS conmoneysum"), scope, range, shop,
                     QStringLiteral(" GROUP BY paytype ORDER BY paytype"));
}

} // namespace kirn::reports
