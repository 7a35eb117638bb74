#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace kirn::demo {

// The demo operator and their password, for the README and the tests.
inline constexpr auto ManagerLogin = "店长";
inline constexpr auto ManagerPassword = "1234";
inline constexpr auto CashierLogin = "小美";
inline constexpr auto CashierPassword = "1111";
// The built-in administrator's password of a demo shop; its login window shows it.
inline constexpr auto AdministratorPassword = "2580";

// Fills a new database with a believable shop: service types and services, card types, levels,
// operators with permission groups, members with sold cards, and several weeks (ending on
// `today`) of paid bills, top-ups and card sales. Member balances and totals agree with the
// views. Runs in one transaction; false (with the reason) changes nothing.
bool insertDemoData(QSqlDatabase &db, const QDate &today, QString *error);

} // namespace kirn::demo
