#pragma once

#include "member/MemberRecord.h"

#include <QString>
#include <optional>

namespace kirn {
class AppContext;
}

namespace kirn::frontdesk {

// How the cashier's window finds members: by the card in the reader or the number typed, for
// the member panel ("会员信息") and for a new member bill ("会员开单"), with the reminders that
// go with them (debt, low balance). Every failure is told through the prompter.
class MemberLookup
{
public:
    explicit MemberLookup(AppContext &context) : m_context(context) {}

    // The number of the card in the reader when the card layer is on; nothing, after the reader's
    // message, when there is no card or it cannot be read, and nothing at all with the layer off.
    std::optional<QString> readCard() const;
    // The card a new member bill is for: the number typed, else the card in the reader (card
    // layer on); nothing, with a message, when there is neither.
    std::optional<QString> cardForNewBill(const QString &typed) const;

    // The member in use holding the card, with balance and totals brought in line with the card's
    // movements; nothing when there is none (the message has been shown).
    std::optional<MemberRecord> lookUp(const QString &card) const;
    // The member in use a new bill is opened for; nothing when there is none.
    std::optional<MemberRecord> forNewBill(const QString &card) const;
    // The member of a bill's card, in use or not; nothing when there is none.
    std::optional<MemberRecord> ofBill(const QString &card) const;

    // "你欠本店金额为：…元" when the member owes the shop.
    void remindOfDebt(const MemberRecord &member) const;
    // "你卡余额已不多，请及时充值！" when the balance is below a tenth of the card's sale amount.
    void remindOfLowBalance(const MemberRecord &member) const;

private:
    std::optional<MemberRecord> inUse(const QString &card, bool *failed) const;

    AppContext &m_context;
};

} // namespace kirn::frontdesk
