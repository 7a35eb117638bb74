/*
 * Runs the shared queries of the card windows on the member and card tables, each with bound
 * values. Failure is reported through an empty optional or a false result, with the reason in the
 * caller's error string. storeBalanceOfRecord chains the others: it locks the member row, sums the
 * card's movements and writes that sum back as the member's balance, all inside the caller's
 * transaction. activeCardLayer decides from the configuration whether card work is on and whether
 * the layer is present.
 */
#include "windows/CardRecords.h"

#include "app/AppContext.h"
#include "cardlayer/CardLayer.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/ServerConnection.h"
#include "text/Money.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::cards {

namespace records {

// db::failureReason supplies the reason, and the other overload records it.
bool failed(const QSqlQuery &query, QString *error)
{
    // A broken connection to the server is named as such.
    return failed(error, db::failureReason(query));
}

bool failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    // Always false, so a caller can write `ok || failed(...)` as lockMemberOfCard does.
    return false;
}

std::optional<bool> numberTaken(const QSqlDatabase &db, const QString &number, QString *error)
{
    QSqlQuery q(db);
    // One query covers stock cards, member card numbers and member numbers, so a number used in
    // any of the three counts as taken. A query that returns no row is treated as a failure.
    if (!db::execBound(q,
                       QStringLiteral("SELECT EXISTS (SELECT 1 FROM ICcard WHERE ICLicenseID = ?)"
                                      " OR EXISTS (SELECT 1 FROM Member WHERE MemberCardID = ? OR MemberID = ?)"),
                       {number, number, number})
        || !q.next()) {
        failed(q, error);
        return std::nullopt;
    }
    return q.value(0).toInt() != 0;
}

std::optional<Money> balanceOfRecord(const QSqlDatabase &db, const QString &card, QString *error)
{
    QSqlQuery q(db);
    if (!db::execBound(q, QStringLiteral("SELECT sum(XFJE) FROM vw_memberconall WHERE cardid = ?"), {card})
        || !q.next()) {
        failed(q, error);
        return std::nullopt;
    }
    return Money::fromYuan(q.value(0).toDouble());
}

bool lockMemberOfCard(const QSqlDatabase &db, const QString &card, QString *error)
{
    QSqlQuery q(db);
    // forUpdate adds the dialect's row-lock clause; the statement runs only for its lock, and its
    // row is not read.
    return db::execBound(q, QStringLiteral("SELECT MemberID FROM Member WHERE MemberCardID = ?") + db::dialect::forUpdate(db),
                         {card})
        || failed(q, error);
}

std::optional<Money> storeBalanceOfRecord(const QSqlDatabase &db, const QString &card, QString *error)
{
    // The member row first: a desk moving money on the same member meanwhile has committed its
    // movement before the sum below is taken, or waits for this transaction, so the balance
    // written is never one movement short.
    if (!lockMemberOfCard(db, card, error))
        return std::nullopt;
    QSqlQuery q(db);
    const std::optional<Money> balance = balanceOfRecord(db, card, error);
    if (!balance)
        return std::nullopt;
    // The balance is written in yuan. A card number that matches no member updates nothing, and
    // the sum is still returned.
    if (!db::execBound(q, QStringLiteral("UPDATE Member SET MemberRemainSuM = ? WHERE MemberCardID = ?"),
                       {balance->toYuan(), card})) {
        failed(q, error);
        return std::nullopt;
    }
    return balance;
}

std::optional<QStringList> payTypeNames(const QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT PayTypeName FROM PayType ORDER BY PayTypeID"))) {
        failed(q, error);
        return std::nullopt;
    }
    QStringList names;
    while (q.next()) {
        const QString name = q.value(0).toString();
        // Empty names and repeats are skipped, keeping the first occurrence in PayTypeID order.
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

} // namespace records

CardLayer *activeCardLayer(AppContext &context, bool *available)
{
    *available = true;
    if (!context.configuration().cardLayerOn())
        return nullptr;
    // The context's card layer must be this CardLayer type; any other type, or none, counts as
    // unavailable.
    auto *layer = dynamic_cast<CardLayer *>(context.cardLayer());
    *available = layer != nullptr;
    return layer;
}

} // namespace kirn::cards
