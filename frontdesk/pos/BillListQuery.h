#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace kirn::frontdesk {

// The five ways the front desk narrows today's bills ("业务筛选").
enum class BillFilter { All, Paid, Unpaid, Members, WalkIns };

// The statement behind the bill list, with its bound values.
struct BillListQuery
{
    QString sql;
    QVariantList values;
};

// Today's bills narrowed by the filter, in the order of their numbers.
BillListQuery todaysBills(BillFilter filter, const QString &today);
// The bills of one day ("按日期" of bill modification).
BillListQuery billsOfDay(const QDate &day);
// Every bill of every day ("全部" of bill modification).
BillListQuery everyBill();

} // namespace kirn::frontdesk
