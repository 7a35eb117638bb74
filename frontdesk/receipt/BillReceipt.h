#pragma once

#include "bill/BillTypes.h"
#include "printing/ReceiptPage.h"
#include "printing/ReceiptPrinter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace kirn {
class Prompter;
}

// The receipt of a front-desk bill, in the two layouts of the receipt printers ("POS58",
// "POS76"). The layouts are plain functions of what the window gathered; printing goes through
// the shared receipt printer.
namespace kirn::frontdesk {

// The message of a bill receipt that could not be printed.
inline QString billReceiptPrintFailedText() { return QStringLiteral("打印出错！"); }

// One line of the bill: a service line, in the order of the bill's line list, then its goods
// lines. An empty value prints nothing.
struct BillReceiptLine
{
    QString serviceName;             // ServerName
    std::optional<double> quantity;  // ServerNumber, printed as a whole number
    std::optional<double> listPrice; // ServerPrice: list price of one unit
    std::optional<double> discount;  // discount in percent, printed with "%"
    std::optional<double> amount;    // Servermoney: the line's amount as stored
    QString employeeId;              // EmployeeID: the stylist's 工号, if any

    static BillReceiptLine fromBillLine(const BillLine &line);
    static BillReceiptLine fromGoodsLine(const GoodsLine &line);
};

// The member figures a member bill prints: those of the member row current in the window at
// the time of printing (a reprint shows today's balance, not the bill day's). Empty values print
// nothing.
struct BillReceiptMember
{
    std::optional<double> remainSum;        // MemberRemainSuM: balance
    std::optional<double> cent;             // MemberCent: points, printed as a whole number
    std::optional<double> consumeAllMoney;  // MemberConsumeAllMoney: total spending
};

// Everything a bill receipt prints.
struct BillReceipt
{
    printing::ShopTexts shop;     // shop name, telephone, address, footer
    QString operatorName;         // login name of the logged-in operator ("POS76" only)
    QDateTime printedAt;          // time of printing, printed "YYYY-MM-DD HH:MM:SS"

    QString consumeId;            // ConsumeID
    QString consumeName;          // ConsumeName: "散客" for a walk-in bill, else the member's name
    QString cardId;               // CardID: the card number of a member bill
    QString payTypeName;          // PayTypeName
    double consumeMoney = 0;      // ConsumeMoney: the amount due, after discounts and coupon
    QList<BillReceiptLine> lines; // in the order of the line list
    BillReceiptMember member;     // member bills only
    // A cash payment's received amount and change, as the checkout dialog showed them. They are
    // not stored: the bill as the checkout left it has them, the bill read again has neither.
    std::optional<double> received;
    std::optional<double> change;

    // The bill's own values and lines (its service lines, then its goods lines); shop, operator,
    // time and member are the caller's.
    static BillReceipt forBill(const BillHeader &header, const QList<BillLine> &lines,
                               const QList<GoodsLine> &goods = {});

    // A member bill is any bill whose customer name is not "散客".
    bool isWalkIn() const { return consumeName == walkInCustomerName(); }
};

// Sum over the lines of list price × quantity (empty values count 0).
Money receiptListTotal(const QList<BillReceiptLine> &lines);

// The page of a bill receipt in the given layout, shop header included. Both layouts set their
// columns (name, quantity, unit price, discount, amount) by the GBK width of what they hold on
// the layout's line (400 units on 58 mm paper, 508 on 76 mm), one cell per byte: the figures
// right-aligned with a free cell between them, the name on a line of its own when it is too
// long for its column. Lines are a line's height apart. Amounts show two decimals; the totals
// carry the currency sign. A cash payment adds what was received and the change. Who did a
// line: on 76 mm the column "工号" between the name and the figures (when any line has a
// stylist), on 58 mm a line "技师:" with the 工号 below the figures of a line that has one.
printing::ReceiptPage billReceiptPage(printing::ReceiptLayout layout, const BillReceipt &receipt);

// Prints the receipt in the printer's layout; nothing when receipts are switched off. A failure
// shows "打印出错！" and is returned to the caller.
printing::PrintResult printBillReceipt(const printing::ReceiptPrinter &printer, Prompter &prompter,
                                       const BillReceipt &receipt);

} // namespace kirn::frontdesk
