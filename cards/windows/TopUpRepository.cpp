/*
 * Holds the SQL for top-ups: rows of Card_AddReduce and the Member rows they credit, with every
 * value bound through db::execBound. Each failure goes through records::failed, which fills
 * `error`; bool methods return its result and optional ones return empty. The member lookups share
 * member(), which prepends one column list to a WHERE clause and reads only the first row.
 * creditMember, changeTopUp, setSalesperson and deleteTopUp require exactly one changed row,
 * turning a vanished row into a failure with a message.
 */
#include "windows/TopUpRepository.h"

#include "db/Database.h"
#include "windows/CardRecords.h"
#include "text/Money.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::cards {
namespace {

// The column order here is the index order read in member(). The trailing space lets a WHERE
// clause be appended directly.
const QString MemberColumns = QStringLiteral(
    "SELECT MemberID, MemberCardID, MemberName, MemberRemainSuM, MemberCent, owemoney, MemberUseState FROM Member ");

} // namespace

TopUpRepository::TopUpRepository(QSqlDatabase db) : m_db(std::move(db)) {}

// The outer optional is empty when the query fails, the inner one when no row matches. Only the
// first row is read, so when several members carry one card number, the first in MemberID order is
// used.
std::optional<std::optional<TopUpMember>> TopUpRepository::member(const QString &sql, const QString &card,
                                                                  QString *error) const
{
    QSqlQuery q(m_db);
    if (!db::execBound(q, MemberColumns + sql, {card})) {
        records::failed(q, error);
        return std::nullopt;
    }
    if (!q.next())
        return std::optional<TopUpMember>();
    TopUpMember m;
    m.memberId = q.value(0).toString();
    m.cardId = q.value(1).toString();
    m.name = q.value(2).toString();
    m.balance = Money::fromYuan(q.value(3).toDouble());
    m.points = q.value(4).toInt();
    m.owed = Money::fromYuan(q.value(5).toDouble());
    m.inUse = db::boolValue(q.value(6)) != 0;
    return std::optional<TopUpMember>(m);
}

std::optional<std::optional<TopUpMember>> TopUpRepository::usableMember(const QString &card, QString *error) const
{
    return member(QStringLiteral("WHERE MemberCardID = ? AND MemberUseState = 1 ORDER BY MemberID"), card, error);
}

std::optional<std::optional<TopUpMember>> TopUpRepository::lockUsableMember(const QString &card, QString *error) const
{
    // The locking clause comes from this connection's dialect and is appended after ORDER BY.
    return member(QStringLiteral("WHERE MemberCardID = ? AND MemberUseState = 1 ORDER BY MemberID")
                      + db::dialect::forUpdate(m_db),
                  card, error);
}

std::optional<std::optional<TopUpMember>> TopUpRepository::memberOfCard(const QString &card, QString *error) const
{
    // Unlike the two lookups above it ignores MemberUseState, so an unusable member is still
    // found.
    return member(QStringLiteral("WHERE MemberCardID = ? ORDER BY MemberID"), card, error);
}

bool TopUpRepository::insertTopUp(const TopUpRecord &t, QString *error) const
{
    QSqlQuery q(m_db);
    // An empty salesperson is bound as a null string, so sailer1 holds NULL rather than empty
    // text.
    if (!db::execBound(q,
                       QStringLiteral("INSERT INTO Card_AddReduce (Card_AddReduceID, Consumeid, ICID, Card_AddReduceDate,"
                                      " Card_AddReduceOperateName, Card_AddReduceMoney, RewardMoney, Addcent,"
                                      " Card_AddReduceMemo, paytype, JMSID, OweSettled, sailer1, expound1)"
                                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {t.id, t.consumeId, t.card, t.date, t.operatorName, t.money.toYuan(),
                        t.reward.toYuan(), t.points, t.memo, t.payType, t.pointId,
                        t.oweSettled.toYuan(),
                        t.salesperson.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t.salesperson),
                        t.commission.toYuan()}))
        return records::failed(q, error);
    return true;
}

bool TopUpRepository::creditMember(const MemberCredit &c, QString *error) const
{
    QSqlQuery q(m_db);
    // Balance and debt are written as absolute values from the caller, while points are added to
    // the stored figure. The MemberUseState = 1 condition means a member who became unusable after
    // the lookup gets no row updated.
    if (!db::execBound(q,
                       QStringLiteral("UPDATE Member SET owemoney = ?, MemberRemainSuM = ?, MemberCent = MemberCent + ?"
                                      " WHERE MemberID = ? AND MemberUseState = 1"),
                       {c.owed.toYuan(), c.balance.toYuan(), c.pointsAdded, c.memberId}))
        return records::failed(q, error);
    // Zero rows, or more than one, is a failure naming the member.
    if (q.numRowsAffected() != 1)
        return records::failed(error, QStringLiteral("会员%1已不存在或者会员卡已经挂失").arg(c.memberId));
    return true;
}

std::optional<TopUpRecord> TopUpRepository::loadTopUp(const QString &id, QString *error) const
{
    QSqlQuery q(m_db);
    // Columns are read by index 0 to 13 below, so their order here must stay in step.
    if (!db::execBound(q,
                       QStringLiteral("SELECT Card_AddReduceID, ICID, Consumeid, Card_AddReduceDate, Card_AddReduceMoney,"
                                      " RewardMoney, Addcent, paytype, Card_AddReduceOperateName, Card_AddReduceMemo,"
                                      " OweSettled, sailer1, expound1, JMSID FROM Card_AddReduce WHERE Card_AddReduceID = ?"),
                       {id})) {
        records::failed(q, error);
        return std::nullopt;
    }
    // A missing top-up is an error here, unlike in member(), where no row is a normal answer.
    if (!q.next()) {
        records::failed(error, QStringLiteral("充值单据%1已不存在").arg(id));
        return std::nullopt;
    }
    TopUpRecord t;
    t.id = q.value(0).toString();
    t.card = q.value(1).toString();
    t.consumeId = q.value(2).toString();
    t.date = q.value(3).toString();
    t.money = Money::fromYuan(q.value(4).toDouble());
    t.reward = Money::fromYuan(q.value(5).toDouble());
    t.points = q.value(6).toInt();
    t.payType = q.value(7).toString();
    t.operatorName = q.value(8).toString();
    t.memo = q.value(9).toString();
    t.oweSettled = Money::fromYuan(q.value(10).toDouble());
    t.salesperson = q.value(11).toString();
    t.commission = Money::fromYuan(q.value(12).toDouble());
    t.pointId = q.value(13).toString();
    return t;
}

bool TopUpRepository::changeTopUp(const QString &id, Money money, const QString &payType, const QString &date,
                                  Money oweSettled, QString *error) const
{
    QSqlQuery q(m_db);
    // Only the amount, pay type, date and settled debt change; reward, points, salesperson and the
    // other columns stay.
    if (!db::execBound(q,
                       QStringLiteral("UPDATE Card_AddReduce SET Card_AddReduceMoney = ?, paytype = ?, Card_AddReduceDate = ?,"
                                      " OweSettled = ? WHERE Card_AddReduceID = ?"),
                       {money.toYuan(), payType, date, oweSettled.toYuan(), id}))
        return records::failed(q, error);
    // No matching id means the top-up is gone, reported with its number.
    if (q.numRowsAffected() != 1)
        return records::failed(error, QStringLiteral("充值单据%1已不存在").arg(id));
    return true;
}

bool TopUpRepository::setSalesperson(const QString &id, const QString &salesperson, Money commission,
                                     QString *error) const
{
    QSqlQuery q(m_db);
    if (!db::execBound(q, QStringLiteral("UPDATE Card_AddReduce SET sailer1 = ?, expound1 = ? WHERE Card_AddReduceID = ?"),
                       {salesperson.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(salesperson),
                        commission.toYuan(), id}))
        return records::failed(q, error);
    if (q.numRowsAffected() != 1)
        return records::failed(error, QStringLiteral("充值单据%1已不存在").arg(id));
    return true;
}

bool TopUpRepository::deleteTopUp(const QString &id, QString *error) const
{
    QSqlQuery q(m_db);
    if (!db::execBound(q, QStringLiteral("DELETE FROM Card_AddReduce WHERE Card_AddReduceID = ?"), {id}))
        return records::failed(q, error);
    if (q.numRowsAffected() != 1)
        return records::failed(error, QStringLiteral("充值单据%1已不存在").arg(id));
    return true;
}

bool TopUpRepository::takeBackFromMember(const QString &card, Money oweGivenBack, int pointsTakenBack,
                                         std::optional<int> *points, QString *error) const
{
    // Cleared first, so every failure and the no-member case leave `points` empty.
    points->reset();
    // The lookup ignores MemberUseState and locks the row, so debt and points are computed from
    // figures read under the lock.
    const auto found = member(QStringLiteral("WHERE MemberCardID = ? ORDER BY MemberID") + db::dialect::forUpdate(m_db),
                              card, error);
    if (!found)
        return false;
    // No member for the card is not an error: nothing changes and true is returned.
    if (!found->has_value())
        return true;
    const TopUpMember &m = **found;
    // Example: 120 points with 50 taken back gives 70, and with -20 taken back gives 140. A debt
    // of 30 with 20 given back becomes 50.
    const int newPoints = m.points - pointsTakenBack;
    QSqlQuery q(m_db);
    if (!db::execBound(q, QStringLiteral("UPDATE Member SET owemoney = ?, MemberCent = ? WHERE MemberID = ?"),
                       {(m.owed + oweGivenBack).toYuan(), newPoints, m.memberId}))
        return records::failed(q, error);
    *points = newPoints;
    return true;
}

} // namespace kirn::cards
