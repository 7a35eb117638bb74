/*
 * Handles the top-up window: finding a usable member, reading a card without writing to it,
 * storing a top-up and adding it to the card through CardOperation::run, and correcting, deleting
 * and reprinting top-ups. Each method tells the operator of its refusals and failures through the
 * prompter, and topUp also reports through focus which field to fix. A top-up keeps the debt it
 * settled (oweSettled), so a correction can move the difference onto or off the member's debt and
 * a deletion can give all of it back. Corrections and deletions recompute the balance of record in
 * one ScopedTransaction and write the card through CardFollowUp before committing.
 */
#include "windows/CardTopUp.h"

#include "app/AppContext.h"
#include "cardlayer/CardFollowUp.h"
#include "cardlayer/CardOperation.h"
#include "cardlayer/CardLayer.h"
#include "commission/CardCommission.h"
#include "employees/EmployeeRepository.h"
#include "text/Money.h"
#include "ui/DisplayFormat.h"
#include "windows/CardMoneyRules.h"
#include "windows/CardReceipts.h"
#include "windows/CardRecords.h"
#include "windows/CardTexts.h"
#include "printing/ShopReceiptTexts.h"

namespace kirn::cards {
namespace {

// Messages the prompter shows; CardKeepsTopUp takes the amount added to the card as %1.
const QString NoUsableMember = QStringLiteral("密码不对，或者该卡号的会员卡是挂失状态，不能冲值！");
const QString PayTypeEmpty = QStringLiteral("支付方式不能为空");
const QString RepeatMismatch = QStringLiteral("充值金额验证不对");
const QString TopUpFailed = QStringLiteral("充值数据保存出错，本次充值没有完成！");
const QString CardRestored = QStringLiteral("充值数据保存出错，本次充值没有完成，IC卡上的余额已经恢复原样。");
const QString CardKeepsTopUp =
    QStringLiteral("充值数据保存出错！IC卡上已经加上%1元，但系统中没有这次充值的记录。");
const QString ReceiptCaption = QStringLiteral("收银提示");
const QString DeleteQuestion = QStringLiteral("确定要删除本充值记录单吗?");
const QString DateWrong = QStringLiteral("充值日期不对，请按YYYY-MM-DD输入");
const QString CorrectionPayTypeEmpty = QStringLiteral("付款方式不能为空");
const QString CorrectionFailed = QStringLiteral("修改充值单据出错，没有保存！");
const QString DeleteFailed = QStringLiteral("删除充值单据出错，没有删除！");

// The salesperson of a corrected top-up and his commission on its amount, by the 充值 rules as
// they are now, in the correction's transaction.
bool setCommission(QSqlDatabase &db, const QString &id, const QString &salesperson, Money amount, QString *error)
{
    // A single salesperson is passed, even an empty one, so commission->front() is that person's
    // share. The && stops at a failed calculation, leaving error as CardCommission set it.
    const auto commission = staff::CardCommission::of(db, staff::RuleTarget::TopUp, amount,
                                                      {salesperson}, error);
    return commission && TopUpRepository(db).setSalesperson(id, salesperson, commission->front(), error);
}

} // namespace

CardTopUp::CardTopUp(AppContext &context)
    : m_context(context)
    , m_repository(context.database())
{
}

// The reason goes on a second line only when it is not empty; the method always returns false so
// callers can return it directly.
bool CardTopUp::databaseError(const QString &message, const QString &reason)
{
    m_context.prompter().error(texts::withReason(message, reason));
    return false;
}

// Shows the warning and, when the caller passed focus, names the field to fix. Always returns
// false.
bool CardTopUp::refuse(const QString &message, TopUpField field, TopUpField *focus)
{
    m_context.prompter().warn(message);
    if (focus)
        *focus = field;
    return false;
}

// The salesperson in `kept` is not asked about, so a correction can keep someone no longer in
// service. A query failure and an unknown person both return false, each with its own message.
bool CardTopUp::salespersonInService(const QString &salesperson, const QString &kept)
{
    QString error;
    const std::optional<bool> known
        = staff::EmployeeRepository(m_context.database()).allInService({salesperson}, {kept}, &error);
    if (!known)
        return databaseError(texts::queryFailed(), error);
    if (!*known)
        m_context.prompter().warn(staff::EmployeeRepository::unknownMessage());
    return *known;
}

// A query failure and the lack of a usable member both return nothing. Only the message shown
// tells them apart: the query error in the first case, NoUsableMember in the second.
std::optional<TopUpMember> CardTopUp::findMember(const QString &cardNumber)
{
    QString error;
    const auto member = m_repository.usableMember(cardNumber.trimmed(), &error);
    if (!member) {
        databaseError(texts::queryFailed(), error);
        return std::nullopt;
    }
    if (!member->has_value())
        m_context.prompter().warn(NoUsableMember);
    return *member;
}

// With a null layer and available still true, nothing is shown and nothing is returned. An
// unavailable reader shows the error first.
std::optional<CardInReader> CardTopUp::readCard()
{
    bool available = true;
    CardLayer *layer = activeCardLayer(m_context, &available);
    if (!layer) {
        if (!available)
            m_context.prompter().error(texts::cardLayerUnavailable());
        return std::nullopt;
    }
    // A failed checkcard returns nothing and adds no message here.
    if (!layer->checkcard())
        return std::nullopt;
    // Reading needs no code on this card: showing a balance never costs a try of the card's
    // error counter.
    CardInReader reading;
    reading.number = layer->readcardno();
    reading.balance = layer->readBalance();
    // endAccess follows both reads, so the reader is released before the reading is returned.
    layer->endAccess();
    return reading;
}

// focus is reset first, so the caller sees None on success and on failures that belong to no
// field. The fields are checked in order: pay type, amount, repeat, reward, points, salesperson.
std::optional<QString> CardTopUp::topUp(const TopUpMember &found, const TopUpForm &form, TopUpField *focus)
{
    if (focus)
        *focus = TopUpField::None;
    const QString payType = form.payType.trimmed();
    if (payType.isEmpty()) {
        refuse(PayTypeEmpty, TopUpField::PayType, focus);
        return std::nullopt;
    }
    const rules::AmountInput amount = rules::parseAmount(QStringLiteral("充值金额"), form.amount, rules::Blank::Refused);
    if (!amount.ok()) {
        refuse(amount.problem, TopUpField::Amount, focus);
        return std::nullopt;
    }
    const rules::AmountInput repeated = rules::parseAmount(QStringLiteral("充值金额验证"), form.repeatedAmount, rules::Blank::Refused);
    // A repeat that does not parse is reported as a mismatch, not with its own parse problem, and
    // focus goes to the repeat box.
    if (!repeated.ok() || repeated.value != amount.value) {
        refuse(RepeatMismatch, TopUpField::RepeatedAmount, focus);
        return std::nullopt;
    }
    // Reward and points use the parsers' default blank handling, unlike the amount and its repeat.
    const rules::AmountInput reward = rules::parseAmount(QStringLiteral("奖励金额"), form.reward);
    if (!reward.ok()) {
        refuse(reward.problem, TopUpField::Reward, focus);
        return std::nullopt;
    }
    const rules::PointsInput points = rules::parsePoints(QStringLiteral("积分"), form.points);
    if (!points.ok()) {
        refuse(points.problem, TopUpField::Points, focus);
        return std::nullopt;
    }
    // salespersonInService has already shown its message; focus is set here because that method
    // does not take a field.
    if (!salespersonInService(form.salesperson, {})) {
        if (focus)
            *focus = TopUpField::Salesperson;
        return std::nullopt;
    }
    bool layerAvailable = true;
    CardLayer *layer = activeCardLayer(m_context, &layerAvailable);
    if (!layerAvailable) {
        m_context.prompter().error(texts::cardLayerUnavailable());
        return std::nullopt;
    }

    // row and addition are filled in inside the lambda and read after run returns: row.id for the
    // result, addition for the CardKeepsTopUp message.
    QSqlDatabase db = m_context.database();
    TopUpRecord row;
    Money addition;
    CardInTransaction card(m_context.homeFolder(), layer);
    const CardOperation::Result result = CardOperation::run(db, card, [&](std::optional<CardChange> *change, QString *why) {
        // The member as he is now: another window may have changed him since "确定".
        const auto current = m_repository.lockUsableMember(found.cardId, why);
        // A lock failure fails the operation. A member who is no longer usable refuses it after
        // the NoUsableMember warning.
        if (!current)
            return CardOperation::Stored::Failed;
        if (!current->has_value()) {
            m_context.prompter().warn(NoUsableMember);
            return CardOperation::Stored::Refused;
        }
        const TopUpMember &member = **current;
        // The amount paid in; a debt carried on the member is settled from it below.
        const Money net = amount.value;

        // Both document numbers are drawn only after the member was locked and found usable.
        row.id = m_context.nextDocumentId(DocCounter::CZDBH);
        row.consumeId = m_context.nextDocumentId(DocCounter::XFLSD);
        row.card = member.cardId;
        row.date = m_context.clock().todayText();
        row.operatorName = m_context.loggedInOperator().loginName;
        row.money = net;
        row.reward = reward.value;
        row.points = points.value;
        row.memo = form.memo;
        row.payType = payType;
        row.pointId = m_context.parameters().pointId;
        row.salesperson = form.salesperson.trimmed();
        // The salesperson's commission on the amount paid in, by the 充值 rules.
        const auto commission = staff::CardCommission::of(db, staff::RuleTarget::TopUp, net,
                                                          {row.salesperson}, why);
        if (!commission)
            return CardOperation::Stored::Failed;
        row.commission = commission->front();

        // The credit and row.oweSettled are both computed from the same locked member's debt and
        // balance, the net amount and the reward.
        MemberCredit credit;
        credit.memberId = member.memberId;
        credit.owed = rules::owedAfterTopUp(member.owed, net, reward.value);
        credit.balance = rules::balanceAfterTopUp(member.balance, net, reward.value);
        credit.pointsAdded = points.value;
        // Kept with the top-up, so that deleting or correcting it gives the debt back.
        row.oweSettled = rules::debtSettled(member.owed, net, reward.value);

        // The top-up row, the member credit and the log are written in that order, stopping at the
        // first failure. The log text gives the amount paid without the reward.
        const bool stored = m_repository.insertTopUp(row, why) && m_repository.creditMember(credit, why)
            && m_context.writeLog(QStringLiteral("卡充值"),
                                  QStringLiteral("卡号：") + member.cardId + QStringLiteral("充现金：")
                                      + format::general(amount.value.toYuan()),
                                  why);
        if (!stored)
            return CardOperation::Stored::Failed;
        // Without a card layer the database rows are the whole top-up, and addition stays at its
        // default.
        if (!layer)
            return CardOperation::Stored::Yes;

        // For example, 100.00 paid with a 20.00 reward gives paidIn 120.00, which is what goes on
        // the card unless the card reads as Issued. In that case addition becomes the new balance
        // of record minus the card's balance: with the books at 620.00 and the card at 480.00,
        // 140.00 goes on.
        const Money paidIn = net + reward.value;
        addition = paidIn;
        // The money goes onto this member's card only.
        const std::optional<CardReading> reading = layer->inspectcard();
        if (!reading)
            return CardOperation::Stored::Refused;
        const QString number = reading->contents.number;
        // A card whose number differs from the locked member's card is refused, and the warning
        // names both numbers.
        if (number != member.cardId) {
            m_context.prompter().warn(texts::wrongCard().arg(number, member.cardId));
            return CardOperation::Stored::Refused;
        }
        // The card takes the balance of record: a card the books went ahead of (a bill reopened
        // or a top-up deleted while it was not in the reader) catches up with this top-up.
        if (reading->state == CardState::Issued)
            addition = credit.balance - Money::fromYuan(double(reading->account().balance));
        // Both lambdas capture cardId and addition by value. The second one tops up by -addition,
        // taking off the same amount the first one put on.
        const QString cardId = member.cardId;
        *change = CardChange{QStringLiteral("充值单%1，卡号%2，%3元").arg(row.id, cardId, paidIn.toPlainText()),
                             [cardId, addition](CardLayer &l) { return l.topupcard(cardId, addition); },
                             [cardId, addition](CardLayer &l) { return l.topupcard(cardId, -addition); }};
        return CardOperation::Stored::Yes;
    });
    // Done returns the top-up number, and Refused adds no message. Failed shows TopUpFailed.
    // NotKept chooses its message by what became of the card: not touched, put back to its old
    // balance, or still holding the added amount.
    switch (result.outcome) {
    case CardOperation::Outcome::Done:
        return row.id;
    case CardOperation::Outcome::Refused:
        return std::nullopt;
    case CardOperation::Outcome::Failed:
        databaseError(TopUpFailed, result.error);
        return std::nullopt;
    case CardOperation::Outcome::NotKept:
        switch (result.card) {
        case CardInTransaction::AfterFailedCommit::Untouched: databaseError(TopUpFailed, result.error); break;
        case CardInTransaction::AfterFailedCommit::PutBack: databaseError(CardRestored, result.error); break;
        case CardInTransaction::AfterFailedCommit::KeepsChange:
            databaseError(CardKeepsTopUp.arg(format::general(addition.toYuan())), result.error);
            break;
        }
        return std::nullopt;
    }
    // Reached only for an outcome outside the four enumerators.
    return std::nullopt;
}

void CardTopUp::printReceipt(const QString &topUpId)
{
    // The question comes first, so declining touches nothing.
    if (!m_context.prompter().confirm(ReceiptCaption, texts::printQuestion()))
        return;
    QString error;
    const std::optional<TopUpRecord> topUp = m_repository.loadTopUp(topUpId, &error);
    if (!topUp) {
        databaseError(texts::queryFailed(), error);
        return;
    }
    // The balance of record is recomputed and committed before the member is read, so the receipt
    // shows the balance as stored now.
    ScopedTransaction transaction(m_context.database());
    if (!transaction.started() || !records::storeBalanceOfRecord(m_context.database(), topUp->card, &error)
        || !transaction.commit(&error)) {
        databaseError(texts::queryFailed(), transaction.started() ? error : transaction.startError());
        return;
    }
    const auto member = m_repository.memberOfCard(topUp->card, &error);
    if (!member) {
        databaseError(texts::queryFailed(), error);
        return;
    }
    // With no member found, the receipt has an empty name and a default balance, and the card
    // number falls back to the top-up's card.
    const TopUpMember holder = member->value_or(TopUpMember{});
    TopUpReceipt receipt;
    receipt.shop = printing::receiptShopTexts(m_context, topUp->pointId);
    receipt.date = topUp->date;
    receipt.topUpId = topUp->id;
    receipt.memberName = holder.name;
    receipt.money = topUp->money;
    receipt.reward = topUp->reward;
    receipt.memberCardId = holder.cardId.isEmpty() ? topUp->card : holder.cardId;
    receipt.balance = holder.balance;
    receipt.operatorName = topUp->operatorName;
    printTopUpReceipt(printing::ReceiptPrinter(m_context), m_context.prompter(), receipt);
}

// Returns the top-up as loaded, or nothing after showing the query error.
std::optional<TopUpRecord> CardTopUp::topUpForCorrection(const QString &id)
{
    QString error;
    std::optional<TopUpRecord> topUp = m_repository.loadTopUp(id, &error);
    if (!topUp)
        databaseError(texts::queryFailed(), error);
    return topUp;
}

QStringList CardTopUp::payTypes()
{
    QString error;
    const auto names = records::payTypeNames(m_context.database(), &error);
    if (!names) {
        databaseError(texts::queryFailed(), error);
        return {};
    }
    return *names;
}

// The checks run in this order: amount, pay type, date, then loading the top-up and its card's
// member, then the salesperson. Nothing is written until all of them pass.
bool CardTopUp::correct(const TopUpCorrection &correction)
{
    Prompter &prompter = m_context.prompter();
    const rules::AmountInput amount = rules::parseAmount(QStringLiteral("充值金额"), correction.amount, rules::Blank::Refused);
    if (!amount.ok()) {
        prompter.warn(amount.problem);
        return false;
    }
    const QString payType = correction.payType.trimmed();
    if (payType.isEmpty()) {
        prompter.warn(CorrectionPayTypeEmpty);
        return false;
    }
    const QString date = correction.date.trimmed();
    // The date must pass rules::isDateText after trimming; DateWrong asks for the YYYY-MM-DD form.
    if (!rules::isDateText(date)) {
        prompter.warn(DateWrong);
        return false;
    }
    QString error;
    const std::optional<TopUpRecord> topUp = m_repository.loadTopUp(correction.id, &error);
    if (!topUp)
        return databaseError(CorrectionFailed, error);
    // An empty outer value is a failed lookup. An empty inner value means no member, and value_or
    // then supplies a default member below.
    const auto holder = m_repository.memberOfCard(topUp->card, &error);
    if (!holder)
        return databaseError(CorrectionFailed, error);
    const QString salesperson = correction.salesperson.trimmed();
    if (!salespersonInService(salesperson, topUp->salesperson))
        return false;
    // The amount is a movement on the member's account: the balance of record follows it, and
    // the debt the top-up paid off follows the corrected amount (the difference goes back to or
    // comes off the member's debt). The points it credited were typed, not computed, and stay.
    const Money owedBefore = holder->value_or(TopUpMember{}).owed + topUp->oweSettled;
    const Money settled = rules::debtSettled(owedBefore, amount.value, topUp->reward);
    // Only a changed amount changes what the card should hold.
    const bool cardConcerned = holder->has_value() && topUp->money != amount.value;
    CardFollowUp card(m_context, cardConcerned ? topUp->card : QString());
    QSqlDatabase db = m_context.database();
    ScopedTransaction transaction(db);
    std::optional<int> points;
    std::optional<Money> balance;
    // The steps run in order and stop at the first failure: start, take back the settled
    // difference with 0 points (so the typed points stay), change the row, new commission,
    // recomputed balance of record, log. takeBackFromMember fills in points, and the card is
    // written only when it did.
    const bool stored = transaction.started()
        && m_repository.takeBackFromMember(topUp->card, topUp->oweSettled - settled, 0, &points, &error)
        && m_repository.changeTopUp(topUp->id, amount.value, payType, date, settled, &error)
        && setCommission(db, topUp->id, salesperson, amount.value, &error)
        && (balance = records::storeBalanceOfRecord(db, topUp->card, &error)).has_value()
        && m_context.writeLog(QStringLiteral("修改卡充值"),
                              QStringLiteral("卡号：") + topUp->card + QStringLiteral("单据号：") + topUp->id, &error);
    // The card takes the change inside the transaction; refused (it has said why), nothing is kept.
    if (stored && points && cardConcerned
        && !card.write(QStringLiteral("修改充值单%1，卡号%2").arg(topUp->id, topUp->card),
                        [&](CardLayer &layer) { return layer.settlecard(topUp->card, *balance, *points); }))
        return false;
    // Reached also when the card write was skipped; it shows the failing step's reason without any
    // card work.
    if (!stored)
        return databaseError(CorrectionFailed, transaction.started() ? error : transaction.startError());
    // A failed commit after a card write leaves afterFailedCommit to deal with the card; the error
    // is shown first.
    if (!transaction.commit(&error)) {
        databaseError(CorrectionFailed, error);
        card.afterFailedCommit();
        return false;
    }
    if (points && cardConcerned)
        card.tellIfLeftBehind(*balance);
    return true;
}

bool CardTopUp::remove(const QString &id)
{
    // The question comes before the load, so cancelling touches nothing.
    if (!m_context.prompter().confirmDestructive(QString(), DeleteQuestion, PromptButtons::OkCancel))
        return false;
    QString error;
    const std::optional<TopUpRecord> topUp = m_repository.loadTopUp(id, &error);
    if (!topUp)
        return databaseError(DeleteFailed, error);
    // Everything the top-up gave the member goes: the money off his balance of record, the
    // points it credited, and the debt it paid off back onto his debt.
    CardFollowUp card(m_context, topUp->card);
    QSqlDatabase db = m_context.database();
    ScopedTransaction transaction(db);
    std::optional<int> points;
    std::optional<Money> balance;
    // The log entry comes first in the chain, and all steps share one transaction.
    // takeBackFromMember puts the whole settled debt back and removes the points the top-up
    // credited, then reports the member's points for the card write.
    const bool deleted = transaction.started()
        && m_context.writeLog(QStringLiteral("删除卡充值"),
                              QStringLiteral("卡号：") + topUp->card + QStringLiteral("充值单据：") + topUp->id, &error)
        && m_repository.deleteTopUp(topUp->id, &error)
        && m_repository.takeBackFromMember(topUp->card, topUp->oweSettled, topUp->points, &points, &error)
        && (balance = records::storeBalanceOfRecord(db, topUp->card, &error)).has_value();
    // The card takes the change inside the transaction; refused (it has said why), nothing is kept.
    if (deleted && points
        && !card.write(QStringLiteral("删除充值单%1，卡号%2").arg(topUp->id, topUp->card),
                        [&](CardLayer &layer) { return layer.settlecard(topUp->card, *balance, *points); }))
        return false;
    // Shows the failing step's reason, or the start error when the transaction never began;
    // nothing has been committed.
    if (!deleted)
        return databaseError(DeleteFailed, transaction.started() ? error : transaction.startError());
    // A failed commit after a card write leaves afterFailedCommit to deal with the card.
    if (!transaction.commit(&error)) {
        databaseError(DeleteFailed, error);
        card.afterFailedCommit();
        return false;
    }
    // Given the committed balance of record, only when takeBackFromMember filled in points.
    if (points)
        card.tellIfLeftBehind(*balance);
    return true;
}

} // namespace kirn::cards
