/*
 * Completes a bill receipt with what the stored bill lacks (the shop's texts for the bill's shop,
 * the logged-in operator and the clock's current time) and hands it to the shared receipt printer.
 */
#include "receipt/FrontDeskReceipt.h"

#include "app/AppContext.h"
#include "printing/ShopReceiptTexts.h"

namespace kirn::frontdesk {

BillReceipt frontDeskReceipt(const AppContext &context, const BillHeader &header, const QList<BillLine> &lines,
                             const std::optional<MemberFigures> &member, const QList<GoodsLine> &goods)
{
    BillReceipt receipt = BillReceipt::forBill(header, lines, goods);
    receipt.shop = printing::receiptShopTexts(context, header.jmsId);
    receipt.operatorName = context.loggedInOperator().loginName;
    receipt.printedAt = context.clock().now();
    // Member figures are filled in only for a bill that is not a walk-in and only when the caller
    // supplied them; otherwise the member part stays empty and prints nothing.
    if (!receipt.isWalkIn() && member)
        receipt.member = BillReceiptMember{member->remainSum.toYuan(), double(member->cent), member->consumeAllMoney.toYuan()};
    return receipt;
}

printing::PrintResult printFrontDeskReceipt(AppContext &context, const BillHeader &header,
                                            const QList<BillLine> &lines, const std::optional<MemberFigures> &member,
                                            const QList<GoodsLine> &goods)
{
    return printBillReceipt(printing::ReceiptPrinter(context), context.prompter(),
                            frontDeskReceipt(context, header, lines, member, goods));
}

} // namespace kirn::frontdesk
