#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kirn::test {

// What must hold in a shop's database whatever happened to the program: killed at any moment,
// a card pulled, nonsense typed. Each check returns the problems it found, one line each; an
// empty list means the shop is sound.
namespace invariants {

// SQLite's full integrity check (nothing to check on a server).
QStringList integrity(const QSqlDatabase &db);
// Every member's balance is stored to the cent and equals the sum of his card's movements in
// vw_memberconall; no money moved on a card number no member carries.
QStringList balances(const QSqlDatabase &db);
// Every paid bill that took money has its lines, every paid bill its settling time and payment
// type, and a bill paid with a card belongs to the member who carries that card.
QStringList paidBills(const QSqlDatabase &db);
// No document number was issued twice: bill, sale, top-up and line numbers are distinct within
// their prefix (the "ZD" numbers across bills, sales and top-ups), carry their eight digits, and
// none lies beyond its counter, so the counter never hands it out again.
QStringList documentNumbers(const QSqlDatabase &db);
// No card is half renumbered: a sold card has its stock row and its member under the same
// number, and every bill and top-up of a card belongs to a member carrying it. (A replacement
// that leaves the old card's records under the old number, as the operator may choose for a
// card without balance, does not give such a shop; the campaigns never choose it.)
QStringList cardNumbers(const QSqlDatabase &db);
// Every member's visits are his paid bills (a shop whose history the program wrote itself).
QStringList memberVisits(const QSqlDatabase &db);
// Every money column holds whole cents.
QStringList wholeCents(const QSqlDatabase &db);
// Every member's visits and consumption totals are those of his paid bills, whatever paid them:
// their count, amounts, service and goods sums (a shop whose history the program wrote itself).
QStringList memberTotals(const QSqlDatabase &db);
// A member card (its whole memory) holds what the books say of its member: an issued card
// counts as holding the balance of record of the member who carries its number. A blank card,
// or no card, is not judged.
QStringList cardBalance(const QSqlDatabase &db, const QByteArray &cardMemory);

// The commission rows agree with the paid bills: a row only for a line (service or goods) of a
// paid bill and for the person the line names in that role (a goods line's seller as 主, not
// designated), one row per person and line for every staffed line of a paid bill, and where every
// line of a paid bill names its stylist or seller, their performance adds up to the bill's amount
// to the cent.
QStringList commission(const QSqlDatabase &db);

// Every goods' stock is the sum of its movements; every movement is worth its quantity at its
// unit cost, to the cent; the stock documents carry numbers of their counters; every goods line
// of a paid bill, and nothing else, took its quantity from stock as a sale.
QStringList goodsStock(const QSqlDatabase &db);

// All of the above.
QStringList all(const QSqlDatabase &db);

// Every row of every table, in a fixed order, as text: two databases with the same footprint
// hold the same data. Works on either engine.
QString footprint(const QSqlDatabase &db);
// The lines in which two footprints differ, "-" for the first, "+" for the second (at most 20).
QString footprintDifference(const QString &first, const QString &second);

} // namespace invariants
} // namespace kirn::test
