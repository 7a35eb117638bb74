#include "queries/ServiceQueries.h"

namespace kirn::reports {

ReportQuery serviceSummary(const DateRange &range, const std::optional<QString> &cardNumber)
{
    if (cardNumber) {
        return {QStringLiteral("SELECT cardid, sertypename AS sertype, servername AS sername,"
                               " count(serverconsumeid) AS sernumber, sum(serversailprcie) AS sermoney"
                               " FROM vw_serconmx"
                               " WHERE (servercondate BETWEEN ? AND ?) AND (cardid = ?)"
                               " GROUP BY cardid, sertypename, servername"),
                {range.from, range.to, *cardNumber}};
    }
    return {QStringLiteral("SELECT sertypename AS sertype, servername AS sername,"
                           " count(serverconsumeid) AS sernumber, sum(serversailprcie) AS sermoney"
                           " FROM vw_serconbysertype"
                           " WHERE servercondate BETWEEN ? AND ?"
                           " GROUP BY sertypename, servername"),
            {range.from, range.to}};
}

ReportQuery serviceIncome(const DateRange &range)
{
    // Ends in a blank: the sort clauses of this grid are appended without one.
    return {QStringLiteral("SELECT b.ServerID AS 服务编号, b.ServerName AS 服务名称, b.ServerSailPrcie AS 服务金额,"
                           " a.PayTypeName AS 支付方式, a.ConsumeName AS 顾客姓名, a.ConsumeDate AS 消费日期"
                           " FROM Consume a INNER JOIN ServerConsume b ON a.ConsumeID = b.ConsumeID"
                           " WHERE a.ConsumeDate BETWEEN ? AND ? "),
            {range.from, range.to}};
}

} // namespace kirn::reports
