#pragma once

#include "cardlayer/CardLayout.h"
#include "text/Money.h"

#include <QString>

// The rules of the card windows on what the operator types and on the member's account: plain
// functions on texts and numbers, no database, no card.
namespace kirn::cards::rules {

// The largest amount a card's float fields are trusted with, in yuan: what the card layer
// writes, so that a typed amount is refused before the card is touched.
inline constexpr double MaxCardAmount = layout::MaxAmount;
// The most points one top-up may credit.
inline constexpr int MaxPoints = 10000000;

// An amount typed into a money box: the value rounded to the cent, or the message that refuses
// the text (not a number, negative, beyond what a card holds, or empty where it is required).
struct AmountInput
{
    Money value;
    QString problem;

    bool ok() const { return problem.isEmpty(); }
};

enum class Blank { IsZero, Refused };

// `label` names the box in the message ("卡售价"). Blanks around the number are ignored; an empty
// box is 0 or refused as `blank` says.
AmountInput parseAmount(const QString &label, const QString &text, Blank blank = Blank::IsZero);

// Whole points typed into a points box, or the message that refuses the text.
struct PointsInput
{
    int value = 0;
    QString problem;

    bool ok() const { return problem.isEmpty(); }
};

// An empty box is 0 points.
PointsInput parsePoints(const QString &label, const QString &text);

// A date typed as "YYYY-MM-DD": true only for a real calendar day in that exact form.
bool isDateText(const QString &text);

// What the member owes the shop after a top-up of `net` with `reward`: a debt is paid off first,
// to nothing when the money exceeds it; a member without debt keeps what he has.
Money owedAfterTopUp(Money owed, Money net, Money reward);

// The part of the debt a top-up of `net` with `reward` pays off: what owedAfterTopUp takes away.
Money debtSettled(Money owed, Money net, Money reward);

// The member's balance after a top-up: the money paid in and the reward both go on the account.
Money balanceAfterTopUp(Money balance, Money net, Money reward);

} // namespace kirn::cards::rules
