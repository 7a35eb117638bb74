#pragma once

#include "printing/ReceiptPage.h"
#include "printing/ReceiptPrinter.h"
#include "text/Money.h"

#include <QString>

namespace kirn {
class Prompter;
}

// Receipts of a card sale and of a top-up: plain layouts of what the window read, printed
// through the shared receipt printer (same device handling and shop header as the bills).
// Amounts print in the one money format ("￥1,000.00").
namespace kirn::cards {

// The message of a card receipt that could not be printed.
inline QString cardReceiptPrintFailedText() { return QStringLiteral("打印出错!"); }

// A card sale, for the sales grid's current row and its card.
struct CardSaleReceipt
{
    printing::ShopTexts shop;   // shop name, telephone, address, footer
    QString outDate;            // ICOutDate of the card: "YYYY-MM-DD"
    QString consumeId;          // ConsumeID of the sale
    QString memberName;         // MemberName of the sale
    QString cardId;             // CardID of the sale (printed trimmed)
    Money salePrice;            // ICcardSailPrice of the card
    Money usableAmount;         // ICUseMoney of the card
    QString operatorName;       // login name of the logged-in operator
};

// A top-up, for the top-up grid's current row and the member read again after the balance was
// recomputed from the member's movements.
struct TopUpReceipt
{
    printing::ShopTexts shop;   // shop name, telephone, address, footer
    QString date;               // Card_AddReduceDate: "YYYY-MM-DD"
    QString topUpId;            // Card_AddReduceID
    QString memberName;         // MemberName of the member
    Money money;                // Card_AddReduceMoney: the amount topped up
    Money reward;               // RewardMoney: the bonus money
    QString memberCardId;       // MemberCardID of the member
    Money balance;              // MemberRemainSum after the recomputation: the balance after it
    QString operatorName;       // Card_AddReduceOperateName: who made the top-up
};

printing::ReceiptPage cardSaleReceiptPage(const CardSaleReceipt &receipt);
printing::ReceiptPage topUpReceiptPage(const TopUpReceipt &receipt);

// Print the receipt; nothing when receipts are switched off. A failure shows "打印出错!" and is
// returned to the caller.
printing::PrintResult printCardSaleReceipt(const printing::ReceiptPrinter &printer, Prompter &prompter,
                                           const CardSaleReceipt &receipt);
printing::PrintResult printTopUpReceipt(const printing::ReceiptPrinter &printer, Prompter &prompter,
                                        const TopUpReceipt &receipt);

} // namespace kirn::cards
