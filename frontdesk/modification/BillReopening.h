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
// operator who authorised it, for a member bill the reversal of what its payment added to the
// member's figures (visit, totals, points, whatever paid it) and for a bill paid from the card
// the money back onto his balance, and the bill set unpaid with no paying card.
//
// The bill and its member are read again first: the member is the one of the bill's member
// column, found by his card number as it is now. A bill paid from the card whose member cannot
// be found is refused, since the money would go back to no one.
//
// The refund of a bill paid from the card goes onto the member's card when it is in the reader,
// inside the transaction (nothing is changed when the card does not take it); otherwise the
// operator is told that the card shows the new balance after its next payment or top-up.
// False, with its message shown, when nothing was changed.
bool reopenPaidBill(AppContext &context, Bill &bill, const QString &modifyingOperator);

} // namespace kirn::frontdesk
