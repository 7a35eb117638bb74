/*
 * Reopens a paid bill. The bill is read again and its member looked up by card number.
 * Bill::reopen then runs one callback inside its transaction: it writes the log entry, reverses
 * the member's figures on the locked row and, for a card payment, writes the refund to the card
 * with a charge-back kept ready. Afterwards the card follow-up is told whether the transaction
 * committed.
 */
#include "modification/BillReopening.h"

#include "app/AppContext.h"
#include "bill/Bill.h"
#include "cardlayer/CardFollowUp.h"
#include "cardlayer/CardLayer.h"
#include "checkout/PaymentRules.h"
#include "member/MemberRepository.h"
#include "services/SharedServices.h"

#include <optional>

namespace kirn::frontdesk {
namespace {

const QString LogType = QStringLiteral("修改单据");
const QString QueryFailed = QStringLiteral("数据库查询出错！\n");
const QString NotPaid = QStringLiteral("此单据已经不是结帐状态，不能再重开！");
const QString MemberMissing =
    QStringLiteral("找不到本单的会员（卡号：%1），卡付的金额无法退回会员，单据不能重开！");
const QString CardWriteFailed = QStringLiteral("IC卡没有写成功，单据没有重开");

} // namespace

QString reopeningLogMemo(const QString &consumeId)
{
    return QStringLiteral("修改收银单据号：") + consumeId;
}

bool reopenPaidBill(AppContext &context, Bill &bill, const QString &modifyingOperator)
{
    // Another window may have changed the bill or moved its member to a new card meanwhile.
    if (!bill.refreshStoredState())
        return false;
    if (!bill.isPaid()) {
        context.prompter().warn(NotPaid);
        return false;
    }
    const BillHeader &header = bill.header();
    // A stored paying card marks a bill as paid from the card; only then is money refunded and the
    // card written.
    const bool paidFromCard = !header.cardId.isEmpty();
    std::optional<MemberRecord> member;
    if (!header.isWalkIn()) {
        QString error;
        member = MemberRepository(context.database())
                     .findByCard(header.memberCardNumber(), MemberRepository::Usable::Any, &error);
        // findByCard clears `error`, so a non-empty one is a database failure; an empty one with
        // no member means none was found.
        if (!error.isEmpty()) {
            context.prompter().error(QueryFailed + error);
            return false;
        }
    }
    if (paidFromCard && !member) {
        context.prompter().error(MemberMissing.arg(header.memberCardNumber()));
        return false;
    }

    const QString consumeId = header.consumeId;
    const Money money = header.money;
    const BillSums sums = bill.sums();
    // Read before the transaction, so the callback's only lookup is the member row.
    const int perPoint = context.parameters().sysCent;
    const QString date = context.clock().todayText();
    const QString time = context.clock().timeText();
    std::optional<cards::CardFollowUp> card;
    if (paidFromCard)
        card.emplace(context, member->cardId);
    Money balanceAfter;
    // The callback returns false with a reason in `why` to roll everything back; a walk-in bill
    // only writes the log.
    const bool reopened = bill.reopen([&](QSqlDatabase &db, QString *why) {
        if (!services::writeLog(db, LogType, modifyingOperator, date, time, reopeningLogMemo(consumeId), why))
            return false;
        if (!member)
            return true;
        const std::optional<MemberFigures> figures = MemberRepository::readFigures(db, member->memberId, why);
        if (!figures)
            return false;
        // refund is true only for a card payment, so only then does the money go back onto the
        // balance.
        const MemberFigures after = payment::afterReversal(*figures, sums, money, perPoint, paidFromCard);
        if (!MemberRepository::writeFigures(db, member->memberId, after, why))
            return false;
        balanceAfter = after.remainSum;
        const QString cardId = member->cardId;
        const MemberFigures before = *figures;
        // The refund written to the card carries the new balance and points; the second action
        // charges the same money back with the figures from before.
        if (card
            && !card->write(QStringLiteral("重开单据%1，卡号%2，退回%3元").arg(consumeId, cardId, money.toPlainText()),
                            [cardId, after, money](cards::CardLayer &layer) {
                                return layer.refundcard(cardId, after.remainSum, money, after.cent);
                            },
                            // A reopening the database did not keep charges the card again.
                            [cardId, before, money](cards::CardLayer &layer) {
                                return layer.paycard(cardId, before.remainSum, money, before.cent);
                            })) {
            *why = CardWriteFailed;
            return false;
        }
        return true;
    });
    // balanceAfter was set inside the callback, since `card` exists only for a bill that has a
    // member.
    if (reopened && card)
        card->tellIfLeftBehind(balanceAfter);
    else if (card)
        card->afterFailedCommit();
    return reopened;
}

} // namespace kirn::frontdesk
