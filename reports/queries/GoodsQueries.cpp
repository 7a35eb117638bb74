/*
 * Builds the goods report statements over stock movements and the goods lines of paid bills, each
 * returning its text and its values in ? order. Stock-ins and uses share movementsOf and differ
 * only in kind code and sign. goodsFlow sums every goods item's movements up to the range's end,
 * splitting them into before and within the range.
 */
#include "queries/GoodsQueries.h"

namespace kirn::reports {
namespace {

// The movements of one kind dated in the range, with their goods; the kind is one of the fixed
// codes below, the rest is bound.
ReportQuery movementsOf(const char *kind, const QString &sign, const DateRange &range, const QString &shop)
{
    // The sign is spliced before the quantity and amount columns, so "-" turns them into
    // "-m.MoveQuantity" and "-m.MoveMoney", and an empty sign leaves them as stored. The kind is
    // written into the text as a literal, not bound.
    return {QStringLiteral("SELECT m.MoveDocID AS docid, m.MoveDate AS movedate, m.GoodsID AS goodsid,"
                           " g.GoodsName AS goodsname, g.GoodsUnit AS goodsunit, %1m.MoveQuantity AS quantity,"
                           " m.MoveCost AS unitcost, %1m.MoveMoney AS amount, m.SupplierName AS supplier,"
                           " m.EmployeeID AS employeeid, e.EmployeeName AS employeename, m.OperatorName AS operatorname,"
                           " m.MoveMemo AS memo, m.ReversedDocID AS reverseddocid"
                           " FROM GoodsMove m LEFT JOIN Goods g ON g.GoodsID = m.GoodsID"
                           " LEFT JOIN Employee e ON e.EmployeeID = m.EmployeeID"
                           " WHERE m.MoveKind = '%2' AND m.MoveDate BETWEEN ? AND ? AND %3"
                           " ORDER BY m.MoveDate, m.MoveDocID, m.GoodsMoveID")
                .arg(sign, QLatin1String(kind), shopCondition(QStringLiteral("m.JMSID"))),
            QVariantList{range.from, range.to} + shopValues(shop)};
}

} // namespace

ReportQuery goodsStockIns(const DateRange &range, const QString &shop)
{
    return movementsOf("JH", QString(), range, shop);
}

ReportQuery goodsUses(const DateRange &range, const QString &shop)
{
    // The minus sign is the same one goodsFlow puts on use movements, so a use shows here as the
    // positive quantity that goodsFlow lists as used.
    return movementsOf("LY", QStringLiteral("-"), range, shop);
}

ReportQuery goodsSales(const DateRange &range, const QString &shop)
{
    // The inner join with vw_paidbill keeps only the goods lines of paid bills, and dates them by
    // the bill.
    return {QStringLiteral("SELECT p.consumedate AS consumedate, p.consumeid AS consumeid, p.consumename AS consumename,"
                           " l.GoodsID AS goodsid, l.GoodsName AS goodsname, l.GoodsNumber AS quantity,"
                           " l.GoodsPrice AS price, l.discount AS discount, l.GoodsSailPrice AS sailprice,"
                           " l.Goodsmoney AS amount, l.EmployeeID AS employeeid, e.EmployeeName AS employeename,"
                           " p.paytype AS paytype"
                           " FROM GoodsConsume l JOIN vw_paidbill p ON p.consumeid = l.ConsumeID"
                           " LEFT JOIN Employee e ON e.EmployeeID = l.EmployeeID"
                           " WHERE p.consumedate BETWEEN ? AND ? AND %1"
                           " ORDER BY p.consumedate, p.consumeid, l.GoodsconsumeID")
                .arg(shopCondition(QStringLiteral("p.jmsid"))),
            QVariantList{range.from, range.to} + shopValues(shop)};
}

ReportQuery goodsFlow(const DateRange &range, const QString &shop)
{
    // Sums one kind's quantities from the range's first day on. The upper bound comes from the
    // join condition, m.MoveDate <= ?. Each call adds one ? bound to range.from.
    const auto within = [](const char *kind, const char *sign) {
        return QStringLiteral("COALESCE(sum(CASE WHEN m.MoveDate >= ? AND m.MoveKind = '%1' THEN %2m.MoveQuantity ELSE 0 END), 0)")
            .arg(QLatin1String(kind), QLatin1String(sign));
    };
    // Date and shop are tested in the ON clause, so goods without movements still appear with
    // zeros. Closing sums every kind: opening 10, a stock-in of 5 and a use stored as -2 (shown as
    // used 2) give 10 + 5 - 2 = 13. The values are six range starts (opening and the five kinds),
    // then the range end for the join, then the shop's.
    return {QStringLiteral("SELECT g.GoodsID AS goodsid, g.GoodsName AS goodsname, g.GoodsUnit AS goodsunit,"
                           " COALESCE(sum(CASE WHEN m.MoveDate < ? THEN m.MoveQuantity ELSE 0 END), 0) AS opening,"
                           " %1 AS stockin, %2 AS used, %3 AS sold, %4 AS counted, %5 AS writtenoff,"
                           " COALESCE(sum(m.MoveQuantity), 0) AS closing,"
                           " COALESCE(sum(m.MoveQuantity), 0) * g.GoodsCost AS closingvalue"
                           " FROM Goods g LEFT JOIN GoodsMove m ON m.GoodsID = g.GoodsID AND m.MoveDate <= ? AND %6"
                           " GROUP BY g.GoodsID, g.GoodsName, g.GoodsUnit, g.GoodsCost ORDER BY g.GoodsID")
                .arg(within("JH", ""), within("LY", "-"), within("XS", "-"), within("PD", ""), within("BS", "-"),
                     shopCondition(QStringLiteral("m.JMSID"))),
            QVariantList{range.from, range.from, range.from, range.from, range.from, range.from, range.to}
                + shopValues(shop)};
}

} // namespace kirn::reports
