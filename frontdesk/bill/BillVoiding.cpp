/*
 * Builds the memo from the bill number and lets Bill::voidOpen remove the bill, with the log row
 * written on the connection the callback is given, so it belongs to the voiding transaction.
 */
#include "BillVoiding.h"

#include "Bill.h"
#include "app/AppContext.h"
#include "services/SharedServices.h"

namespace kirn::frontdesk {
namespace {

const QString LogType = QStringLiteral("作废单据");

} // namespace

QString voidingLogMemo(const QString &consumeId)
{
    return QStringLiteral("作废收银单据号：") + consumeId;
}

bool voidOpenBill(AppContext &context, Bill &bill, const QString &operatorName)
{
    const QString memo = voidingLogMemo(bill.header().consumeId);
    // Date and time are read once, before the transaction starts.
    const QString date = context.clock().todayText();
    const QString time = context.clock().timeText();
    return bill.voidOpen([&](QSqlDatabase &db, QString *why) {
        return services::writeLog(db, LogType, operatorName, date, time, memo, why);
    });
}

} // namespace kirn::frontdesk
