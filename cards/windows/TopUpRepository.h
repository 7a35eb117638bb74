#pragma once

#include "text/Money.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kirn::cards {

// The member a top-up credits.
struct TopUpMember
{
    QString memberId;     // MemberID
    QString cardId;       // MemberCardID
    QString name;         // MemberName
    Money balance;        // MemberRemainSuM
    int points = 0;       // MemberCent
    Money owed;           // owemoney
    bool inUse = false;   // MemberUseState
};

// One top-up row (Card_AddReduce).
struct TopUpRecord
{
    QString id;             // Card_AddReduceID
    QString card;           // ICID
    QString consumeId;      // Consumeid
    QString date;           // Card_AddReduceDate
    Money money;            // Card_AddReduceMoney: the net amount paid in
    Money reward;           // RewardMoney
    int points = 0;         // Addcent
    QString payType;        // paytype
    QString operatorName;   // Card_AddReduceOperateName
    QString memo;           // Card_AddReduceMemo
    QString pointId;        // JMSID: the shop of the desk that took the money
    Money oweSettled;       // OweSettled: the member's debt the top-up paid off
    QString salesperson;    // sailer1: 工号 of who took the top-up, empty for nobody
    Money commission;       // expound1: his commission on it
};

// What a top-up changes on the member row.
struct MemberCredit
{
    QString memberId;
    Money owed;
    Money balance;
    int pointsAdded = 0;
};

// Reads and writes top-ups and the member rows they credit. Every value is bound; callers hold
// the transaction.
class TopUpRepository
{
public:
    explicit TopUpRepository(QSqlDatabase db);

    // The member carrying the card number and able to use it; an empty optional inside when
    // there is none. Nothing when the query fails.
    std::optional<std::optional<TopUpMember>> usableMember(const QString &card, QString *error) const;
    // The same inside a top-up's transaction, the member row locked until it ends: a desk paying
    // or topping up the same member at the same moment waits and then sees this top-up's balance.
    std::optional<std::optional<TopUpMember>> lockUsableMember(const QString &card, QString *error) const;
    // The member carrying the card number, in any state.
    std::optional<std::optional<TopUpMember>> memberOfCard(const QString &card, QString *error) const;

    bool insertTopUp(const TopUpRecord &topUp, QString *error) const;
    // Stores debt and balance and adds the points; fails when the member is gone or no longer
    // able to use his card.
    bool creditMember(const MemberCredit &credit, QString *error) const;

    std::optional<TopUpRecord> loadTopUp(const QString &id, QString *error) const;
    bool changeTopUp(const QString &id, Money money, const QString &payType, const QString &date, Money oweSettled,
                     QString *error) const;
    // The salesperson of a top-up and his commission.
    bool setSalesperson(const QString &id, const QString &salesperson, Money commission, QString *error) const;
    bool deleteTopUp(const QString &id, QString *error) const;
    // Gives the member of the card back the debt a top-up settled and takes back the points it
    // credited (negative figures add them), in the caller's transaction with the row locked.
    // The member's points afterwards go to `points`; nothing is changed when no member carries
    // the card (then `points` is empty).
    bool takeBackFromMember(const QString &card, Money oweGivenBack, int pointsTakenBack, std::optional<int> *points,
                            QString *error) const;

private:
    std::optional<std::optional<TopUpMember>> member(const QString &sql, const QString &card, QString *error) const;

    QSqlDatabase m_db;
};

} // namespace kirn::cards
