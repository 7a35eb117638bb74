#include "receipt/BillReceipt.h"

#include "app/Prompter.h"
#include "text/Money.h"
#include "ui/DisplayFormat.h"

namespace kirn::frontdesk {

using printing::ReceiptLayout;
using printing::ReceiptPage;
using printing::TextStyle;

namespace {

const TextStyle Plain = TextStyle::plain(9);

// Rules between the blocks of the two layouts.
const QString Pos58Rule = QStringLiteral("－－－－－－－－－－－－－－");
const QString Pos76Rule = QStringLiteral("------------------------------------");

QString moneyText(double amount)
{
    return format::number(QStringLiteral("#,##0.00"), amount);
}

// A value straight from a column: shortest decimal form, nothing when empty.
QString columnText(const std::optional<double> &value)
{
    return value ? format::general(*value) : QString();
}

QString wholeText(const std::optional<double> &value)
{
    return value ? format::wholeNumber(*value) : QString();
}

QString printedAtText(const BillReceipt &receipt)
{
    return receipt.printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The totals block both layouts share.
struct Totals
{
    QString list;
    QString discount;
    QString due;
};

Totals totalsOf(const BillReceipt &receipt)
{
    const double list = receiptListTotal(receipt.lines);
    // Rounded to the cent first, so that binary noise never prints as "-0.00".
    const double discount = money::roundToCent(list - receipt.consumeMoney);
    return {moneyText(list), moneyText(discount), moneyText(receipt.consumeMoney)};
}

// Rows of the lines, the first at `first + step`; returns the y of the last row (`first` when
// there is none).
template<typename DrawRow>
int drawLineRows(const QList<BillReceiptLine> &lines, int first, int step, DrawRow drawRow)
{
    int y = first;
    for (const BillReceiptLine &line : lines) {
        y += step;
        drawRow(line, y);
    }
    return y;
}

void addPos58(ReceiptPage &page, const BillReceipt &receipt)
{
    page.add(1, 40, Plain, QStringLiteral("日  期:") + printedAtText(receipt));
    page.add(1, 70, Plain, QStringLiteral("消费号:") + receipt.consumeId);
    page.add(1, 100, Plain, QStringLiteral("顾客姓名:") + receipt.consumeName);
    page.add(1, 130, Plain, QStringLiteral("名   称  数量 单价 折扣 小计 "));
    page.add(1, 160, Plain, Pos58Rule);
    const int b = drawLineRows(receipt.lines, 165, 25, [&page](const BillReceiptLine &line, int y) {
        page.add(1, y, Plain, line.serviceName);
        page.add(120, y, Plain, QStringLiteral(" ") + wholeText(line.quantity));
        page.add(189, y, Plain, columnText(line.listPrice));
        page.add(250, y, Plain, columnText(line.discount) + QStringLiteral("%"));
        page.add(312, y, Plain, columnText(line.amount));
    });

    const Totals totals = totalsOf(receipt);
    const QString signature = receipt.isWalkIn() ? QStringLiteral("顾客签名：     支付方式:")
                                                 : QStringLiteral("顾客签名:       支付方式:");
    page.add(1, b + 70, Plain, signature + receipt.payTypeName);
    page.add(1, b + 100, Plain, Pos58Rule);
    page.add(1, b + 130, Plain, QStringLiteral("合计金额:") + totals.list);
    page.add(1, b + 160, Plain, QStringLiteral("优惠金额:") + totals.discount);
    page.add(1, b + 190, Plain, QStringLiteral("应付金额:") + totals.due);
    page.add(1, b + 220, Plain, Pos58Rule);
    int shopLines = b + 250;
    if (!receipt.isWalkIn()) {
        page.add(1, b + 250, Plain, QStringLiteral("卡号:") + receipt.cardId);
        page.add(180, b + 250, Plain, QStringLiteral("卡内余额:") + columnText(receipt.member.remainSum));
        page.add(1, b + 280, Plain, QStringLiteral("积分:") + wholeText(receipt.member.cent));
        page.add(180, b + 280, Plain, QStringLiteral("总消费额:") + columnText(receipt.member.consumeAllMoney));
        page.add(1, b + 310, Plain, Pos58Rule);
        shopLines = b + 340;
    }
    page.add(1, shopLines, Plain, QStringLiteral("预约电话:") + receipt.shop.tel);
    page.add(1, shopLines + 30, Plain, QStringLiteral("店铺地址:") + receipt.shop.address);
    page.add(1, shopLines + 60, Plain, receipt.shop.footer);
    if (receipt.isWalkIn())
        page.add(50, shopLines + 90, Plain, QStringLiteral("谢谢光临，欢迎再次光临"));
}

void addPos76(ReceiptPage &page, const BillReceipt &receipt)
{
    page.add(1, 20, Plain, QStringLiteral("日  期:") + printedAtText(receipt) + QStringLiteral("收银员:")
                               + receipt.operatorName);
    page.add(1, 30, Plain, QStringLiteral("消费号:") + receipt.consumeId + QStringLiteral("   顾客姓名:")
                               + receipt.consumeName);
    page.add(1, 40, TextStyle::boldUnderlined(10), QStringLiteral("名称      工号 数量 单价 折扣 小计"));
    // The heading names a column "工号" that no row fills.
    const int b = drawLineRows(receipt.lines, 45, 10, [&page](const BillReceiptLine &line, int y) {
        page.add(1, y, Plain, line.serviceName);
        page.add(180, y, Plain, wholeText(line.quantity));
        page.add(240, y, Plain, columnText(line.listPrice));
        page.add(300, y, Plain, columnText(line.discount) + QStringLiteral("%"));
        page.add(355, y, Plain, columnText(line.amount));
    });

    const Totals totals = totalsOf(receipt);
    page.add(1, b + 20, Plain, QStringLiteral("顾客签名:            支付方式:") + receipt.payTypeName);
    page.add(1, b + 30, Plain, Pos76Rule);
    page.add(1, b + 40, Plain, QStringLiteral("合计金额:") + totals.list);
    page.add(1, b + 50, Plain, QStringLiteral("优惠金额:") + totals.discount);
    page.add(1, b + 60, Plain, QStringLiteral("应付金额:") + totals.due);
    page.add(1, b + 70, Plain, Pos76Rule);
    int shopLines = b + 80;
    if (!receipt.isWalkIn()) {
        page.add(1, b + 80, Plain, QStringLiteral("会员卡号:") + receipt.cardId);
        page.add(230, b + 80, Plain, QStringLiteral("卡内余额:") + columnText(receipt.member.remainSum));
        page.add(1, b + 90, Plain, QStringLiteral("总消费额:") + columnText(receipt.member.consumeAllMoney));
        page.add(230, b + 90, Plain, QStringLiteral("当前积分:") + wholeText(receipt.member.cent));
        page.add(1, b + 100, Plain, Pos76Rule);
        shopLines = b + 110;
    }
    page.add(1, shopLines, Plain, QStringLiteral("预约电话:") + receipt.shop.tel);
    page.add(1, shopLines + 10, Plain, QStringLiteral("店铺地址:") + receipt.shop.address);
    page.add(printing::centredX(receipt.shop.footer, 12), shopLines + 20, Plain, receipt.shop.footer);
}

} // namespace

BillReceiptLine BillReceiptLine::fromBillLine(const BillLine &line)
{
    return {line.serverName, double(line.quantity), line.listPrice, line.discount, line.amount};
}

BillReceipt BillReceipt::forBill(const BillHeader &header, const QList<BillLine> &lines)
{
    BillReceipt receipt;
    receipt.consumeId = header.consumeId;
    receipt.consumeName = header.consumeName;
    receipt.cardId = header.cardId;
    receipt.payTypeName = header.payTypeName;
    receipt.consumeMoney = header.money;
    for (const BillLine &line : lines)
        receipt.lines.append(BillReceiptLine::fromBillLine(line));
    return receipt;
}

double receiptListTotal(const QList<BillReceiptLine> &lines)
{
    double total = 0;
    for (const BillReceiptLine &line : lines)
        total += line.listPrice.value_or(0) * line.quantity.value_or(0);
    return money::roundToCent(total);
}

ReceiptPage billReceiptPage(ReceiptLayout layout, const BillReceipt &receipt)
{
    ReceiptPage page = printing::pageWithShopHeader(QStringLiteral("收款单据 ") + receipt.consumeId,
                                                    receipt.shop.name);
    if (layout == ReceiptLayout::Pos58)
        addPos58(page, receipt);
    else
        addPos76(page, receipt);
    return page;
}

printing::PrintResult printBillReceipt(const printing::ReceiptPrinter &printer, Prompter &prompter,
                                       const BillReceipt &receipt)
{
    if (!printer.layout())
        return printing::PrintResult::notPrinted();
    return printer.print(billReceiptPage(*printer.layout(), receipt), prompter, billReceiptPrintFailedText());
}

} // namespace kirn::frontdesk
