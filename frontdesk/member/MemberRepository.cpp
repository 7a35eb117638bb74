/*
 * Maps rows of the Member table to MemberRecord and MemberFigures. findByCard reads one row by
 * card number into a record. refreshFromMovements recomputes the balance, visit count and totals
 * from vw_memberconall and vw_paidbill, then writes them with writeFigures inside its own
 * transaction. readFigures and writeFigures take the caller's connection, so a payment or reversal
 * can lock, read and rewrite a member's figures within its own transaction. Amounts are read as
 * yuan doubles and kept as Money.
 */
#include "member/MemberRepository.h"

#include "db/Database.h"
#include "db/ServerConnection.h"
#include "services/SharedServices.h"
#include "text/Money.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::frontdesk {
namespace {

// Columns are read by position: 0 to 8 fill the record fields, 9 to 12 the four discounts, and 13
// onward repeat FigureColumns so that figuresAt(q, 13) can read them.
const QString MemberColumns = QStringLiteral(
    "MemberID, MemberName, MemberCardID, MemberCardType, MemberPicture, MBMEMO, MemberPassword,"
    " MemberUseState, owemoney, MemberDiscount, MemberconGoodsdis, MemberconTreatdis, MemberconNursedis,"
    " MemberRemainSuM, MemberConsumeAllMoney, MemberServerConsumeMoney, MemberGoodsConsumeMoney,"
    " MemberCent, MemberConsumeCount, MemberLasterTime");

const QString FigureColumns = QStringLiteral(
    "MemberRemainSuM, MemberConsumeAllMoney, MemberServerConsumeMoney, MemberGoodsConsumeMoney,"
    " MemberCent, MemberConsumeCount, MemberLasterTime");

// An empty discount counts as full price.
double percentOr100(const QVariant &value)
{
    return value.isNull() ? 100.0 : value.toDouble();
}

// Reads seven consecutive columns from `first` in FigureColumns order; a NULL amount or count
// reads as 0 and a NULL day as an empty string.
MemberFigures figuresAt(const QSqlQuery &q, int first)
{
    MemberFigures f;
    f.remainSum = Money::fromYuan(q.value(first).toDouble());
    f.consumeAllMoney = Money::fromYuan(q.value(first + 1).toDouble());
    f.serverConsumeMoney = Money::fromYuan(q.value(first + 2).toDouble());
    f.goodsConsumeMoney = Money::fromYuan(q.value(first + 3).toDouble());
    f.cent = q.value(first + 4).toInt();
    f.consumeCount = q.value(first + 5).toInt();
    f.lasterTime = q.value(first + 6).toString();
    return f;
}

// Returns false so callers can fail in one statement; the reason is stored only when `error` is
// given.
bool failWith(QSqlQuery &q, QString *error)
{
    if (error)
        *error = db::failureReason(q);
    return false;
}

} // namespace

std::optional<MemberRecord> MemberRepository::findByCard(const QString &card, Usable usable, QString *error) const
{
    // Cleared first, so no record with an empty `error` means no such card, while a non-empty
    // `error` means a database failure.
    if (error)
        error->clear();
    QString sql = QStringLiteral("SELECT %1 FROM Member WHERE MemberCardID = ?").arg(MemberColumns);
    if (usable == Usable::InUseOnly)
        sql += QStringLiteral(" AND MemberUseState = 1");
    // When several rows share the card number, the one with the lowest MemberID is taken.
    sql += QStringLiteral(" ORDER BY MemberID LIMIT 1");
    QSqlQuery q(m_db);
    if (!db::execBound(q, sql, {card})) {
        failWith(q, error);
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    MemberRecord m;
    m.memberId = q.value(0).toString();
    m.name = q.value(1).toString();
    m.cardId = q.value(2).toString();
    m.cardType = q.value(3).toString();
    m.picture = q.value(4).toString();
    m.memo = q.value(5).toString();
    m.password = q.value(6).toString();
    m.inUse = db::boolValue(q.value(7)) != 0;
    m.oweMoney = q.value(8).toDouble();
    m.discounts = MemberDiscounts{percentOr100(q.value(9)), percentOr100(q.value(10)),
                                  percentOr100(q.value(11)), percentOr100(q.value(12))};
    m.figures = figuresAt(q, 13);
    return m;
}

bool MemberRepository::refreshFromMovements(const QString &memberId, const QString &card, QString *error) const
{
    // A copy of the handle, used for the transaction and passed on to writeFigures.
    QSqlDatabase db = m_db;
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    const auto fail = [&] {
        failWith(q, error);
        db.rollback();
        return false;
    };
    // A sum over no rows is NULL and reads as 0, so a card without movements gets a balance of 0.
    if (!db::execBound(q, QStringLiteral("SELECT sum(xfje) FROM vw_memberconall WHERE cardid = ?"), {card}) || !q.next())
        return fail();
    const Money balance = Money::fromYuan(q.value(0).toDouble());
    // Every paid bill of the member, whatever paid it, by its own amount, service and goods sums:
    // the figures checkout adds bill by bill.
    if (!db::execBound(q, QStringLiteral("SELECT count(*), sum(consumemoney), sum(servermoney), sum(goodsmoney)"
                                         " FROM vw_paidbill WHERE membercardno = ?"),
                       {card})
        || !q.next())
        return fail();
    const int visits = q.value(0).toInt();
    const Money all = Money::fromYuan(q.value(1).toDouble());
    const Money service = Money::fromYuan(q.value(2).toDouble());
    const Money goods = Money::fromYuan(q.value(3).toDouble());
    // The row stays locked for the rest of the transaction; its points and last visit day are kept
    // as read, and only the other five figures are replaced.
    if (!db::execBound(q, QStringLiteral("SELECT %1 FROM Member WHERE MemberID = ?%2")
                              .arg(FigureColumns, db::dialect::forUpdate(db)),
                       {memberId})
        || !q.next())
        return fail();
    MemberFigures f = figuresAt(q, 0);
    // Releases the SELECT's result before the UPDATE runs on the same connection.
    q.finish();
    f.remainSum = balance;
    f.consumeCount = visits;
    f.consumeAllMoney = all;
    f.serverConsumeMoney = service;
    f.goodsConsumeMoney = goods;
    if (!writeFigures(db, memberId, f, error)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        // Rolled back after a failed commit so the transaction is ended either way.
        db.rollback();
        return false;
    }
    return true;
}

double MemberRepository::lowBalanceThreshold(const QString &card) const
{
    return services::cardSaleMoneyTenth(m_db, card);
}

std::optional<MemberFigures> MemberRepository::readFigures(QSqlDatabase &db, const QString &memberId, QString *error)
{
    QSqlQuery q(db);
    // Read inside the payment's transaction and locked until it ends: a second desk paying for the
    // same member waits and then reads the figures this payment leaves.
    if (!db::execBound(q, QStringLiteral("SELECT %1 FROM Member WHERE MemberID = ?%2")
                              .arg(FigureColumns, db::dialect::forUpdate(db)),
                       {memberId})) {
        failWith(q, error);
        return std::nullopt;
    }
    // No row means the member is gone; the message names the MemberID.
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("会员 %1 已不存在").arg(memberId);
        return std::nullopt;
    }
    return figuresAt(q, 0);
}

bool MemberRepository::writeFigures(QSqlDatabase &db, const QString &memberId, const MemberFigures &f, QString *error)
{
    QSqlQuery q(db);
    // An empty last-visit day is written as a typed NULL, not as an empty string.
    if (!db::execBound(q, QStringLiteral(
                              "UPDATE Member SET MemberRemainSuM = ?, MemberConsumeAllMoney = ?,"
                              " MemberServerConsumeMoney = ?, MemberGoodsConsumeMoney = ?, MemberCent = ?,"
                              " MemberConsumeCount = ?, MemberLasterTime = ? WHERE MemberID = ?"),
                       {f.remainSum.toYuan(), f.consumeAllMoney.toYuan(), f.serverConsumeMoney.toYuan(),
                        f.goodsConsumeMoney.toYuan(), f.cent,
                        f.consumeCount, f.lasterTime.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(f.lasterTime),
                        memberId}))
        return failWith(q, error);
    // The UPDATE itself succeeded, so a count other than one means no row has that MemberID any
    // more, and the reason is set here.
    if (q.numRowsAffected() != 1) {
        if (error)
            *error = QStringLiteral("会员 %1 已不存在").arg(memberId);
        return false;
    }
    return true;
}

} // namespace kirn::frontdesk
