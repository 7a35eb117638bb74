#pragma once

#include "member/MemberRecord.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kirn::frontdesk {

// Reads and writes the member rows the front desk works on. Members are found by card number,
// never by name; rows are written by MemberID. Every value is bound.
class MemberRepository
{
public:
    explicit MemberRepository(QSqlDatabase db) : m_db(std::move(db)) {}

    enum class Usable { Any, InUseOnly };
    // The member holding the card; nothing when there is none (or, with InUseOnly, when the card
    // was reported lost). A database failure also gives nothing, with its reason in `error`.
    std::optional<MemberRecord> findByCard(const QString &card, Usable usable, QString *error) const;

    // Brings the stored balance of the card's member in line with the card's movements
    // (vw_memberconall), and his visits and consumption totals with his paid bills, whatever
    // paid them (vw_paidbill by the member column), in one transaction. A card without
    // movements or bills has a balance, visits and totals of 0.
    bool refreshFromMovements(const QString &memberId, const QString &card, QString *error) const;

    // The balance below which the member is reminded to top up: a tenth of the card's sale amount.
    double lowBalanceThreshold(const QString &card) const;

    // The figures of a member row, read on `db` (inside a caller's transaction).
    static std::optional<MemberFigures> readFigures(QSqlDatabase &db, const QString &memberId, QString *error);
    // Writes the figures (amounts to the cent) on `db`; fails when the row is gone.
    static bool writeFigures(QSqlDatabase &db, const QString &memberId, const MemberFigures &figures,
                             QString *error);

private:
    QSqlDatabase m_db;
};

} // namespace kirn::frontdesk
