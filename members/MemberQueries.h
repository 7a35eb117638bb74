#pragma once

#include "MemberSearch.h"

#include <QDate>
#include <QString>

#include <optional>

// The statements and condition lines of the member queries (balance list, birthdays, new
// members), as plain functions.
namespace kirn::members::queries {

// Every member with his card, points, balance and discount.
BoundStatement balanceList();

// The month-day ("MM-DD") of a date.
QString monthDay(const QDate &date);

// The members whose birthday (month and day, any year) lies from `from` to `to`, both included;
// a range that crosses the new year ("12-20" to "01-10") covers the end of one year and the
// start of the next. Only birthdays of the full form "YYYY-MM-DD" are compared.
BoundStatement birthdaysBetween(const QString &fromMonthDay, const QString &toMonthDay);

// The line printed above the birthday list: "查询条件: 03月01日 到： 03月31日". Empty month-days
// (before the first query) leave the numbers out.
QString birthdayCondition(const QString &fromMonthDay, const QString &toMonthDay);

// The members registered from `days` days before `today` up to and including today. A negative
// number of days starts the range after today, so it finds nobody.
BoundStatement registeredWithin(const QDate &today, int days);

// The line printed above the new-member list: "查询条件:在 7天以内申请的新会员".
QString registeredCondition(int days);

} // namespace kirn::members::queries
