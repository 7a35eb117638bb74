#pragma once

#include "bill/BillTypes.h"
#include "member/MemberRecord.h"
#include "receipt/BillReceipt.h"

#include <QList>
#include <optional>

namespace kirn {
class AppContext;
}

namespace kirn::frontdesk {

// The receipt of a bill as the front desk prints it now: the bill's values and lines, the shop's
// texts, the logged-in operator, the time of printing and, for a member bill, the member's
// figures as they stand (a reprint shows today's balance).
BillReceipt frontDeskReceipt(const AppContext &context, const BillHeader &header, const QList<BillLine> &lines,
                             const std::optional<MemberFigures> &member, const QList<GoodsLine> &goods = {});

// Prints it in the configured layout; "打印出错！" when the printer fails.
printing::PrintResult printFrontDeskReceipt(AppContext &context, const BillHeader &header,
                                            const QList<BillLine> &lines, const std::optional<MemberFigures> &member,
                                            const QList<GoodsLine> &goods = {});

} // namespace kirn::frontdesk
