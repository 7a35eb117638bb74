#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace kirn::demo {

// The demo operator and their password, for the README and the tests.
inline constexpr auto ManagerLogin = "店长";
inline constexpr auto ManagerPassword = "1234";
inline constexpr auto CashierLogin = "小美";
inline constexpr auto CashierPassword = "1111";
// The built-in administrator's password of a demo shop; its login window shows it.
inline constexpr auto AdministratorPassword = "2580";

// What the program does when a bill is paid, beyond the bill itself: fixing each line's
// performance and commission. Called inside the demo's transaction with the paid bill's number.
using PaidBillHook = std::function<bool(QSqlDatabase &db, const QString &consumeId, QString *error)>;

// Fills a new database with a believable shop: service types and services, card types, levels,
// operators with permission groups, six employees over three staff levels with their commission
// rules, members with sold cards, a dozen goods with their stock-in and use at the chair (one of
// them below its reorder level), and several weeks (ending on `today`) of paid bills whose
// lines name their stylists, top-ups and card sales with their salespeople's commission. Member
// balances and totals agree with the views. `onBillPaid` runs for every paid bill (without it
// the bills carry their stylists but no commission rows). Runs in one transaction; false (with
// the reason) changes nothing.
bool insertDemoData(QSqlDatabase &db, const QDate &today, QString *error, const PaidBillHook &onBillPaid = {});

} // namespace kirn::demo
