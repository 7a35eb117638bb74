#pragma once

#include "queries/ReportQuery.h"

#include <QSqlDatabase>

#include <optional>

namespace kirn::reports {

// Name and balance of the member holding a card.
struct CardHolder
{
    QString name;
    double balance = 0;
};

// Each takes the shop number of one shop of a chain, or an empty text for every shop.
// consumedate, consumebegintime, consumeendtime, consumemoney, consumegoodsmoney,
// consumeservermoney of every bill of the card, paid or open (with a shop, the bills it opened).
ReportQuery memberBills(const QString &cardNumber, const QString &shop = QString());
// Every money movement of the card (vw_memberconall): sale, top-ups, card payments; with a shop,
// those that shop took (the sale at the shop that issued the card).
ReportQuery cardMovements(const QString &cardNumber, const QString &shop = QString());
// The members whose last visit lies in the range, with their totals (kept for the whole
// chain); with a shop, the members whose card that shop issued.
ReportQuery membersLastSeenIn(const DateRange &range, const QString &shop = QString());

// The member holding the card; nothing when no member has it or the lookup fails (then with
// the driver's text in `error`).
std::optional<CardHolder> cardHolder(const QSqlDatabase &db, const QString &cardNumber, QString *error = nullptr);

} // namespace kirn::reports
