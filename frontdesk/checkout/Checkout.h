#pragma once

#include "bill/BillTypes.h"
#include "cardlayer/CardOperation.h"
#include "checkout/PaymentRules.h"

#include <QString>
#include <optional>

namespace kirn {
class AppContext;
}
namespace kirn::cards {
class CardLayer;
}

namespace kirn::frontdesk {

class Bill;

// What the cashier settled in the checkout dialog.
struct PaymentRequest
{
    Money coupon;                    // 消费券: walk-in and member cash payments
    Money received;                  // 实收金额: what the customer handed over (shown, not stored)
    Money amountAfterDiscount;       // 折后金额: what a member card payment charges
    bool passwordChecked = false;    // the member's password was confirmed in the dialog
    QString password;                // the password box, in stored form
};

// What the password query gives for the bill's member.
struct MemberCheck
{
    MemberDiscounts discounts;
    Money balance;
};

// Turns the current open bill into a paid one. The bill's kind of payment decides what happens:
// a walk-in or member cash payment stores the coupon and cash part (and the member's visit and
// points), a member card payment charges the member's balance of record and writes his card.
//
// Every payment is one transaction: the cached lines, the bill row and the member row, and for a
// card payment the card write inside it, committed only after the card took the new figures. A
// payment that stops anywhere leaves the bill open and the member as he was, in memory and in
// the database. The member is always the one the bill was opened for (by card number).
class Checkout
{
public:
    Checkout(AppContext &context, Bill &bill);

    payment::PaymentKind kind() const { return m_kind; }
    // The five sums as they stood when checkout began.
    const BillSums &sums() const { return m_sums; }

    // Before the dialog: the bill is read again (whom it belongs to, whether it is paid) and the
    // overall discount written into its header and saved. False, with the message shown, when
    // the bill cannot be paid as it stands (a walk-in bill set to "卡付", a bill paid meanwhile);
    // then no dialog is to be shown.
    bool prepare();
    // prepare() refused the bill.
    bool refused() const { return m_refused; }

    // The member's password (stored form, as the box holds it) against the one of the bill's
    // member; on a match his discounts and balance, otherwise "验证码不对" and nothing.
    std::optional<MemberCheck> checkPassword(const QString &password) const;
    // The amount after discount for a confirmed password (the dialog's Enter path).
    Money discountedAmount(const MemberCheck &check) const;

    // Pays the bill as requested; false when the payment stopped (its message has been shown).
    bool pay(const PaymentRequest &request);

private:
    // The bill as stored may be paid as it stands; otherwise the message is shown.
    bool payable();
    bool payMemberCash(Money coupon);
    // A cash payment's received amount and change go to the bill for its receipt.
    void noteCashTender(const PaymentRequest &request);
    bool payMemberCard(const PaymentRequest &request);
    // The card in the reader is present, usable and the member's own.
    bool memberCardReady(cards::CardLayer *layer, const QString &card) const;
    // Tells the operator what became of the card of a payment the database did not keep.
    void tellAboutTheCard(cards::CardInTransaction::AfterFailedCommit card, const QString &cardId, Money amount);
    cards::CardLayer *cardLayer() const;

    AppContext &m_context;
    Bill &m_bill;
    payment::PaymentKind m_kind;
    BillSums m_sums;
    bool m_refused = false;
};

} // namespace kirn::frontdesk
