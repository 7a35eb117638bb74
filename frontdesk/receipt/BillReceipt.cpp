#include "receipt/BillReceipt.h"

#include "app/Prompter.h"
#include "text/Gbk.h"
#include "text/Money.h"
#include "ui/DisplayFormat.h"

#include <algorithm>

namespace kirn::frontdesk {

using printing::cellX;
using printing::LineHeight;
using printing::ReceiptLayout;
using printing::ReceiptPage;
using printing::TextStyle;

namespace {

const TextStyle Plain = TextStyle::plain(9);

// Rules between the blocks of the two layouts.
const QString Pos58Rule = QStringLiteral("－－－－－－－－－－－－－－");
const QString Pos76Rule = QStringLiteral("------------------------------------");

// The totals and the member's figures: the one money format.
QString moneyText(Money amount)
{
    return amount.toDisplayText();
}

QString moneyText(double amount)
{
    return moneyText(Money::fromYuan(amount));
}

// An amount in a line's column: two decimals, without sign or separators, which the column
// title already says.
QString columnMoney(const std::optional<double> &amount)
{
    return amount ? Money::fromYuan(*amount).toPlainText() : QString();
}

QString wholeText(const std::optional<double> &value)
{
    return value ? format::wholeNumber(*value) : QString();
}

QString printedAtText(const BillReceipt &receipt)
{
    return receipt.printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The figures of one line as its row prints them.
struct RowTexts
{
    QString name;
    QString employee;
    QString quantity;
    QString price;
    QString discount;
    QString amount;
};

RowTexts rowTexts(const BillReceiptLine &line)
{
    return {line.serviceName, line.employeeId, wholeText(line.quantity), columnMoney(line.listPrice),
            line.discount ? format::general(*line.discount) + QStringLiteral("%") : QString(),
            columnMoney(line.amount)};
}

// The columns of the line rows on a line of `cells` cells: the four figures right-aligned at
// the right end, each as wide as its widest text or title, one free cell between columns; with
// `staffColumn` the 工号 left-aligned before them; the name takes what is left on the left.
class LineColumns
{
public:
    LineColumns(int cells, const QList<RowTexts> &rows, const RowTexts &titles, bool staffColumn)
        : m_staffColumn(staffColumn)
    {
        auto widest = [&rows](const QString &title, QString RowTexts::*field) {
            int width = gbk::byteLength(title);
            for (const RowTexts &r : rows)
                width = std::max(width, gbk::byteLength(r.*field));
            return width;
        };
        const int quantity = widest(titles.quantity, &RowTexts::quantity);
        const int price = widest(titles.price, &RowTexts::price);
        const int discount = widest(titles.discount, &RowTexts::discount);
        const int amount = widest(titles.amount, &RowTexts::amount);
        m_amountEnd = std::max(cells, quantity + price + discount + amount + 3);
        m_discountEnd = m_amountEnd - amount - 1;
        m_priceEnd = m_discountEnd - discount - 1;
        m_quantityEnd = m_priceEnd - price - 1;
        m_nameWidth = m_quantityEnd - quantity - 1;
        if (m_staffColumn) {
            m_staffStart = m_nameWidth - widest(titles.employee, &RowTexts::employee);
            m_nameWidth = m_staffStart - 1;
        }
    }

    // Whether the name fits beside the figures.
    bool nameFits(const QString &name) const { return gbk::byteLength(name) <= m_nameWidth; }

    // The figures of a row (or the titles) right-aligned in their columns at y.
    void addFigures(ReceiptPage &page, int y, TextStyle style, const RowTexts &r) const
    {
        if (m_staffColumn && !r.employee.isEmpty())
            page.add(cellX(m_staffStart), y, style, r.employee);
        addRight(page, y, style, m_quantityEnd, r.quantity);
        addRight(page, y, style, m_priceEnd, r.price);
        addRight(page, y, style, m_discountEnd, r.discount);
        addRight(page, y, style, m_amountEnd, r.amount);
    }

private:
    static void addRight(ReceiptPage &page, int y, TextStyle style, int end, const QString &text)
    {
        if (!text.isEmpty())
            page.add(cellX(end - gbk::byteLength(text)), y, style, text);
    }

    bool m_staffColumn = false;
    int m_nameWidth = 0;
    int m_staffStart = 0;
    int m_quantityEnd = 0;
    int m_priceEnd = 0;
    int m_discountEnd = 0;
    int m_amountEnd = 0;
};

// Where a receipt says who did a line.
enum class StaffShown { InColumn, OnLineBelow };

// The title row at `y` and one row per line below it, a line's height apart; a name too long
// for its column gets a line of its own with the figures below it, and a line's stylist goes in
// the column "工号" or on a line "技师:" below the line. Returns the y of the last line drawn
// (`y` when there is no line).
int addLineTable(ReceiptPage &page, int y, TextStyle titleStyle, const QList<BillReceiptLine> &lines,
                 const QString &rule, int ruleOffset, StaffShown staff)
{
    // A shop that puts no stylists on its lines keeps the whole width for the names.
    const bool anyStaff = std::any_of(lines.cbegin(), lines.cend(),
                                      [](const BillReceiptLine &line) { return !line.employeeId.isEmpty(); });
    const bool inColumn = staff == StaffShown::InColumn && anyStaff;
    const RowTexts titles{QStringLiteral("名称"), inColumn ? QStringLiteral("工号") : QString(), QStringLiteral("数量"),
                          QStringLiteral("单价"), QStringLiteral("折扣"), QStringLiteral("小计")};
    QList<RowTexts> rows;
    for (const BillReceiptLine &line : lines)
        rows << rowTexts(line);
    const LineColumns columns(printing::cellsAcross(page.lineWidth), rows, titles, inColumn);
    page.add(cellX(0), y, titleStyle, titles.name);
    // Figures too wide to leave the name its column: the titles go below "名称", as the figures
    // go below the names.
    if (!columns.nameFits(titles.name))
        y += LineHeight;
    columns.addFigures(page, y, titleStyle, titles);
    y += ruleOffset;
    page.add(1, y, Plain, rule);
    for (const RowTexts &r : rows) {
        y += LineHeight;
        page.add(cellX(0), y, Plain, r.name);
        if (!columns.nameFits(r.name))
            y += LineHeight;
        columns.addFigures(page, y, Plain, r);
        if (staff == StaffShown::OnLineBelow && !r.employee.isEmpty())
            page.add(cellX(0), y += LineHeight, Plain, QStringLiteral("技师:") + r.employee);
    }
    return y;
}

// The totals both layouts print, a line's height apart from `y` on; a cash payment adds what
// was received and the change. Returns the y of the last of them.
int addTotals(ReceiptPage &page, int y, const BillReceipt &receipt)
{
    const Money list = receiptListTotal(receipt.lines);
    const Money discount = list - Money::fromYuan(receipt.consumeMoney);
    page.add(1, y, Plain, QStringLiteral("合计金额:") + moneyText(list));
    page.add(1, y += LineHeight, Plain, QStringLiteral("优惠金额:") + moneyText(discount));
    page.add(1, y += LineHeight, Plain, QStringLiteral("应付金额:") + moneyText(receipt.consumeMoney));
    if (receipt.received && receipt.change) {
        page.add(1, y += LineHeight, Plain, QStringLiteral("实收金额:") + moneyText(*receipt.received));
        page.add(1, y += LineHeight, Plain, QStringLiteral("找    零:") + moneyText(*receipt.change));
    }
    return y;
}

void addPos58(ReceiptPage &page, const BillReceipt &receipt)
{
    page.add(1, 40, Plain, QStringLiteral("日  期:") + printedAtText(receipt));
    page.add(1, 70, Plain, QStringLiteral("消费号:") + receipt.consumeId);
    page.add(1, 100, Plain, QStringLiteral("顾客姓名:") + receipt.consumeName);
    const int b = addLineTable(page, 130, Plain, receipt.lines, Pos58Rule, LineHeight, StaffShown::OnLineBelow);

    const QString signature = receipt.isWalkIn() ? QStringLiteral("顾客签名：     支付方式:")
                                                 : QStringLiteral("顾客签名:       支付方式:");
    page.add(1, b + 70, Plain, signature + receipt.payTypeName);
    page.add(1, b + 100, Plain, Pos58Rule);
    int y = addTotals(page, b + 130, receipt);
    page.add(1, y += LineHeight, Plain, Pos58Rule);
    if (!receipt.isWalkIn()) {
        // One figure a line: the card number and the amounts need the whole width of 58 mm.
        page.add(1, y += LineHeight, Plain, QStringLiteral("卡号:") + receipt.cardId);
        page.add(1, y += LineHeight, Plain, QStringLiteral("卡内余额:") + (receipt.member.remainSum ? moneyText(*receipt.member.remainSum) : QString()));
        page.add(1, y += LineHeight, Plain, QStringLiteral("积分:") + wholeText(receipt.member.cent));
        page.add(1, y += LineHeight, Plain, QStringLiteral("总消费额:") + (receipt.member.consumeAllMoney ? moneyText(*receipt.member.consumeAllMoney) : QString()));
        page.add(1, y += LineHeight, Plain, Pos58Rule);
    }
    page.add(1, y += LineHeight, Plain, QStringLiteral("预约电话:") + receipt.shop.tel);
    page.add(1, y += LineHeight, Plain, QStringLiteral("店铺地址:") + receipt.shop.address);
    page.add(1, y += LineHeight, Plain, receipt.shop.footer);
    if (receipt.isWalkIn())
        page.add(50, y + LineHeight, Plain, QStringLiteral("谢谢光临，欢迎再次光临"));
}

// Two texts on one line, the second from `rightCell` on; the second on a line of its own when
// the first would reach it or it would run past the end of the line. Returns the y of the
// second.
int addPair(ReceiptPage &page, int y, const QString &left, const QString &right, int rightCell)
{
    page.add(1, y, Plain, left);
    if (gbk::byteLength(left) < rightCell
        && rightCell + gbk::byteLength(right) <= printing::cellsAcross(page.lineWidth)) {
        page.add(cellX(rightCell), y, Plain, right);
        return y;
    }
    page.add(1, y + LineHeight, Plain, right);
    return y + LineHeight;
}

void addPos76(ReceiptPage &page, const BillReceipt &receipt)
{
    const int half = printing::cellsAcross(page.lineWidth) / 2;
    int y = addPair(page, 40, QStringLiteral("日  期:") + printedAtText(receipt),
                    QStringLiteral("收银员:") + receipt.operatorName, 27);
    y = addPair(page, y + LineHeight, QStringLiteral("消费号:") + receipt.consumeId,
                QStringLiteral("顾客姓名:") + receipt.consumeName, half);
    const int b = addLineTable(page, y + LineHeight, TextStyle::boldFace(9), receipt.lines, Pos76Rule, LineHeight,
                               StaffShown::InColumn);

    page.add(1, b + 50, Plain, QStringLiteral("顾客签名:            支付方式:") + receipt.payTypeName);
    page.add(1, b + 80, Plain, Pos76Rule);
    y = addTotals(page, b + 110, receipt);
    page.add(1, y += LineHeight, Plain, Pos76Rule);
    if (!receipt.isWalkIn()) {
        y = addPair(page, y + LineHeight, QStringLiteral("会员卡号:") + receipt.cardId,
                    QStringLiteral("卡内余额:") + (receipt.member.remainSum ? moneyText(*receipt.member.remainSum) : QString()),
                    half);
        // The amounts on the right half, where the longest of them has room.
        y = addPair(page, y + LineHeight, QStringLiteral("当前积分:") + wholeText(receipt.member.cent),
                    QStringLiteral("总消费额:") + (receipt.member.consumeAllMoney ? moneyText(*receipt.member.consumeAllMoney) : QString()),
                    half);
        page.add(1, y += LineHeight, Plain, Pos76Rule);
    }
    page.add(1, y += LineHeight, Plain, QStringLiteral("预约电话:") + receipt.shop.tel);
    page.add(1, y += LineHeight, Plain, QStringLiteral("店铺地址:") + receipt.shop.address);
    page.add(printing::centredX(receipt.shop.footer, 12, page.lineWidth), y + LineHeight, Plain, receipt.shop.footer);
}

} // namespace

BillReceiptLine BillReceiptLine::fromBillLine(const BillLine &line)
{
    return {line.serverName, double(line.quantity), line.listPrice.toYuan(), line.discount, line.amount.toYuan(),
            line.employeeId};
}

BillReceiptLine BillReceiptLine::fromGoodsLine(const GoodsLine &line)
{
    return {line.goodsName, double(line.quantity), line.listPrice.toYuan(), line.discount, line.amount.toYuan(),
            line.employeeId};
}

BillReceipt BillReceipt::forBill(const BillHeader &header, const QList<BillLine> &lines, const QList<GoodsLine> &goods)
{
    BillReceipt receipt;
    receipt.consumeId = header.consumeId;
    receipt.consumeName = header.consumeName;
    receipt.cardId = header.cardId;
    receipt.payTypeName = header.payTypeName;
    receipt.consumeMoney = header.money.toYuan();
    if (header.received)
        receipt.received = header.received->toYuan();
    if (header.change)
        receipt.change = header.change->toYuan();
    for (const BillLine &line : lines)
        receipt.lines.append(BillReceiptLine::fromBillLine(line));
    for (const GoodsLine &line : goods)
        receipt.lines.append(BillReceiptLine::fromGoodsLine(line));
    return receipt;
}

Money receiptListTotal(const QList<BillReceiptLine> &lines)
{
    Money total;
    for (const BillReceiptLine &line : lines)
        total += Money::fromYuan(line.listPrice.value_or(0)).scaled(line.quantity.value_or(0));
    return total;
}

ReceiptPage billReceiptPage(ReceiptLayout layout, const BillReceipt &receipt)
{
    const int lineWidth = layout == ReceiptLayout::Pos58 ? printing::ReceiptWidth : printing::WideReceiptWidth;
    ReceiptPage page = printing::pageWithShopHeader(QStringLiteral("收款单据 ") + receipt.consumeId,
                                                    receipt.shop.name, lineWidth);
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
