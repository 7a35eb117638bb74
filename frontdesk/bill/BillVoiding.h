#pragma once

#include <QString>

namespace kirn {
class AppContext;
}

namespace kirn::frontdesk {

class Bill;

// The log memo of a voided bill.
QString voidingLogMemo(const QString &consumeId);

// Voids an open bill that will never be paid ("作废"): in one transaction the log entry in the
// operator's name, the bill and its lines removed. A paid bill cannot be voided. False, with its
// message shown, when nothing was removed.
bool voidOpenBill(AppContext &context, Bill &bill, const QString &operatorName);

} // namespace kirn::frontdesk
