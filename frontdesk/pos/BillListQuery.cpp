/*
 * Builds the statements behind the bill list as SQL text with positional values, all over the
 * Consume table and ordered by ConsumeID, so the last row is the newest bill.
 */
#include "pos/BillListQuery.h"

#include "app/Clock.h"
#include "bill/BillTypes.h"

namespace kirn::frontdesk {
namespace {

// The columns of the bill list; the paid flag is also shown as a word.
QString selectBills(const QString &where)
{
    // %1 is the WHERE clause with its leading space, or empty for every bill.
    return QStringLiteral("SELECT ConsumeID, ConsumeName, ConsumeManID, ConsumeBeginTime, ConsumeMoney,"
                          " iif(ConsumePayBoolean = 1, '已付', '未付') AS PayState, ConsumePayBoolean, ConsumeDate"
                          " FROM Consume%1 ORDER BY ConsumeID")
        .arg(where);
}

} // namespace

BillListQuery todaysBills(BillFilter filter, const QString &today)
{
    QString where = QStringLiteral(" WHERE ConsumeDate = ?");
    QVariantList values{today};
    switch (filter) {
    case BillFilter::All:
        break;
    case BillFilter::Paid:
        where += QStringLiteral(" AND ConsumePayBoolean = 1");
        break;
    case BillFilter::Unpaid:
        where += QStringLiteral(" AND ConsumePayBoolean = 0");
        break;
    // Members and walk-ins are told apart by the customer name: walk-in bills carry
    // walkInCustomerName(), which is bound after today's date.
    case BillFilter::Members:
        where += QStringLiteral(" AND ConsumeName <> ?");
        values << walkInCustomerName();
        break;
    case BillFilter::WalkIns:
        where += QStringLiteral(" AND ConsumeName = ?");
        values << walkInCustomerName();
        break;
    }
    return {selectBills(where), values};
}

BillListQuery billsOfDay(const QDate &day)
{
    return {selectBills(QStringLiteral(" WHERE ConsumeDate = ?")), {Clock::dateText(day)}};
}

BillListQuery everyBill()
{
    return {selectBills(QString()), {}};
}

} // namespace kirn::frontdesk
