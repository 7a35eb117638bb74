/*
 * Pays an open bill through the checkout dialog. prepare() rereads the stored bill, refuses what
 * cannot be paid and saves the overall discount; pay() rereads it again and branches on the
 * payment kind that reread gives. Walk-in and member cash payments go through Bill::payInCash, the
 * member one adding an update of the member's figures; a card payment checks the password and the
 * card in the reader, then updates the figures and writes the card inside Bill::payByCard. m_sums,
 * taken in prepare(), feeds each figure update and the discounted amount.
 */
#include "checkout/Checkout.h"

#include "app/AppContext.h"
#include "bill/Bill.h"
#include "bill/Pricing.h"
#include "cardlayer/CardLayer.h"
#include "login/OperatorLogin.h"
#include "member/MemberRepository.h"
#include "text/Money.h"

namespace kirn::frontdesk {
namespace {

const QString WrongPassword = QStringLiteral("验证码不对");
const QString CardNotReady = QStringLiteral("结帐出错");
const QString BalanceShortCaption = QStringLiteral("支付余额不足提示");
const QString BalanceShortText = QStringLiteral("卡内余额不足支付本次消费总金额\n\r是否继续付款");
const QString QueryFailed = QStringLiteral("数据库查询出错！\n");
const QString CardWriteFailed = QStringLiteral("IC卡没有写成功，本次收款没有保存");
const QString CardPutBack = QStringLiteral("本次收款没有保存，IC卡上的扣款已经恢复原样。");
const QString CardKeepsPayment = QStringLiteral("本次收款没有保存，但IC卡上已经扣去%1元，卡号%2；"
                                                "请把这张卡放入读卡器做一次充值或收款，卡上的余额会与账上一致。");
const QString AlreadyPaid = QStringLiteral("此单据已经结帐，不能再收款！");

QString memberMissing(const QString &card)
{
    return QStringLiteral("找不到本单的会员（卡号：%1），不能从卡上付款！").arg(card);
}

QString foreignCard(const QString &inReader, const QString &card)
{
    return QStringLiteral("读卡器中的卡（卡号：%1）不是本单会员的卡（卡号：%2），\n请插入会员本人的卡再收款！")
        .arg(inReader, card);
}

} // namespace

// m_kind and m_sums start from the bill in memory; payable() refreshes the kind and prepare() the
// sums from the stored bill.
Checkout::Checkout(AppContext &context, Bill &bill)
    : m_context(context)
    , m_bill(bill)
    , m_kind(payment::paymentKind(bill.header()))
    , m_sums(bill.sums())
{
}

bool Checkout::payable()
{
    // The checks below run on the bill as reread, so a bill paid or changed by another desk since
    // it was opened is judged as it stands now.
    if (!m_bill.refreshStoredState())
        return false;
    if (m_bill.isPaid()) {
        m_context.prompter().warn(AlreadyPaid);
        return false;
    }
    // The kind is taken again, since the stored bill's name or pay type may differ from what the
    // constructor saw.
    m_kind = payment::paymentKind(m_bill.header());
    if (const QString refusal = payment::payTypeRefusal(m_bill.header()); !refusal.isEmpty()) {
        m_context.prompter().warn(refusal);
        return false;
    }
    // Applies only when the parameter requires staff; the refusal names the first line without an
    // employee number, counted from 1.
    if (const QString refusal = payment::staffRefusal(m_bill.lines(), m_context.parameters().staffRequired);
        !refusal.isEmpty()) {
        m_context.prompter().warn(refusal);
        return false;
    }
    return true;
}

bool Checkout::prepare()
{
    // m_refused is set before anything is saved, so refused() tells the caller to show no dialog;
    // the discount is recorded and saved only for a payable bill.
    m_refused = !payable();
    if (m_refused)
        return false;
    m_sums = m_bill.sums();
    m_bill.recordOverallDiscount();
    m_bill.saveHeader();
    return true;
}

std::optional<MemberCheck> Checkout::checkPassword(const QString &password) const
{
    const QString card = m_bill.header().memberCardNumber();
    QString error;
    const std::optional<MemberRecord> member
        = MemberRepository(m_context.database()).findByCard(card, MemberRepository::Usable::Any, &error);
    // A query error is told apart from a missing member: it shows the database message, whereas a
    // missing member falls into the wrong-password warning.
    if (!error.isEmpty()) {
        m_context.prompter().error(QueryFailed + error);
        return std::nullopt;
    }
    const QString typed = OperatorLogin::trimmed(password);
    // An empty card number or an empty typed password never matches, even when the stored password
    // is empty as well.
    if (!member || card.isEmpty() || typed.isEmpty() || typed != member->password) {
        m_context.prompter().warn(WrongPassword);
        return std::nullopt;
    }
    return MemberCheck{member->discounts, member->figures.remainSum};
}

Money Checkout::discountedAmount(const MemberCheck &check) const
{
    return pricing::memberDiscountedAmount(m_sums, check.discounts);
}

bool Checkout::pay(const PaymentRequest &request)
{
    // The dialog may have been open a while: the bill and its member as they are now.
    if (m_refused || !payable())
        return false;
    // m_kind was just refreshed by payable(), so the branch follows the stored bill, not the one
    // the dialog was opened on.
    switch (m_kind) {
    case payment::PaymentKind::WalkIn:
        if (!m_bill.payInCash(request.coupon))
            return false;
        // Received amount and change are noted only after the payment succeeded.
        noteCashTender(request);
        return true;
    case payment::PaymentKind::MemberCash:
        if (!payMemberCash(request.coupon))
            return false;
        noteCashTender(request);
        return true;
    case payment::PaymentKind::MemberCard:
        return payMemberCard(request);
    }
    return false;
}

void Checkout::noteCashTender(const PaymentRequest &request)
{
    // Only the cash pay type gets a tender; every other till type keeps no received amount or
    // change.
    if (m_bill.header().payTypeName != QStringLiteral("现金"))
        return;
    const pricing::Tender tender
        = pricing::tenderForReceived(m_bill.header().money, request.coupon, request.received);
    // An empty change, a coupon above the bill or too little received without a coupon, notes
    // nothing.
    if (tender.change)
        m_bill.noteCashTender(tender.received, *tender.change);
}

bool Checkout::payMemberCash(Money coupon)
{
    const QString card = m_bill.header().memberCardNumber();
    QString error;
    const std::optional<MemberRecord> member
        = MemberRepository(m_context.database()).findByCard(card, MemberRepository::Usable::Any, &error);
    if (!error.isEmpty()) {
        m_context.prompter().error(QueryFailed + error);
        return false;
    }
    const Money money = m_bill.header().money;
    const BillSums sums = m_sums;
    const int perPoint = m_context.parameters().sysCent;
    const QString today = m_context.clock().todayText();
    // A bill whose member is gone is still paid; there is no member row to count the visit on.
    const QString memberId = member ? member->memberId : QString();
    return m_bill.payInCash(coupon, [memberId, sums, money, perPoint, today](QSqlDatabase &db, QString *why) {
        if (memberId.isEmpty())
            return true;
        // The figures are read again on the transaction's connection rather than taken from the
        // record read above, so a change by another desk in between is not overwritten.
        const std::optional<MemberFigures> figures = MemberRepository::readFigures(db, memberId, why);
        return figures
            && MemberRepository::writeFigures(db, memberId,
                                              payment::afterCashPayment(*figures, sums, money, perPoint, today), why);
    });
}

bool Checkout::payMemberCard(const PaymentRequest &request)
{
    // A password already confirmed in the dialog is not checked again; otherwise a wrong one stops
    // here with its warning shown.
    if (!request.passwordChecked && !checkPassword(request.password))
        return false;

    const QString card = m_bill.header().memberCardNumber();
    const bool cardOn = m_context.configuration().cardLayerOn();
    cards::CardLayer *layer = cardLayer();
    // With the card layer on, the card must be in the reader and be the member's before the
    // database is touched.
    if (cardOn && !memberCardReady(layer, card))
        return false;

    QString error;
    const std::optional<MemberRecord> member
        = MemberRepository(m_context.database()).findByCard(card, MemberRepository::Usable::Any, &error);
    if (!error.isEmpty()) {
        m_context.prompter().error(QueryFailed + error);
        return false;
    }
    if (!member) {
        m_context.prompter().error(memberMissing(card));
        return false;
    }
    const Money amount = request.amountAfterDiscount;
    const Money balanceSeen = member->figures.remainSum;
    // This first check uses the balance read outside the transaction; an operator who goes on with
    // a short balance leaves remainSum negative after the payment.
    if (payment::balanceShort(balanceSeen, amount) && !m_context.prompter().confirm(BalanceShortCaption, BalanceShortText))
        return false;

    const QString memberId = member->memberId;
    const BillSums sums = m_sums;
    const int perPoint = m_context.parameters().sysCent;
    const QString today = m_context.clock().todayText();
    // Member row and card inside the bill's transaction: the card is written last, and only a
    // card that took the new figures lets the payment commit.
    cards::CardInTransaction cardWrite(m_context.homeFolder(), cardOn ? layer : nullptr);
    const bool paid = m_bill.payByCard(member->cardId, amount, [&](QSqlDatabase &db, QString *why) {
        const std::optional<MemberFigures> figures = MemberRepository::readFigures(db, memberId, why);
        if (!figures)
            return false;
        // The figures the books hold until commit, kept for the refund step.
        const MemberFigures before = *figures;
        // Another desk may have paid or topped up from the card since the balance above was
        // read. The row is locked now; what the operator agreed to no longer holds when the
        // balance fell short of the bill or further below it, so he is asked again.
        const Money balanceNow = figures->remainSum;
        // Balance seen 80.00, now 60.00, bill 100.00: asked again. Seen 80.00, now 90.00: not
        // asked, as the shortfall shrank.
        if (payment::balanceShort(balanceNow, amount) && balanceNow < balanceSeen
            && !m_context.prompter().confirm(BalanceShortCaption, BalanceShortText)) {
            *why = withdrawnByOperator();
            return false;
        }
        const MemberFigures after = payment::afterCardPayment(*figures, sums, amount, perPoint, today);
        if (!MemberRepository::writeFigures(db, memberId, after, why))
            return false;
        // The card layer is switched on but the context's layer is not a cards::CardLayer, so the
        // card cannot be written and the payment stops.
        if (cardOn && !layer) {
            *why = CardWriteFailed;
            return false;
        }
        const QString cardId = member->cardId;
        const cards::CardChange change{
            QStringLiteral("单据%1卡付款，卡号%2，%3元").arg(m_bill.header().consumeId, cardId, amount.toPlainText()),
            [cardId, after, amount](cards::CardLayer &l) {
                return l.paycard(cardId, after.remainSum, amount, after.cent);
            },
            // The card goes back to the figures the books still hold.
            [cardId, before, amount](cards::CardLayer &l) {
                return l.refundcard(cardId, before.remainSum, amount, before.cent);
            }};
        // The card write is the last step, so a card that refuses it rolls back the figures and
        // the bill already written in this transaction.
        if (!cardWrite.write(change)) {
            *why = CardWriteFailed;
            return false;
        }
        return true;
    });
    // The card took the payment but the database did not keep it (the commit was refused or the
    // connection broke).
    if (!paid)
        tellAboutTheCard(cardWrite.afterFailedCommit(), member->cardId, amount);
    return paid;
}

// Untouched needs no message; a restored card gives a warning; a card still holding the deduction
// gives an error naming the amount and the card.
void Checkout::tellAboutTheCard(cards::CardInTransaction::AfterFailedCommit card, const QString &cardId, Money amount)
{
    switch (card) {
    case cards::CardInTransaction::AfterFailedCommit::Untouched:
        break;
    case cards::CardInTransaction::AfterFailedCommit::PutBack:
        m_context.prompter().warn(CardPutBack);
        break;
    case cards::CardInTransaction::AfterFailedCommit::KeepsChange:
        m_context.prompter().error(CardKeepsPayment.arg(amount.toPlainText(), cardId));
        break;
    }
}

bool Checkout::memberCardReady(cards::CardLayer *layer, const QString &card) const
{
    // checkcard, the card number, IC_Down; the card layer tells what went wrong.
    const std::optional<QString> inReader = layer ? layer->readCardNumber() : std::nullopt;
    if (!inReader) {
        m_context.prompter().error(CardNotReady);
        return false;
    }
    // The card takes the member's figures: it has to be his.
    if (*inReader != card) {
        m_context.prompter().warn(foreignCard(*inReader, card));
        return false;
    }
    return true;
}

cards::CardLayer *Checkout::cardLayer() const
{
    // dynamic_cast yields null when the context's layer is of another type; memberCardReady and
    // the payment callback both treat that as a failure.
    return dynamic_cast<cards::CardLayer *>(m_context.cardLayer());
}

} // namespace kirn::frontdesk
