/*
 * Builds the two service report statements. Each binds its values in the order of its
 * placeholders: first the date range, then the card number if one is given, then the two shop
 * values of shopCondition. For example, with card "C1" and an empty shop, serviceSummary binds
 * {from, to, "C1", "", ""}. The empty shop makes the first half of the shop condition true, so
 * every shop counts.
 */
#include "queries/ServiceQueries.h"

namespace kirn::reports {

ReportQuery serviceSummary(const DateRange &range, const std::optional<QString> &cardNumber, const QString &shop)
{
    // A card number switches to the per-card view and adds cardid to both the selection and the
    // grouping.
    if (cardNumber) {
        return {QStringLiteral("SELECT cardid, sertypename AS sertype, servername AS sername,"
                               " sum(servernumber) AS sernumber, sum(servermoney) AS sermoney"
                               " FROM vw_serconmx"
                               " WHERE (servercondate BETWEEN ? AND ?) AND (cardid = ?) AND %1"
                               " GROUP BY cardid, sertypename, servername")
                    .arg(shopCondition(QStringLiteral("jmsid"))),
                QVariantList{range.from, range.to, *cardNumber} + shopValues(shop)};
    }
    return {QStringLiteral("SELECT sertypename AS sertype, servername AS sername,"
                           " sum(servernumber) AS sernumber, sum(servermoney) AS sermoney"
                           " FROM vw_serconbysertype"
                           " WHERE servercondate BETWEEN ? AND ? AND %1"
                           " GROUP BY sertypename, servername")
                .arg(shopCondition(QStringLiteral("jmsid"))),
            QVariantList{range.from, range.to} + shopValues(shop)};
}

// The shop column is qualified with the alias of vw_paidbill, so the bill's shop decides which
// lines are kept.
ReportQuery serviceIncome(const DateRange &range, const QString &shop)
{
    // Ends in a blank: the sort clauses of this grid are appended without one.
    return {QStringLiteral("SELECT b.ServerID AS 服务编号, b.ServerName AS 服务名称, b.ServerNumber AS 数量,"
                           " b.Servermoney AS 服务金额, a.paytype AS 支付方式, a.consumename AS 顾客姓名,"
                           " a.consumedate AS 消费日期"
                           " FROM vw_paidbill a INNER JOIN ServerConsume b ON a.consumeid = b.ConsumeID"
                           " WHERE a.consumedate BETWEEN ? AND ? AND %1 ")
                .arg(shopCondition(QStringLiteral("a.jmsid"))),
            QVariantList{range.from, range.to} + shopValues(shop)};
}

} // namespace kirn::reports
