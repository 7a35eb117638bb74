/*
 * Finds members by card number through MemberRepository and reports every failure through the
 * prompter. inUse() is the shared first step for lookUp() and forNewBill(): it accepts only
 * members whose card is in use and tells its caller whether the query failed. Each caller
 * therefore adds its own no-member warning only when nothing went wrong. lookUp() then brings the
 * member's figures in line with the card movements and rereads the record.
 */
#include "pos/MemberLookup.h"

#include "app/AppContext.h"
#include "cardlayer/CardLayer.h"
#include "member/MemberRepository.h"
#include "ui/DisplayFormat.h"

namespace kirn::frontdesk {
namespace {

const QString NoCardGiven = QStringLiteral("请先刷卡或输入会员卡号");
const QString NoMemberForBill = QStringLiteral("没有此会员!\r\n或者是该会员卡已经挂失！不能使用！");
const QString NoMemberForLookup = QStringLiteral("没有此卡号的会员！\r\n或者是该会员卡已经挂失！不能使用！");
const QString LowBalance = QStringLiteral("你卡余额已不多，请及时充值！");
const QString QueryFailed = QStringLiteral("数据库查询出错！\n");
const QString RefreshFailed = QStringLiteral("数据更新出错！\n");

// Null when the card layer is switched off or the context's layer is not a cards::CardLayer.
cards::CardLayer *cardLayerOf(AppContext &context)
{
    if (!context.configuration().cardLayerOn())
        return nullptr;
    return dynamic_cast<cards::CardLayer *>(context.cardLayer());
}

} // namespace

std::optional<QString> MemberLookup::readCard() const
{
    cards::CardLayer *layer = cardLayerOf(m_context);
    return layer ? layer->readCardNumber() : std::nullopt;
}

std::optional<QString> MemberLookup::cardForNewBill(const QString &typed) const
{
    if (!typed.isEmpty())
        return typed;
    // An empty box takes the card in the reader, read without a word and without a code.
    if (cards::CardLayer *layer = cardLayerOf(m_context)) {
        if (std::optional<QString> number = layer->cardInReader())
            return number;
    }
    m_context.prompter().warn(NoCardGiven);
    return std::nullopt;
}

std::optional<MemberRecord> MemberLookup::inUse(const QString &card, bool *failed) const
{
    *failed = false;
    // An empty card is neither a failure nor a message here; the callers' no-member warning covers
    // it.
    if (card.isEmpty())
        return std::nullopt;
    QString error;
    std::optional<MemberRecord> member = MemberRepository(m_context.database())
                                             .findByCard(card, MemberRepository::Usable::InUseOnly, &error);
    // A query error is recognised by a non-empty error text, not by the result.
    if (!error.isEmpty()) {
        *failed = true;
        m_context.prompter().error(QueryFailed + error);
    }
    return member;
}

std::optional<MemberRecord> MemberLookup::lookUp(const QString &card) const
{
    bool failed = false;
    std::optional<MemberRecord> member = inUse(card, &failed);
    if (failed)
        return std::nullopt;
    if (!member) {
        m_context.prompter().warn(NoMemberForLookup);
        return std::nullopt;
    }
    MemberRepository members(m_context.database());
    QString error;
    // A failed refresh is reported, but the lookup goes on with the figures as read.
    if (!members.refreshFromMovements(member->memberId, card, &error))
        m_context.prompter().error(RefreshFailed + error);
    // Reread with Usable::Any, since the member was already found in use; when the reread finds
    // nothing, the earlier record is kept.
    if (std::optional<MemberRecord> fresh = members.findByCard(card, MemberRepository::Usable::Any, &error))
        member = fresh;
    return member;
}

std::optional<MemberRecord> MemberLookup::forNewBill(const QString &card) const
{
    bool failed = false;
    std::optional<MemberRecord> member = inUse(card, &failed);
    if (!member && !failed)
        m_context.prompter().warn(NoMemberForBill);
    return member;
}

std::optional<MemberRecord> MemberLookup::ofBill(const QString &card) const
{
    QString error;
    std::optional<MemberRecord> member = MemberRepository(m_context.database())
                                             .findByCard(card, MemberRepository::Usable::Any, &error);
    if (!error.isEmpty())
        m_context.prompter().error(QueryFailed + error);
    return member;
}

void MemberLookup::remindOfDebt(const MemberRecord &member) const
{
    if (member.oweMoney > 0)
        m_context.prompter().inform(QStringLiteral("你欠本店金额为：") + format::number(format::moneyFormat(), member.oweMoney));
}

void MemberLookup::remindOfLowBalance(const MemberRecord &member) const
{
    // Example: 8 yuan left against a threshold of 10 warns; exactly 10 does not.
    if (member.figures.remainSum.toYuan() < MemberRepository(m_context.database()).lowBalanceThreshold(member.cardId))
        m_context.prompter().warn(LowBalance);
}

} // namespace kirn::frontdesk
