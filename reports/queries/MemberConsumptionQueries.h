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

// consumedate, consumebegintime, consumeendtime, consumemoney, consumegoodsmoney,
// consumeservermoney of every bill of the card, paid or open.
ReportQuery memberBills(const QString &cardNumber);
// Every money movement of the card (vw_memberconall): sale, top-ups, card payments.
ReportQuery cardMovements(const QString &cardNumber);
// The members whose last visit lies in the range, with their totals.
ReportQuery membersLastSeenIn(const DateRange &range);

// The member holding the card; nothing when no member has it or the lookup fails (then with
// the driver's text in `error`).
std::optional<CardHolder> cardHolder(const QSqlDatabase &db, const QString &cardNumber, QString *error = nullptr);

} // namespace kirn::reports
