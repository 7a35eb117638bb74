/*
 * Builds the member consumption statements, keyed by card number or by the range of last visits,
 * and looks up a card's holder. The statement functions return text and values bound in ? order;
 * cardHolder runs its own query on the given database.
 */
#include "queries/MemberConsumptionQueries.h"

#include "db/Database.h"
#include "ui/DisplayFormat.h"

namespace kirn::reports {

// Every bill of the member, paid or open and whatever paid it: MemberCardNo ties a bill to its
// member, while CardID only names the card that paid.
ReportQuery memberBills(const QString &cardNumber, const QString &shop)
{
    return {QStringLiteral("SELECT ConsumeDate AS consumedate, ConsumeBeginTime AS consumebegintime,"
                           " ConsumeEndTime AS consumeendtime, ConsumeMoney AS consumemoney,"
                           " ConsumeGoodsMoney AS consumegoodsmoney, ConsumeServerMoney AS consumeservermoney"
                           " FROM Consume WHERE MemberCardNo = ? AND %1")
                .arg(shopCondition(QStringLiteral("JMSID"))),
            QVariantList{cardNumber} + shopValues(shop)};
}

ReportQuery cardMovements(const QString &cardNumber, const QString &shop)
{
    // SELECT * returns the view's own columns, so the grid's columns follow the view.
    return {QStringLiteral("SELECT * FROM vw_memberconall WHERE cardid = ? AND %1").arg(shopCondition(QStringLiteral("jmsid"))),
            QVariantList{cardNumber} + shopValues(shop)};
}

ReportQuery membersLastSeenIn(const DateRange &range, const QString &shop)
{
    // Ends in a blank: the sort clauses of this grid are appended without one.
    return {QStringLiteral("SELECT MemberName AS membername, MemberConsumeCount AS memberconsumecount,"
                           " MemberGardenID AS membergardenid, MemberLasterTime AS memberlastertime,"
                           " MemberCardID AS membercardid, MemberConsumeAllMoney AS memberconsumeallmoney,"
                           " MemberRemainSuM AS memberremainsum, MemberServerConsumeMoney AS memberserverconsumemoney,"
                           " MemberGoodsConsumeMoney AS membergoodsconsumemoney"
                           " FROM Member WHERE MemberLasterTime BETWEEN ? AND ?"
                           " AND (%1 OR EXISTS (SELECT 1 FROM ICcard c"
                           "  WHERE c.ICLicenseID = Member.MemberCardID AND c.JMSID = ?)) ")
                .arg(wholeChain()),
            QVariantList{range.from, range.to} + shopValues(shop)};
}

std::optional<CardHolder> cardHolder(const QSqlDatabase &db, const QString &cardNumber, QString *error)
{
    QSqlQuery q(db);
    if (!db::execBound(q, QStringLiteral("SELECT MemberName, MemberRemainSuM FROM Member WHERE MemberCardID = ?"),
                       {cardNumber})) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    // A card that no member holds gives nothing and leaves `error` as it was.
    if (!q.next())
        return std::nullopt;
    // If several members share the card number, the first row returned is used; a balance that
    // cannot be read counts as 0.
    return CardHolder{q.value(0).toString(), format::toNumber(q.value(1)).value_or(0.0)};
}

} // namespace kirn::reports
