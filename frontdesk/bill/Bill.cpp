/*
 * Holds one front-desk bill in memory (its header, service lines and goods lines) and writes it
 * through BillRepository. A bill starts with open, which takes a number from the counter and
 * inserts the header at once, or with load, which reads it back. Each cashier edit copies a line,
 * reprices it with the pricing helpers, puts it back, recomputes the header totals and saves only
 * the header. Line changes stay pending in m_lines and m_goods until writeAs hands them to
 * saveBill together with the header. Payment, reopening and voiding each make a single repository
 * call that also runs the caller's extra writes, and the in-memory header changes only after that
 * call succeeds.
 */
#include "Bill.h"

#include "Pricing.h"
#include "app/AppContext.h"
#include "commission/CommissionBook.h"
#include "stock/SaleStock.h"
#include "text/Money.h"
#include "ui/recordwindow/FieldEditors.h"

namespace kirn::frontdesk {
namespace {

const QString AddFailed = QStringLiteral("数据更新出错");
const QString EditFailed = QStringLiteral("数据更新出错！");
const QString DeleteFailed = QStringLiteral("删除服务消费记录出错！");
const QString GoodsDeleteFailed = QStringLiteral("删除产品消费记录出错！");
const QString GoodsBillIsPaid = QStringLiteral("此单据已结帐，不能再修改产品！");
const QString NothingToDelete = QStringLiteral("无可删除的记录！");
const QString BillIsPaid = QStringLiteral("此单据已结帐，不能再修改服务！");
const QString NoBillNumber = QStringLiteral("取不到新的单据编号，不能开单！");
const QString OpenFailed = QStringLiteral("开单出错！");
const QString LoadFailed = QStringLiteral("数据打开出错!");
const QString SaveFailed = QStringLiteral("单据保存出错，本次保存已全部撤销！");
const QString PaidNotVoided = QStringLiteral("此单据已结帐，不能作废！");
const QString VoidFailed = QStringLiteral("单据作废出错，单据未作废！");

// setManualNumber keeps at most this many characters.
constexpr int ManualNumberLength = 10;

// A document number is its prefix and eight digits; a bare prefix means the counter failed.
bool isCompleteNumber(const QString &id)
{
    return id.size() == 10;
}

QString withReason(const QString &message, const QString &reason)
{
    // An empty reason leaves the message alone; otherwise the reason follows on its own line, so
    // the database error is shown under the message.
    return reason.isEmpty() ? message : message + QLatin1Char('\n') + reason;
}

// The cashier's edits of a priced line, service or goods: the amount always follows.
template <typename Line>
void repriceQuantity(Line &line, int quantity)
{
    // The quantity first passes through pricing::effectiveQuantity, and the amount is computed
    // from that result, not from the raw value.
    line.quantity = pricing::effectiveQuantity(quantity);
    line.amount = pricing::lineAmount(line.quantity, line.salePrice);
}

template <typename Line>
void repriceDiscount(Line &line, double discount)
{
    line.discount = discount;
    // A discount change reprices from the list price, so the previous sale price plays no part.
    line.salePrice = pricing::salePrice(line.listPrice, discount);
    line.amount = pricing::lineAmount(line.quantity, line.salePrice);
}

// False, with the line unchanged, when no discount follows from the price (no list price).
template <typename Line>
bool repriceSalePrice(Line &line, Money salePrice)
{
    const std::optional<double> discount = pricing::derivedDiscount(salePrice, line.listPrice);
    if (!discount)
        return false;
    line.salePrice = salePrice;
    line.discount = *discount;
    line.amount = pricing::lineAmount(line.quantity, salePrice);
    return true;
}

// A typed discount is a percentage of the list price; only a typed sale price goes above it.
bool isTypedDiscount(double discount)
{
    // A discount outside the bounds in kirn::discount is refused by setDiscount and
    // setGoodsDiscount, with a warning. A higher value can only come from setSalePrice, through
    // derivedDiscount.
    return discount >= kirn::discount::Lowest && discount <= kirn::discount::Highest;
}

} // namespace

Bill::Bill(AppContext &context, BillHeader header)
    : m_context(&context)
    , m_repository(context.database())
    , m_header(std::move(header))
{
}

std::optional<Bill> Bill::openWalkIn(AppContext &context)
{
    BillHeader h;
    h.consumeName = walkInCustomerName();
    // A walk-in bill starts at a discount of 100 and the cash payment type. Its member discounts
    // stay at their defaults, so lineDiscount is given the walk-in case.
    h.discount = 100;
    h.flag = QStringLiteral("0");
    h.payTypeName = cashPaymentTypeName();
    h.jmsId = context.parameters().pointId;
    return open(context, h);
}

std::optional<Bill> Bill::openForMember(AppContext &context, const BillMember &member)
{
    BillHeader h;
    h.consumeName = member.name;
    h.memberCard = member.cardId;
    h.flag = QStringLiteral("1");
    h.payTypeName = cardPaymentTypeName();
    h.jmsId = context.parameters().pointId;
    std::optional<Bill> bill = open(context, h);
    // Member discounts are set only once the header has been inserted, so a failed open leaves
    // nothing to set.
    if (bill)
        bill->setMemberDiscounts(member.discounts);
    return bill;
}

std::optional<Bill> Bill::open(AppContext &context, BillHeader header)
{
    // The number comes first: if the counter gives an incomplete number, nothing is written and no
    // Bill is returned.
    header.consumeId = context.nextDocumentId(DocCounter::XFLSD);
    if (!isCompleteNumber(header.consumeId)) {
        context.prompter().error(NoBillNumber);
        return std::nullopt;
    }
    header.date = context.clock().todayText();
    header.beginTime = context.clock().timeText();
    header.operatorId = context.loggedInOperator().powerGroupId;
    Bill bill(context, header);
    QString error;
    // The header is inserted at once, so the bill exists in the database as an open bill before
    // any line is added.
    if (!bill.m_repository.insertHeader(bill.m_header, &error)) {
        context.prompter().error(withReason(OpenFailed, error));
        return std::nullopt;
    }
    return bill;
}

std::optional<Bill> Bill::load(AppContext &context, const QString &consumeId)
{
    const BillRepository repository(context.database());
    QString error;
    std::optional<BillHeader> header = repository.loadHeader(consumeId, &error);
    std::optional<QList<BillLine>> lines;
    std::optional<QList<GoodsLine>> goods;
    // Each load runs only if the one before it succeeded, so error holds the first failure's
    // reason and only goods needs checking below. When goods is set, header and lines are set too.
    if (header)
        lines = repository.loadLines(consumeId, &error);
    if (lines)
        goods = repository.loadGoodsLines(consumeId, &error);
    if (!goods) {
        context.prompter().error(withReason(LoadFailed, error));
        return std::nullopt;
    }
    Bill bill(context, *header);
    bill.m_lines.reset(*lines);
    bill.m_goods.reset(*goods);
    return bill;
}

bool Bill::refreshStoredState()
{
    QString error;
    const std::optional<BillHeader> stored = m_repository.loadHeader(m_header.consumeId, &error);
    if (!stored) {
        m_context->prompter().error(withReason(LoadFailed, error));
        return false;
    }
    // Only these four fields are taken from the stored header. Totals, times and discount keep
    // their in-memory values.
    m_header.consumeName = stored->consumeName;
    m_header.memberCard = stored->memberCard;
    m_header.cardId = stored->cardId;
    m_header.paid = stored->paid;
    return true;
}

void Bill::setManualNumber(const QString &number)
{
    // For example, "ab12" becomes "AB12", and a 12-character entry keeps its first 10 characters.
    m_header.manualNumber = number.toUpper().left(ManualNumberLength);
}

bool Bill::saveHeader()
{
    return saveHeaderOr(EditFailed);
}

bool Bill::saveHeaderOr(const QString &failure)
{
    QString error;
    // Only the header is written here. Lines added or changed since the last writeAs stay pending.
    if (m_repository.saveHeader(m_header, &error))
        return true;
    m_context->prompter().error(withReason(failure, error));
    return false;
}

bool Bill::addLine(const PickedService &service)
{
    if (m_header.paid) {
        m_context->prompter().warn(BillIsPaid);
        return false;
    }
    BillLine line;
    // A line takes its own number from a separate counter. If that fails, the line is not added
    // and the bill is left as it was.
    line.lineId = m_context->nextDocumentId(DocCounter::FWXFD);
    if (!isCompleteNumber(line.lineId)) {
        m_context->prompter().error(withReason(AddFailed, NoBillNumber));
        return false;
    }
    line.consumeId = m_header.consumeId;
    line.serverId = service.serverId;
    line.serTypeId = service.serTypeId;
    line.serverName = service.serverName;
    line.date = m_context->clock().todayText();
    line.listPrice = service.listPrice;
    line.quantity = 1;
    // The starting discount depends on whether the bill is a walk-in, on the service's special
    // price and on the member's service discount.
    line.discount = pricing::lineDiscount(m_header.isWalkIn(), service.specialPrice,
                                          m_memberDiscounts.service);
    line.salePrice = pricing::salePrice(line.listPrice, line.discount);
    line.amount = pricing::lineAmount(line.quantity, line.salePrice);
    line.jmsId = m_context->parameters().pointId;
    // The stylist usually does the whole bill: a new line starts with the previous line's.
    if (!m_lines.isEmpty())
        line.employeeId = m_lines.at(m_lines.count() - 1).employeeId;
    m_lines.append(line);
    recomputeTotals();
    // The line joins the in-memory list before the header save. If the save fails, it stays there
    // with the totals already recomputed.
    return saveHeaderOr(AddFailed);
}

bool Bill::editableLine(int row, const QString &failure) const
{
    if (m_header.paid) {
        m_context->prompter().warn(BillIsPaid);
        return false;
    }
    // A row outside the list is reported with the caller's failure message, as an error rather
    // than a warning.
    if (row < 0 || row >= m_lines.count()) {
        m_context->prompter().error(failure);
        return false;
    }
    return true;
}

bool Bill::setQuantity(int row, int quantity)
{
    if (!editableLine(row, EditFailed))
        return false;
    // The edit works on a copy, so the stored line changes only in commitLineChange.
    BillLine line = m_lines.at(row);
    repriceQuantity(line, quantity);
    return commitLineChange(row, line, EditFailed);
}

bool Bill::setStaff(int row, const QString &employeeId, const QString &assistantId, bool designated)
{
    if (!editableLine(row, EditFailed))
        return false;
    BillLine line = m_lines.at(row);
    // Staff codes are trimmed, so a code typed with padding matches the plain code.
    line.employeeId = employeeId.trimmed();
    line.assistantId = assistantId.trimmed();
    line.designated = designated;
    return commitLineChange(row, line, EditFailed);
}

bool Bill::setDiscount(int row, double discount)
{
    if (!editableLine(row, EditFailed))
        return false;
    if (!isTypedDiscount(discount)) {
        m_context->prompter().warn(kirn::discount::outOfRangeMessage());
        return false;
    }
    BillLine line = m_lines.at(row);
    repriceDiscount(line, discount);
    return commitLineChange(row, line, EditFailed);
}

bool Bill::setSalePrice(int row, Money salePrice)
{
    if (!editableLine(row, EditFailed))
        return false;
    BillLine line = m_lines.at(row);
    // Without a list price no discount can be derived: refuse before anything is changed.
    if (!repriceSalePrice(line, salePrice)) {
        m_context->prompter().error(EditFailed);
        return false;
    }
    return commitLineChange(row, line, EditFailed);
}

bool Bill::setListPrice(int row, Money listPrice)
{
    if (!editableLine(row, EditFailed))
        return false;
    // The cashier corrects the list price only; sale price and amount stay as they are.
    BillLine line = m_lines.at(row);
    // This edit is the only one that replaces the line without recomputeTotals or a header save.
    // The bill's totals and header stay untouched.
    line.listPrice = listPrice;
    m_lines.replace(row, line);
    return true;
}

bool Bill::removeLine(int row)
{
    // On a paid bill a removal is refused silently, unlike the line edits, which warn.
    if (m_header.paid)
        return false;
    if (m_lines.isEmpty() || row < 0 || row >= m_lines.count()) {
        m_context->prompter().warn(NothingToDelete);
        return false;
    }
    m_lines.remove(row);
    recomputeTotals();
    return saveHeaderOr(DeleteFailed);
}

bool Bill::addGoods(const PickedGoods &goods)
{
    if (m_header.paid) {
        m_context->prompter().warn(GoodsBillIsPaid);
        return false;
    }
    GoodsLine line;
    line.lineId = m_context->nextDocumentId(DocCounter::CPXFD);
    if (!isCompleteNumber(line.lineId)) {
        m_context->prompter().error(withReason(AddFailed, NoBillNumber));
        return false;
    }
    line.consumeId = m_header.consumeId;
    line.goodsId = goods.goodsId;
    line.goodsName = goods.goodsName;
    line.listPrice = goods.listPrice;
    line.quantity = 1;
    // Goods have no special price, so lineDiscount always gets false here, along with the member's
    // goods discount.
    line.discount = pricing::lineDiscount(m_header.isWalkIn(), false, m_memberDiscounts.goods);
    line.salePrice = pricing::salePrice(line.listPrice, line.discount);
    line.amount = pricing::lineAmount(line.quantity, line.salePrice);
    line.jmsId = m_context->parameters().pointId;
    // Whoever sold the goods before usually sells the next one too.
    if (!m_goods.isEmpty())
        line.employeeId = m_goods.at(m_goods.count() - 1).employeeId;
    m_goods.append(line);
    recomputeTotals();
    return saveHeaderOr(AddFailed);
}

bool Bill::editableGoodsLine(int row) const
{
    if (m_header.paid) {
        m_context->prompter().warn(GoodsBillIsPaid);
        return false;
    }
    if (row < 0 || row >= m_goods.count()) {
        m_context->prompter().error(EditFailed);
        return false;
    }
    return true;
}

bool Bill::setGoodsQuantity(int row, int quantity)
{
    if (!editableGoodsLine(row))
        return false;
    GoodsLine line = m_goods.at(row);
    repriceQuantity(line, quantity);
    return commitGoodsChange(row, line);
}

bool Bill::setGoodsDiscount(int row, double discount)
{
    if (!editableGoodsLine(row))
        return false;
    if (!isTypedDiscount(discount)) {
        m_context->prompter().warn(kirn::discount::outOfRangeMessage());
        return false;
    }
    GoodsLine line = m_goods.at(row);
    repriceDiscount(line, discount);
    return commitGoodsChange(row, line);
}

bool Bill::setGoodsSalePrice(int row, Money salePrice)
{
    if (!editableGoodsLine(row))
        return false;
    GoodsLine line = m_goods.at(row);
    if (!repriceSalePrice(line, salePrice)) {
        m_context->prompter().error(EditFailed);
        return false;
    }
    return commitGoodsChange(row, line);
}

bool Bill::setGoodsSeller(int row, const QString &employeeId)
{
    if (!editableGoodsLine(row))
        return false;
    GoodsLine line = m_goods.at(row);
    line.employeeId = employeeId.trimmed();
    return commitGoodsChange(row, line);
}

bool Bill::removeGoods(int row)
{
    if (m_header.paid)
        return false;
    if (m_goods.isEmpty() || row < 0 || row >= m_goods.count()) {
        m_context->prompter().warn(NothingToDelete);
        return false;
    }
    m_goods.remove(row);
    recomputeTotals();
    return saveHeaderOr(GoodsDeleteFailed);
}

bool Bill::commitGoodsChange(int row, const GoodsLine &line)
{
    m_goods.replace(row, line);
    recomputeTotals();
    return saveHeaderOr(EditFailed);
}

bool Bill::commitLineChange(int row, const BillLine &line, const QString &failure)
{
    m_lines.replace(row, line);
    recomputeTotals();
    return saveHeaderOr(failure);
}

void Bill::recomputeTotals()
{
    const BillSums sums = this->sums();
    // Total and service money come from the pricing rules for the sums. The goods money is the
    // goods sum itself.
    m_header.money = pricing::billMoney(sums);
    m_header.serverMoney = pricing::billServerMoney(sums);
    m_header.goodsMoney = sums.goods;
}

void Bill::recordOverallDiscount()
{
    // When pricing gives no overall discount, the header keeps the discount it already had.
    if (const std::optional<double> discount = pricing::overallDiscount(sums()))
        m_header.discount = discount;
}

Money Bill::memberDiscountedAmount() const
{
    return pricing::memberDiscountedAmount(sums(), m_memberDiscounts);
}

bool Bill::payInCash(Money coupon, const ExtraWrites &extra)
{
    // Payment works on a copy of the header, so a failed or withdrawn write leaves the bill unpaid
    // in memory.
    BillHeader paid = m_header;
    // cashPart splits the bill's money into a coupon (ticket) part and a cash part.
    const pricing::CashPart part = pricing::cashPart(paid.money, coupon);
    paid.ticket = part.ticket;
    paid.cash = part.cash;
    paid.endTime = m_context->clock().timeText();
    paid.paid = true;
    // The tender is cleared in the paid header. noteCashTender records it in memory afterwards,
    // and the next saveHeader or saveAll writes it.
    paid.received.reset();
    paid.change.reset();
    return writeAs(paid, paymentWrites(extra));
}

void Bill::noteCashTender(Money received, Money change)
{
    m_header.received = received;
    m_header.change = change;
}

bool Bill::payByCard(const QString &cardId, Money amount, const ExtraWrites &extra)
{
    BillHeader paid = m_header;
    paid.cardId = cardId;
    paid.endTime = m_context->clock().timeText();
    paid.paid = true;
    // The card pays the amount given, which replaces the bill's money, and nothing is taken in
    // cash.
    paid.money = amount;
    paid.cash = Money();
    // No coupon is taken from a card: one of an earlier payment at the till (the bill was
    // reopened) goes.
    paid.ticket = Money();
    paid.received.reset();
    paid.change.reset();
    return writeAs(paid, paymentWrites(extra));
}

bool Bill::reopen(const ExtraWrites &extra)
{
    BillHeader open = m_header;
    open.paid = false;
    // Nothing has paid the bill any more; a card that paid it before is no longer its payer.
    open.cardId.clear();
    open.received.reset();
    open.change.reset();
    const QString consumeId = m_header.consumeId;
    // Undoing the payment removes the bill's commission and stock records and then runs the
    // caller's writes, all in the save's single call. The && stops at the first step that fails.
    return writeAs(open, [consumeId, extra](QSqlDatabase &db, QString *why) {
        return staff::CommissionBook::removeBill(db, consumeId, why)
            && goods::SaleStock::removeBill(db, consumeId, why) && (!extra || extra(db, why));
    });
}

ExtraWrites Bill::paymentWrites(const ExtraWrites &extra) const
{
    // Commission and stock first: whatever the caller writes last (the card) stays last, and
    // the operator is asked about short stock before any card is written.
    const QString consumeId = m_header.consumeId;
    const QString operatorName = m_context->loggedInOperator().loginName;
    Prompter *prompter = &m_context->prompter();
    // The lambda holds copies of the number and operator name and a pointer to the prompter, so it
    // does not depend on this Bill while the repository runs it.
    return [consumeId, operatorName, prompter, extra](QSqlDatabase &db, QString *why) {
        if (!staff::CommissionBook::recordBill(db, consumeId, why))
            return false;
        QStringList shortGoods;
        goods::SaleStock::Result sold
            = goods::SaleStock::recordBill(db, consumeId, operatorName, false, &shortGoods, why);
        // With short stock, the operator sees the missing goods and is asked before anything more
        // is written. Declining sets the withdrawn reason, which writeAs does not report as an
        // error.
        if (sold == goods::SaleStock::Result::ShortOfStock) {
            if (!prompter->confirmDestructive(QStringLiteral("库存不足：%1").arg(shortGoods.join(QStringLiteral("、"))),
                                              goods::SaleStock::belowZeroQuestion())) {
                *why = withdrawnByOperator();
                return false;
            }
            // After the operator agrees, the stock is recorded again with the fourth argument
            // true, and the result must be Done before the caller's writes run.
            sold = goods::SaleStock::recordBill(db, consumeId, operatorName, true, &shortGoods, why);
        }
        return sold == goods::SaleStock::Result::Done && (!extra || extra(db, why));
    };
}

bool Bill::saveAll()
{
    // Writes the header as it stands, with every pending line change and no extra writes.
    return writeAs(m_header, {});
}

bool Bill::voidOpen(const ExtraWrites &extra)
{
    if (m_header.paid) {
        m_context->prompter().warn(PaidNotVoided);
        return false;
    }
    QString error;
    // The repository deletes the open bill and runs the caller's writes. Only after it succeeds
    // are the in-memory lines and goods emptied.
    if (!m_repository.deleteOpenBill(m_header.consumeId, extra, &error)) {
        if (error != withdrawnByOperator())
            m_context->prompter().error(withReason(VoidFailed, error));
        return false;
    }
    m_lines.reset({});
    m_goods.reset({});
    return true;
}

bool Bill::writeAs(const BillHeader &header, const ExtraWrites &extra)
{
    QString error;
    // The header and the pending changes of both line lists go to saveBill in one call, along with
    // the extra writes.
    if (!m_repository.saveBill(header, {m_lines.pendingChanges(), m_goods.pendingChanges()}, extra, &error)) {
        if (error != withdrawnByOperator())
            m_context->prompter().error(withReason(SaveFailed, error));
        return false;
    }
    // Only after success do the header and the lists' written state change. After a failure, the
    // same pending changes are sent again on the next attempt.
    m_header = header;
    m_lines.markWritten();
    m_goods.markWritten();
    return true;
}

} // namespace kirn::frontdesk
