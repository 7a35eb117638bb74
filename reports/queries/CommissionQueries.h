#pragma once

#include "queries/ReportQuery.h"

#include <optional>

namespace kirn::reports {

// 员工业绩提成, one row per employee (the staff in service, and anyone with figures in the
// range), in the order of 工号:
//   empid, empname, levelname;
//   sercount  the service lines the person worked on, as stylist or assistant (goods sold are
//             no service);
//   descount  the lines the customer asked for him (as the stylist);
//   desrate   descount / sercount in percent, to one decimal (0 without lines);
//   cashperf, cardperf, perf   the performance of his lines as the stylist or, for goods lines,
//             the seller, of bills paid any way but from the card, from the card, and both: over
//             every employee, perf adds up to the paid bills' takings of the range when every
//             line names its stylist or seller;
//   sercomm   his commission on lines, in both roles and as seller; salecomm on card sales (销售员一 to 三);
//   topupcomm on top-ups; totalcomm the three together.
// Lines count by the day of their bill, card sales and top-ups by their own day. With a shop
// number, the figures that shop's bills, card sales (the cards it issued) and top-ups earned.
ReportQuery commissionSummary(const DateRange &range, const QString &shop = QString());

// One row per line and person of the range (with an employee, his rows only), by day, bill and
// line: condate, consumeid, empid, empname, servername, quantity, role (主/助), designated
// (是/否), paykind (卡付/其他), performance, commission.
// With a shop number, the rows of that shop's bills only.
ReportQuery commissionDetail(const DateRange &range, const std::optional<QString> &employeeId = std::nullopt,
                             const QString &shop = QString());

} // namespace kirn::reports
