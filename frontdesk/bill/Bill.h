#pragma once

#include "BillLineCache.h"
#include "BillRepository.h"
#include "BillTypes.h"
#include "PickedGoods.h"
#include "PickedService.h"

#include <QList>
#include <QString>
#include <optional>

namespace kirn {
class AppContext;
}

namespace kirn::frontdesk {

// One front-desk bill as the POS window, checkout and bill modification work on it: the header
// row, the cached lines and the pricing rules that keep them consistent.
//
// A bill has service lines and goods lines. The header is written at once after every line
// change; the lines stay in the cache until the
// bill is paid or saved on closing, when lines and header go to the database in one transaction
// and only then count as written. Operations that fail have already told the operator why
// through the context's prompter and return false.
class Bill
{
public:
    // A new walk-in bill ("散客", full price, cash preset), inserted at once.
    static std::optional<Bill> openWalkIn(AppContext &context);
    // A new bill for the member found in the window ("卡付" preset), inserted at once.
    static std::optional<Bill> openForMember(AppContext &context, const BillMember &member);
    // A bill already in the database with its stored lines.
    static std::optional<Bill> load(AppContext &context, const QString &consumeId);

    // Reads again from the database whom the bill belongs to, the card that paid it and whether
    // it is paid: another window may have changed them since the bill was loaded (a card
    // replacement moves the member's bills to his new card number). False, with the message
    // shown, when the bill cannot be read.
    bool refreshStoredState();

    const BillHeader &header() const { return m_header; }
    bool isPaid() const { return m_header.paid; }
    int lineCount() const { return m_lines.count(); }
    const BillLine &line(int row) const { return m_lines.at(row); }
    QList<BillLine> lines() const { return m_lines.lines(); }
    int goodsLineCount() const { return m_goods.count(); }
    const GoodsLine &goodsLine(int row) const { return m_goods.at(row); }
    QList<GoodsLine> goodsLines() const { return m_goods.lines(); }
    BillSums sums() const { return sumsOf(m_lines.lines(), m_goods.lines()); }
    bool hasUnwrittenLines() const { return m_lines.hasPendingChanges() || m_goods.hasPendingChanges(); }

    // Discounts of the member current in the window; new service and goods lines of a member
    // bill take his service and goods discounts, checkout his other discounts. Full price until
    // set.
    void setMemberDiscounts(const MemberDiscounts &discounts) { m_memberDiscounts = discounts; }
    const MemberDiscounts &memberDiscounts() const { return m_memberDiscounts; }

    // Header fields the cashier types; written with the next save of the header.
    void setManualNumber(const QString &number);
    void setPayTypeName(const QString &name) { m_header.payTypeName = name; }
    bool saveHeader();

    // Line changes of an unpaid bill; each one recomputes and saves the header. A new line
    // takes the stylist (工号) of the line before it.
    bool addLine(const PickedService &service);
    bool setQuantity(int row, int quantity);
    // Who did the line: the stylist's and the assistant's 工号 (checked by the caller) and
    // whether the customer asked for that stylist.
    bool setStaff(int row, const QString &employeeId, const QString &assistantId, bool designated);
    bool setDiscount(int row, double discount);
    bool setSalePrice(int row, Money salePrice);
    bool setListPrice(int row, Money listPrice);
    bool removeLine(int row);

    // Goods line changes of an unpaid bill, priced like service lines; each one recomputes and
    // saves the header. A new goods line takes the member's goods discount and the seller of
    // the goods line before it. Stock moves only when the bill is paid.
    bool addGoods(const PickedGoods &goods);
    bool setGoodsQuantity(int row, int quantity);
    bool setGoodsDiscount(int row, double discount);
    bool setGoodsSalePrice(int row, Money salePrice);
    bool setGoodsSeller(int row, const QString &employeeId);
    bool removeGoods(int row);

    // Payment figures.
    // Writes the overall discount into the header (saved with the next save); a bill whose
    // sums agree, or whose list sum is 0, keeps its discount.
    void recordOverallDiscount();
    // Amount after the member's discounts for goods, treatment and nursing.
    Money memberDiscountedAmount() const;

    // Marks the bill paid in cash or by bank card with the coupon, and writes lines, header and
    // `extra` in one transaction. On failure the bill stays unpaid, in memory as in the database.
    // Every payment also fixes the lines' commission and takes the goods out of stock in that
    // transaction; goods short of stock are sold only when the operator answers Yes to
    // "库存不足，仍然销售吗？".
    bool payInCash(Money coupon, const ExtraWrites &extra = {});
    // What was received and given back for the cash payment just made, for its receipt (never
    // stored; the next payment or reopening forgets it).
    void noteCashTender(Money received, Money change);
    // Marks the bill paid from the member's card with the amount after discount.
    bool payByCard(const QString &cardId, Money amount, const ExtraWrites &extra = {});
    // Makes a paid bill open again, writing it together with `extra` (the reversal of a card
    // payment) in one transaction. The card that paid it (CardID) is cleared with the paid flag;
    // its commission goes and its goods come back into stock.
    bool reopen(const ExtraWrites &extra = {});
    // Writes header and cached lines in one transaction, e.g. when the window closes.
    bool saveAll();
    // Removes an open bill with its lines from the database, together with `extra` (the log
    // entry) in one transaction; a paid bill is refused. Afterwards the bill is gone and this
    // object must not be used for anything else.
    bool voidOpen(const ExtraWrites &extra = {});

private:
    Bill(AppContext &context, BillHeader header);
    static std::optional<Bill> open(AppContext &context, BillHeader header);

    bool editableLine(int row, const QString &failure) const;
    bool editableGoodsLine(int row) const;
    // Puts the changed line in the cache, recomputes the totals and saves the header.
    bool commitLineChange(int row, const BillLine &line, const QString &failure);
    bool commitGoodsChange(int row, const GoodsLine &line);
    void recomputeTotals();
    bool saveHeaderOr(const QString &failure);
    bool writeAs(const BillHeader &header, const ExtraWrites &extra);
    // The caller's writes of a payment, after the commission rows and the sale of the goods of
    // the bill as paid.
    ExtraWrites paymentWrites(const ExtraWrites &extra) const;

    AppContext *m_context;
    BillRepository m_repository;
    BillHeader m_header;
    ServiceLineCache m_lines;
    GoodsLineCache m_goods;
    MemberDiscounts m_memberDiscounts;
};

} // namespace kirn::frontdesk
