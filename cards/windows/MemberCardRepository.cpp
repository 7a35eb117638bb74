/*
 * Holds the member-table statements for the loss report, the unblock and card replacement. The
 * static queries only build SQL with bound values for the grid to run. The other methods run on
 * the stored connection, report failures into error through records::failed, and need the caller
 * to hold the transaction. holder adds the dialect's row-lock clause, so the setInUse that follows
 * acts on the state it read.
 */
#include "windows/MemberCardRepository.h"

#include "db/Database.h"
#include "db/Dialect.h"
#include "windows/CardRecords.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::cards {
namespace {

// Ends with a space so the WHERE clauses can be appended directly; MemberID is selected so the
// windows can read the member number although the grid does not show it.
const QString GridColumns = QStringLiteral(
    "SELECT MemberID, MemberCardID, MemberName, MemberSex, MemberFristTime, MemberCardType, MemberUseState"
    " FROM Member ");

} // namespace

MemberCardRepository::MemberCardRepository(QSqlDatabase db) : m_db(std::move(db)) {}

MemberQuery MemberCardRepository::membersWithCard(const QString &card)
{
    return {GridColumns + QStringLiteral("WHERE MemberCardID = ? ORDER BY MemberID"), {card}};
}

MemberQuery MemberCardRepository::membersNamed(const QString &name)
{
    return {GridColumns + QStringLiteral("WHERE MemberName = ? ORDER BY MemberID"), {name}};
}

// Three outcomes: an empty outer optional on a failed query, an empty inner one when no row
// matches, otherwise the holder.
std::optional<std::optional<CardHolder>> MemberCardRepository::holder(const QString &memberId, QString *error) const
{
    QSqlQuery q(m_db);
    if (!db::execBound(q, QStringLiteral("SELECT MemberID, MemberCardID, MemberUseState FROM Member WHERE MemberID = ?")
                              + db::dialect::forUpdate(m_db),
                       {memberId})) {
        records::failed(q, error);
        return std::nullopt;
    }
    if (!q.next())
        return std::optional<CardHolder>();
    return std::optional<CardHolder>(
        CardHolder{q.value(0).toString(), q.value(1).toString(), db::boolValue(q.value(2)) != 0});
}

bool MemberCardRepository::setInUse(const QString &memberId, bool inUse, QString *error) const
{
    QSqlQuery q(m_db);
    if (!db::execBound(q, QStringLiteral("UPDATE Member SET MemberUseState = ? WHERE MemberID = ?"),
                       {inUse ? 1 : 0, memberId}))
        return records::failed(q, error);
    // Zero changed rows means the member row is gone, and the message says so.
    if (q.numRowsAffected() != 1)
        return records::failed(error, QStringLiteral("会员%1已不存在").arg(memberId));
    return true;
}

std::optional<CardFigures> MemberCardRepository::cardFigures(const QString &card, QString *error) const
{
    QSqlQuery q(m_db);
    if (!db::execBound(q, QStringLiteral("SELECT MemberConsumeAllMoney, MemberCent FROM Member WHERE MemberCardID = ?"), {card})) {
        records::failed(q, error);
        return std::nullopt;
    }
    if (!q.next()) {
        records::failed(error, QStringLiteral("没有卡号为%1的会员").arg(card));
        return std::nullopt;
    }
    // The total is read from the column as a double in yuan and turned into Money.
    return CardFigures{Money::fromYuan(q.value(0).toDouble()), q.value(1).toInt()};
}

bool MemberCardRepository::renumberMember(const QString &oldCard, const QString &newCard, QString *error) const
{
    QSqlQuery q(m_db);
    // MemberID and MemberCardID both take the new card number.
    if (!db::execBound(q, QStringLiteral("UPDATE Member SET MemberID = ?, MemberCardID = ? WHERE MemberCardID = ?"),
                       {newCard, newCard, oldCard}))
        return records::failed(q, error);
    // No member had the old card number, so the bills are left untouched.
    if (q.numRowsAffected() < 1)
        return records::failed(error, QStringLiteral("没有卡号为%1的会员").arg(oldCard));
    // The member's bills are tied to him by his card number: they follow him, and so does the
    // number of the card that paid them, so that his history and a later reopening find him.
    if (!db::execBound(q, QStringLiteral("UPDATE Consume SET MemberCardNo = ? WHERE MemberCardNo = ?"), {newCard, oldCard})
        || !db::execBound(q, QStringLiteral("UPDATE Consume SET CardID = ? WHERE CardID = ?"), {newCard, oldCard}))
        return records::failed(q, error);
    return true;
}

std::optional<Money> MemberCardRepository::cardPayments(const QString &card, QString *error) const
{
    QSqlQuery q(m_db);
    if (!db::execBound(q, QStringLiteral("SELECT sum(consumemoney) FROM vw_paidbill WHERE cardid = ? AND cardpaid = 1"),
                       {card})
        || !q.next()) {
        records::failed(q, error);
        return std::nullopt;
    }
    return Money::fromYuan(q.value(0).toDouble());
}

bool MemberCardRepository::moveRecords(const QString &oldCard, const QString &newCard, QString *error) const
{
    QSqlQuery q(m_db);
    // The four tables hold the card number in differently named columns; each statement binds the
    // new number first, then the old.
    const QString statements[] = {
        QStringLiteral("UPDATE Consume SET CardID = ? WHERE CardID = ?"),
        QStringLiteral("UPDATE Card_AddReduce SET ICID = ? WHERE ICID = ?"),
        QStringLiteral("UPDATE CardSailer SET CardID = ? WHERE CardID = ?"),
        QStringLiteral("UPDATE ICcard SET ICLicenseID = ? WHERE ICLicenseID = ?"),
    };
    // Stops at the first failing statement; the earlier updates stay pending in the caller's
    // transaction.
    for (const QString &sql : statements) {
        if (!db::execBound(q, sql, {newCard, oldCard}))
            return records::failed(q, error);
    }
    return true;
}

} // namespace kirn::cards
