#pragma once

#include "text/Money.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

namespace kirn::cards {

// A statement with its bound values, in the order of its placeholders.
struct MemberQuery
{
    QString sql;
    QVariantList values;
};

// The member a card belongs to, as the loss report and the unblock see him.
struct CardHolder
{
    QString memberId;
    QString cardId;
    bool inUse = false;
};

// What a replacement writes onto the new card besides the balance.
struct CardFigures
{
    Money totalConsumption;      // MemberConsumeAllMoney
    int points = 0;              // MemberCent
};

// Reads and writes a member's card state and card number. Every value is bound; callers hold
// the transaction.
class MemberCardRepository
{
public:
    explicit MemberCardRepository(QSqlDatabase db);

    // The grid statements of the loss report and the unblock: the members with this card
    // number, or with this name.
    static MemberQuery membersWithCard(const QString &card);
    static MemberQuery membersNamed(const QString &name);

    // The member with this number; an empty optional inside when he is gone. Read inside the
    // change's transaction, his row locked until it ends: two desks changing his state at once
    // take turns, and the second sees the first one's state.
    std::optional<std::optional<CardHolder>> holder(const QString &memberId, QString *error) const;
    bool setInUse(const QString &memberId, bool inUse, QString *error) const;

    // The points and total consumption of the member with the card number (read inside the
    // replacement's transaction, after his row was locked).
    std::optional<CardFigures> cardFigures(const QString &card, QString *error) const;

    // Gives the member of the old card number the new number as member and card number; his
    // bills, tied to him by their member card number, follow him with the number of the card
    // that paid them.
    bool renumberMember(const QString &oldCard, const QString &newCard, QString *error) const;
    // The money of the paid bills the card paid (0 for none).
    std::optional<Money> cardPayments(const QString &card, QString *error) const;
    // Moves the bills, top-ups, sale and stock row of the old card number to the new one.
    bool moveRecords(const QString &oldCard, const QString &newCard, QString *error) const;

private:
    QSqlDatabase m_db;
};

} // namespace kirn::cards
