#include "queries/CommissionQueries.h"

#include "commission/CommissionRules.h"
#include "commission/RuleCodes.h"

namespace kirn::reports {

using staff::PayKind;
using staff::Role;

ReportQuery commissionSummary(const DateRange &range, const QString &shop)
{
    const QString main = staff::codes::of(Role::Main);
    const QString card = staff::codes::of(PayKind::Card);
    // Each figure is added up once per source in the range; the employees shown are the staff in
    // service and every 工号 any source names (one no longer on file keeps its figures). A sale or
    // top-up without a recorded commission (from before commissions were kept) counts for no one.
    return {QStringLiteral(
                "WITH sold AS ("
                " SELECT d.Sailer1, d.Expound1, d.Sailer2, d.Expound2, d.Sailer3, d.Expound3"
                " FROM CardSailer d LEFT JOIN ICcard k ON k.ICLicenseID = d.CardID"
                " WHERE d.Sailcarddate BETWEEN ? AND ? AND %2),"
                " s AS ("
                // Lines are service lines: a goods line's seller earns performance and commission
                // but does not serve.
                " SELECT EmployeeID AS id,"
                "  SUM(CASE WHEN EXISTS (SELECT 1 FROM GoodsConsume g WHERE g.GoodsconsumeID = LineCommission.ServerconsumeID)"
                "   THEN 0 ELSE 1 END) AS lines,"
                "  SUM(CASE WHEN Role = ? AND Designated = 1 THEN 1 ELSE 0 END) AS designated,"
                "  SUM(CASE WHEN Role = ? AND PayKind <> ? THEN Performance ELSE 0 END) AS cashperf,"
                "  SUM(CASE WHEN Role = ? AND PayKind = ? THEN Performance ELSE 0 END) AS cardperf,"
                "  SUM(Commission) AS commission"
                " FROM LineCommission WHERE CommissionDate BETWEEN ? AND ? AND %1 GROUP BY EmployeeID),"
                " c AS ("
                " SELECT sailer AS id, SUM(amount) AS commission FROM ("
                "  SELECT Sailer1 AS sailer, Expound1 AS amount FROM sold"
                "  UNION ALL SELECT Sailer2, Expound2 FROM sold"
                "  UNION ALL SELECT Sailer3, Expound3 FROM sold) sales"
                " WHERE sailer <> '' AND amount IS NOT NULL GROUP BY sailer),"
                " t AS ("
                " SELECT sailer1 AS id, SUM(expound1) AS commission FROM Card_AddReduce"
                " WHERE Card_AddReduceDate BETWEEN ? AND ? AND %1 AND sailer1 <> '' AND expound1 IS NOT NULL"
                " GROUP BY sailer1),"
                " ids AS ("
                " SELECT EmployeeID AS id FROM Employee WHERE EmployeeActive = 1"
                " UNION SELECT id FROM s UNION SELECT id FROM c UNION SELECT id FROM t)"
                " SELECT ids.id AS empid, e.EmployeeName AS empname, v.EmployeeLevelName AS levelname,"
                "  COALESCE(s.lines, 0) AS sercount, COALESCE(s.designated, 0) AS descount,"
                "  CASE WHEN COALESCE(s.lines, 0) = 0 THEN 0 ELSE ROUND(100.0 * s.designated / s.lines, 1) END AS desrate,"
                "  COALESCE(s.cashperf, 0) AS cashperf, COALESCE(s.cardperf, 0) AS cardperf,"
                "  COALESCE(s.cashperf, 0) + COALESCE(s.cardperf, 0) AS perf,"
                "  COALESCE(s.commission, 0) AS sercomm, COALESCE(c.commission, 0) AS salecomm,"
                "  COALESCE(t.commission, 0) AS topupcomm,"
                "  COALESCE(s.commission, 0) + COALESCE(c.commission, 0) + COALESCE(t.commission, 0) AS totalcomm"
                " FROM ids LEFT JOIN Employee e ON e.EmployeeID = ids.id"
                " LEFT JOIN EmployeeLevel v ON v.EmployeeLevelID = e.EmployeeLevelID"
                " LEFT JOIN s ON s.id = ids.id LEFT JOIN c ON c.id = ids.id LEFT JOIN t ON t.id = ids.id"
                " ORDER BY ids.id")
                .arg(shopCondition(QStringLiteral("JMSID")), shopCondition(QStringLiteral("k.JMSID"))),
            QVariantList{range.from, range.to} + shopValues(shop)
                + QVariantList{main, main, card, main, card, range.from, range.to} + shopValues(shop)
                + QVariantList{range.from, range.to} + shopValues(shop)};
}

ReportQuery commissionDetail(const DateRange &range, const std::optional<QString> &employeeId, const QString &shop)
{
    QString sql = QStringLiteral(
        "SELECT k.CommissionDate AS condate, k.ConsumeID AS consumeid, k.EmployeeID AS empid, e.EmployeeName AS empname,"
        " COALESCE(l.ServerName, g.GoodsName) AS servername, COALESCE(l.ServerNumber, g.GoodsNumber) AS quantity,"
        " k.Role AS role,"
        " CASE WHEN k.Designated = 1 THEN ? ELSE ? END AS designated,"
        " CASE WHEN k.PayKind = ? THEN ? ELSE ? END AS paykind,"
        " k.Performance AS performance, k.Commission AS commission"
        // A row names a service line or, for a goods line's seller, the goods line.
        " FROM LineCommission k LEFT JOIN ServerConsume l ON l.ServerconsumeID = k.ServerconsumeID"
        " LEFT JOIN GoodsConsume g ON g.GoodsconsumeID = k.ServerconsumeID"
        " LEFT JOIN Employee e ON e.EmployeeID = k.EmployeeID"
        " WHERE k.CommissionDate BETWEEN ? AND ? AND %1").arg(shopCondition(QStringLiteral("k.JMSID")));
    QVariantList values{QStringLiteral("是"), QStringLiteral("否"), staff::codes::of(PayKind::Card),
                        staff::payKindText(PayKind::Card), staff::payKindText(PayKind::Other), range.from, range.to};
    values << shopValues(shop);
    if (employeeId) {
        sql += QStringLiteral(" AND k.EmployeeID = ?");
        values << *employeeId;
    }
    // The stylist before the assistant of a line: a line's rows are written together, the
    // stylist's first. The date index gives this order without a sort.
    sql += QStringLiteral(" ORDER BY k.CommissionDate, k.ConsumeID, k.ServerconsumeID, k.LineCommissionID");
    return {sql, values};
}

} // namespace kirn::reports
