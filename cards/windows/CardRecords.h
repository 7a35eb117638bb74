#pragma once

#include "db/Transaction.h"
#include "text/Money.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

namespace kirn {
class AppContext;
}

namespace kirn::cards {

class CardLayer;

// One database transaction for the length of an operation (see db::Transaction).
using ScopedTransaction = db::Transaction;

// Looks that every card window makes in the member and card tables. Values are bound.
namespace records {

// Gives the reason of a failed statement (or the reason given) to `error` and returns false.
bool failed(const QSqlQuery &query, QString *error);
bool failed(QString *error, const QString &reason);

// Whether the number is taken: a card of the stock (ICcard) or a member number or member card
// number carries it. Nothing when the query fails (reason in `error`).
std::optional<bool> numberTaken(const QSqlDatabase &db, const QString &number, QString *error);

// The balance of record of a card: the sum of its movements in vw_memberconall, to the cent
// (0 for a card without movements). Nothing when the query fails.
std::optional<Money> balanceOfRecord(const QSqlDatabase &db, const QString &card, QString *error);

// Locks the member row of the card until the caller's transaction ends, so that a desk moving
// money on the same member waits for it (on a server; one SQLite writer needs no lock).
bool lockMemberOfCard(const QSqlDatabase &db, const QString &card, QString *error);

// Stores the balance of record in the member row of the card; the balance, or nothing when a
// statement fails. Runs inside the caller's transaction: the member row stays locked until it
// ends (on a server; one SQLite writer needs no lock).
std::optional<Money> storeBalanceOfRecord(const QSqlDatabase &db, const QString &card, QString *error);

// The payment type names of table PayType, in code order.
std::optional<QStringList> payTypeNames(const QSqlDatabase &db, QString *error);

} // namespace records

// The card layer when the configuration switches it on; nullptr when card work is off. With the
// layer switched on but not available, `available` is set to false.
CardLayer *activeCardLayer(AppContext &context, bool *available);

} // namespace kirn::cards
