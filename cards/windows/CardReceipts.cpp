/*
 * Lays out the two card receipts as ReceiptPage text lines and hands them to the shared receipt
 * printer. Each page starts from the shop header with a title carrying the card or top-up number.
 * It then places lines at fixed vertical positions and ends with the shop's telephone, address and
 * footer from addShopLines. The print functions only build the page and pass it on with the
 * prompter and the failure text, returning the printer's result.
 */
#include "windows/CardReceipts.h"

#include "app/Prompter.h"
#include "text/Money.h"
#include "ui/DisplayFormat.h"

namespace kirn::cards {

using printing::ReceiptPage;
using printing::TextStyle;

namespace {

// Both receipts use 9-point text, with bold only for the column headings.
const TextStyle Plain = TextStyle::plain(9);
const TextStyle Bold = TextStyle::boldFace(9);

// An amount in the one money format.
QString amountText(Money amount)
{
    // Every amount on a receipt goes through Money's display text, so both receipts format money
    // alike.
    return amount.toDisplayText();
}

// The lines both card receipts end with.
void addShopLines(ReceiptPage &page, const printing::ShopTexts &shop)
{
    // The y positions 400, 425 and 455 lie below the operator line and the rule that both pages
    // place at 350 and 375.
    page.add(1, 400, Plain, QStringLiteral("预约电话:") + shop.tel);
    page.add(1, 425, Plain, QStringLiteral("店铺地址:") + shop.address);
    page.add(1, 455, Plain, shop.footer);
}

} // namespace

ReceiptPage cardSaleReceiptPage(const CardSaleReceipt &receipt)
{
    // The sale receipt's rule is shorter than the top-up receipt's.
    const QString rule = QStringLiteral("－－－－－－－－－－－－－");
    // The card number is trimmed here and again in the sale row.
    ReceiptPage page = printing::pageWithShopHeader(QStringLiteral("售卡单据 ") + receipt.cardId.trimmed(),
                                                    receipt.shop.name);
    page.add(1, 40, Plain, QStringLiteral("日  期:") + receipt.outDate);
    page.add(1, 70, Plain, QStringLiteral("消费号:") + receipt.consumeId + QStringLiteral("顾客姓名:")
                               + receipt.memberName);
    page.add(1, 100, Bold, QStringLiteral("消费类型 卡号   金额 "));
    page.add(1, 130, Plain, QStringLiteral("  购卡   ") + receipt.cardId.trimmed() + QStringLiteral("  ")
                                + amountText(receipt.salePrice));
    page.add(1, 155, Plain, rule);
    page.add(1, 180, Plain, QStringLiteral(" 卡内可用金额：") + amountText(receipt.usableAmount));
    page.add(1, 350, Plain, QStringLiteral("操作员：") + receipt.operatorName);
    page.add(1, 375, Plain, rule);
    addShopLines(page, receipt.shop);
    return page;
}

ReceiptPage topUpReceiptPage(const TopUpReceipt &receipt)
{
    const QString rule = QStringLiteral("－－－－－－－－－－－－－－－");
    ReceiptPage page = printing::pageWithShopHeader(QStringLiteral("充值单据 ") + receipt.topUpId, receipt.shop.name);
    page.add(1, 40, Plain, QStringLiteral("日  期:") + receipt.date);
    page.add(1, 70, Plain, QStringLiteral("消费号:") + receipt.topUpId + QStringLiteral("顾客姓名:")
                               + receipt.memberName);
    page.add(1, 100, Bold, QStringLiteral("服务类型  金额  奖励"));
    page.add(1, 130, Plain, QStringLiteral("  充值   ") + amountText(receipt.money) + QStringLiteral("    ")
                                + amountText(receipt.reward));
    page.add(1, 155, Plain, rule);
    // The total is computed here from the money and the reward, not read from any record.
    page.add(1, 180, Plain, QStringLiteral(" 本次冲值合计金额：") + amountText(receipt.money + receipt.reward));
    page.add(1, 225, Plain, QStringLiteral("卡号：") + receipt.memberCardId);
    // The balance before the top-up is derived as the recomputed balance less this top-up's money
    // and reward: a balance of 1,150 with money 100 and reward 50 prints 1,000 before.
    page.add(1, 250, Plain, QStringLiteral("充值前余额：") + amountText(receipt.balance - receipt.money - receipt.reward));
    page.add(1, 300, Plain, QStringLiteral("充值后累额：") + amountText(receipt.balance));
    page.add(1, 350, Plain, QStringLiteral("操作员：") + receipt.operatorName);
    page.add(1, 375, Plain, rule);
    addShopLines(page, receipt.shop);
    return page;
}

printing::PrintResult printCardSaleReceipt(const printing::ReceiptPrinter &printer, Prompter &prompter,
                                           const CardSaleReceipt &receipt)
{
    // Both print functions pass the same failure text.
    return printer.print(cardSaleReceiptPage(receipt), prompter, cardReceiptPrintFailedText());
}

printing::PrintResult printTopUpReceipt(const printing::ReceiptPrinter &printer, Prompter &prompter,
                                        const TopUpReceipt &receipt)
{
    return printer.print(topUpReceiptPage(receipt), prompter, cardReceiptPrintFailedText());
}

} // namespace kirn::cards
