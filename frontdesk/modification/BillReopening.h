#pragma once

#include <QString>

namespace kirn {
class AppContext;
}

namespace kirn::frontdesk {

class Bill;

// The log memo of a reopened bill.
QString reopeningLogMemo(const QString &consumeId);

// Reopens a paid bill for correction, in one transaction: the log entry in the name of the
// operator who authorised it, for a bill paid from a member's card the reversal of that payment
// on the member's row (balance, totals, points, visits), and the bill set unpaid with no paying
// card. The card itself is not written; the next card payment writes the balance of record onto
// it. False, with its message shown, when nothing was changed.
bool reopenPaidBill(AppContext &context, Bill &bill, const QString &modifyingOperator);

} // namespace kirn::frontdesk
