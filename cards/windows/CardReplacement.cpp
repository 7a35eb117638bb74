/*
 * Replaces a member's card with a new number, moving the member and optionally his movements to
 * it, and writes the new card when the card layer is on. takeOldCard recomputes and stores the
 * picked member's balance in its own short transaction and returns what the replacement works
 * from. replace asks for confirmation and checks the new number. Then, in one transaction, it
 * relocks the member, recomputes the balance, renumbers the member, logs, moves the records and
 * writes the card before committing. Each refusal or failure is shown through the prompter and
 * returns NotReplaced.
 */
#include "windows/CardReplacement.h"

#include "PickedMember.h"
#include "app/AppContext.h"
#include "app/UnsettledCardWrite.h"
#include "cardlayer/CardLayer.h"
#include "text/Money.h"
#include "ui/DisplayFormat.h"
#include "windows/CardMoneyRules.h"
#include "windows/CardRecords.h"
#include "windows/CardTexts.h"

#include <cmath>

namespace kirn::cards {
namespace {

const QString WarningCaption = QStringLiteral("换卡警告");
const QString WarningText = QStringLiteral("换卡后，老卡的所有消费将转到新卡中");
const QString NumberEmpty = QStringLiteral("请输入新卡号");
const QString NumberTaken = QStringLiteral("此卡已经被初始化，请重新输入卡号");
const QString ReplacementFailed = QStringLiteral("换卡出错");
const QString NotStoredAfterIssue = QStringLiteral("新卡已经写成卡号%1，但会员仍是旧卡号%2。");
const QString Done = QStringLiteral("换卡成功完毕！");
const QString BalanceNeedsRecords =
    QStringLiteral("旧卡还有余额%1元，换卡时必须把旧卡的消费记录更新为新卡的消费记录，否则余额会丢失");
const QString PaymentsNeedRecords =
    QStringLiteral("旧卡有卡付消费记录，换卡时必须把旧卡的消费记录更新为新卡的消费记录，否则余额会算错");
const QString BalanceOutOfRange = QStringLiteral("旧卡余额%1元超出IC卡允许的范围，不能换卡");
const QString BlankCardPsc = QStringLiteral("2B2B2B");

} // namespace

CardReplacement::CardReplacement(AppContext &context)
    : m_context(context)
    , m_repository(context.database())
{
}

CardReplacement::Result CardReplacement::failed(const QString &reason)
{
    // Each database failure in replace ends here: the reason is joined to the general message and
    // NotReplaced is returned.
    m_context.prompter().error(texts::withReason(ReplacementFailed, reason));
    return Result::NotReplaced;
}

std::optional<OldCard> CardReplacement::takeOldCard(const members::PickedMember &picked)
{
    QString error;
    // A transaction of its own, so the stored balance is committed before the old card is
    // returned.
    ScopedTransaction transaction(m_context.database());
    const std::optional<Money> balance = transaction.started()
        ? records::storeBalanceOfRecord(m_context.database(), picked.cardNumber, &error)
        : std::nullopt;
    // Once the transaction has started, the error shown is the statement's or the commit's reason;
    // otherwise it is why the transaction could not start.
    if (!balance || !transaction.commit(&error)) {
        m_context.prompter().error(
            texts::withReason(texts::queryFailed(), transaction.started() || balance ? error : transaction.startError()));
        return std::nullopt;
    }
    OldCard old;
    old.cardNumber = picked.cardNumber;
    old.name = picked.name;
    old.balance = *balance;
    return old;
}

CardReplacement::Result CardReplacement::replace(const OldCard &old, const QString &typedNumber, bool moveRecords)
{
    Prompter &prompter = m_context.prompter();
    // The warning is confirmed before anything is checked, so Cancel leaves everything untouched.
    if (!prompter.confirm(WarningCaption, WarningText, PromptButtons::OkCancel, PromptKind::Warning))
        return Result::NotReplaced;
    const QString number = typedNumber.trimmed();
    if (number.isEmpty()) {
        prompter.warn(NumberEmpty);
        return Result::NotReplaced;
    }
    QString error;
    QSqlDatabase db = m_context.database();
    // A number already on a stock card or a member refuses the replacement before the card layer
    // is consulted.
    const std::optional<bool> taken = records::numberTaken(db, number, &error);
    if (!taken)
        return failed(error);
    if (*taken) {
        prompter.warn(NumberTaken);
        return Result::NotReplaced;
    }
    bool layerAvailable = true;
    // With card work off, layer is nullptr and available stays true, so the replacement runs in
    // the database only.
    CardLayer *layer = activeCardLayer(m_context, &layerAvailable);
    if (!layerAvailable) {
        prompter.error(texts::cardLayerUnavailable());
        return Result::NotReplaced;
    }
    if (layer) {
        // The card layer's own rule on card numbers applies only when a card is to be written.
        if (const QString problem = CardLayer::cardNumberProblem(number); !problem.isEmpty()) {
            prompter.warn(problem);
            return Result::NotReplaced;
        }
    }

    ScopedTransaction transaction(db);
    if (!transaction.started())
        return failed(transaction.startError());
    // The member as he is now, his row locked until the new card is written: another desk may
    // have paid or topped up from the old card since his balance was shown.
    const std::optional<Money> balance = records::storeBalanceOfRecord(db, old.cardNumber, &error);
    if (!balance)
        return failed(error);
    // The figures supply the usable amount and the points that go onto the new card.
    const std::optional<CardFigures> figures = m_repository.cardFigures(old.cardNumber, &error);
    if (!figures)
        return failed(error);
    // A balance the card cannot hold refuses the replacement before any row is renumbered.
    if (layer && !CardLayer::amountProblem(*balance).isEmpty()) {
        prompter.warn(BalanceOutOfRange.arg(format::general(balance->toYuan())));
        return Result::NotReplaced;
    }
    // The balance of record is the sum of the movements carrying the member's card number: left
    // under the old number, they would no longer count for him. The bills the old card paid
    // move with the member in any case; the sale and top-ups that paid for them must go along.
    if (!moveRecords && !balance->isZero()) {
        prompter.warn(BalanceNeedsRecords.arg(format::general(balance->toYuan())));
        return Result::NotReplaced;
    }
    // Even with a zero balance, card payments left under the old number would be miscounted, so
    // without moving records any card payment refuses the replacement.
    if (!moveRecords) {
        const std::optional<Money> payments = m_repository.cardPayments(old.cardNumber, &error);
        if (!payments)
            return failed(error);
        if (!payments->isZero()) {
            prompter.warn(PaymentsNeedRecords);
            return Result::NotReplaced;
        }
    }
    // Renumbers, logs and then moves records, stopping at the first failure; the log keeps the
    // number as typed, untrimmed.
    const bool stored = m_repository.renumberMember(old.cardNumber, number, &error)
        && m_context.writeLog(QStringLiteral("换卡"), QStringLiteral("旧卡：") + old.cardNumber + QStringLiteral("换新卡：") + typedNumber,
                              &error)
        && (!moveRecords || m_repository.moveRecords(old.cardNumber, number, &error));
    if (!stored)
        return failed(error);

    bool cardWritten = false;
    std::optional<UnsettledCardWrite> unsettled;
    if (layer) {
        // A failed card check returns without committing.
        if (!layer->checkcard())
            return Result::NotReplaced;
        // The record of the unsettled card write is made before issuing and lives until replace
        // returns.
        unsettled.emplace(m_context.homeFolder(), QStringLiteral("换卡，旧卡%1换新卡%2").arg(old.cardNumber, number));
        CardIssue issue;
        issue.cardNumber = number;
        issue.balance = *balance;
        // The card's usable amount is the member's total consumption from the figures.
        issue.usableAmount = figures->totalConsumption;
        issue.points = figures->points;
        issue.blankPsc = BlankCardPsc;
        const IssueOutcome outcome = layer->issuecard(issue);
        // Any outcome other than Written or Skipped ends without a commit. Skipped still commits
        // the database change but does not count as a written card.
        if (outcome != IssueOutcome::Written && outcome != IssueOutcome::Skipped)
            return Result::NotReplaced;
        cardWritten = outcome == IssueOutcome::Written;
    }
    if (!transaction.commit(&error))
        return failed(cardWritten ? NotStoredAfterIssue.arg(number, old.cardNumber) + QStringLiteral("\n") + error : error);
    // Without moved records the caller gets MemberReplaced, and no success message is shown.
    if (!moveRecords)
        return Result::MemberReplaced;
    prompter.inform(Done);
    return Result::Replaced;
}

} // namespace kirn::cards
