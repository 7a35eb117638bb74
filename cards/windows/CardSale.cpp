/*
 * Checks what the sale window sends, stores a new sale and issues its card through
 * CardOperation::run, and deletes, corrects and reprints sales through SaleRepository and the
 * shared records helpers. Each public method shows its own refusal or database error through the
 * prompter and then returns false, nothing or an empty list, so a caller only acts on a value it
 * got back. Work that changes several rows runs in one ScopedTransaction. A correction that
 * changes the usable amount writes the card through CardFollowUp before the commit;
 * afterFailedCommit or tellIfLeftBehind follows, depending on whether the commit went through.
 */
#include "windows/CardSale.h"

#include "app/AppContext.h"
#include "cardlayer/CardFollowUp.h"
#include "cardlayer/CardLayer.h"
#include "cardlayer/CardOperation.h"
#include "MemberPassword.h"
#include "commission/CardCommission.h"
#include "employees/EmployeeRepository.h"
#include "windows/CardMoneyRules.h"
#include "windows/CardReceipts.h"
#include "windows/CardRecords.h"
#include "windows/CardTexts.h"
#include "windows/TopUpRepository.h"
#include "text/Money.h"
#include "printing/ShopReceiptTexts.h"

namespace kirn::cards {
namespace {

// Warnings and errors the prompter shows; SaleNotStoredAfterIssue takes the card number as %1 and
// CardRowMissing takes the card id.
const QString NumberEmpty = QStringLiteral("卡号不能为空");
const QString TypeEmpty = QStringLiteral("卡类型不能为空");
const QString PayTypeEmpty = QStringLiteral("售卡支付类型不能为空");
const QString NumberExists = QStringLiteral("此卡系统已经存在，请重新输入卡号");
const QString NumberTypedExists = QStringLiteral("该卡号已经存在，请重新输入卡号");
const QString TypeUnknown = QStringLiteral("卡类型不存在");
const QString SaleFailed = QStringLiteral("售卡数据保存出错，本次售卡没有完成！");
const QString SaleNotStoredAfterIssue =
    QStringLiteral("售卡数据保存出错！IC卡已经写成卡号%1，但系统中没有这次售卡的记录。");
const QString HasBills = QStringLiteral("此卡已有消费记录，不能被删除");
const QString HasTopUps = QStringLiteral("此卡已有充值记录，不能被删除");
const QString DeleteCaption = QStringLiteral("程序提示");
const QString DeleteQuestion = QStringLiteral("确定要删除已售卡记录、售卡提成信息、会员信息记录和卡信息记录");
const QString DeleteFailed = QStringLiteral("删除售卡记录出错，没有删除任何记录！");
const QString CorrectionFailed = QStringLiteral("修改售卡单据出错，没有保存！");
const QString CardRowMissing = QStringLiteral("没有找到卡%1的卡信息记录，不能修改");
const QString CorrectionPayTypeEmpty = QStringLiteral("支付类型不能为空");
const QString ReceiptCaption = QStringLiteral("收银提成");

} // namespace

CardSale::CardSale(AppContext &context)
    : m_context(context)
    , m_repository(context.database())
{
}

// The reason goes on a second line only when it is not empty (texts::withReason). The method
// always returns false, so callers can return its result directly.
bool CardSale::databaseError(const QString &message, const QString &reason)
{
    m_context.prompter().error(texts::withReason(message, reason));
    return false;
}

// Returns false in two cases: the lookup itself failed, and the error is shown; or someone is
// unknown or out of service, and the warning is shown. Only an answer that holds true lets the
// caller go on. `kept` is passed through, so names in it are not asked about.
bool CardSale::salespeopleInService(const QStringList &salespeople, const QStringList &kept)
{
    QString error;
    const std::optional<bool> known = staff::EmployeeRepository(m_context.database()).allInService(salespeople, kept, &error);
    if (!known)
        return databaseError(texts::queryFailed(), error);
    if (!*known)
        m_context.prompter().warn(staff::EmployeeRepository::unknownMessage());
    return *known;
}

// A failed lookup also returns false, so the caller sees a database error as a refused number; the
// operator gets the query error rather than NumberTypedExists.
bool CardSale::numberIsFree(const QString &cardNumber)
{
    QString error;
    const std::optional<bool> taken = records::numberTaken(m_context.database(), cardNumber.trimmed(), &error);
    if (!taken)
        return databaseError(texts::queryFailed(), error);
    if (*taken) {
        m_context.prompter().warn(NumberTypedExists);
        return false;
    }
    return true;
}

// The number, type and pay type are trimmed before the emptiness checks, so a field of spaces only
// counts as empty.
std::optional<QString> CardSale::sell(const SaleForm &form)
{
    Prompter &prompter = m_context.prompter();
    const QString number = form.cardNumber.trimmed();
    const QString typeName = form.typeName.trimmed();
    const QString payType = form.payType.trimmed();
    if (number.isEmpty()) {
        prompter.warn(NumberEmpty);
        return std::nullopt;
    }
    if (typeName.isEmpty()) {
        prompter.warn(TypeEmpty);
        return std::nullopt;
    }
    if (payType.isEmpty()) {
        prompter.warn(PayTypeEmpty);
        return std::nullopt;
    }
    // activeCardLayer reports two cases. With layerAvailable false, card work is expected but the
    // reader is not ready, and the sale is refused. With a null layer and layerAvailable still
    // true, the sale goes on with database rows only (see the !layer branch inside the operation).
    bool layerAvailable = true;
    CardLayer *layer = activeCardLayer(m_context, &layerAvailable);
    if (!layerAvailable) {
        prompter.error(texts::cardLayerUnavailable());
        return std::nullopt;
    }
    // A number the card cannot hold is refused before anything is written.
    if (layer) {
        if (const QString problem = CardLayer::cardNumberProblem(number); !problem.isEmpty()) {
            prompter.warn(problem);
            return std::nullopt;
        }
    }
    // List price, sale price and usable amount refuse a blank entry; owed uses parseAmount's
    // default blank handling. The loop reports only the first field that fails, in the order list
    // price, sale price, usable amount, owed.
    const rules::AmountInput listPrice = rules::parseAmount(QStringLiteral("卡标价"), form.listPrice, rules::Blank::Refused);
    const rules::AmountInput salePrice = rules::parseAmount(QStringLiteral("卡售价"), form.salePrice, rules::Blank::Refused);
    const rules::AmountInput usable = rules::parseAmount(QStringLiteral("卡可用额"), form.usableAmount, rules::Blank::Refused);
    const rules::AmountInput owed = rules::parseAmount(QStringLiteral("卡欠款"), form.owed);
    for (const rules::AmountInput *amount : {&listPrice, &salePrice, &usable, &owed}) {
        if (!amount->ok()) {
            prompter.warn(amount->problem);
            return std::nullopt;
        }
    }
    // An empty kept list means every salesperson named on a new sale must be in service.
    if (!salespeopleInService(form.salespeople, {}))
        return std::nullopt;

    QString error;
    QSqlDatabase db = m_context.database();
    // sell checks the number itself and does not rely on numberIsFree having run; this check uses
    // the NumberExists wording.
    const std::optional<bool> taken = records::numberTaken(db, number, &error);
    if (!taken) {
        databaseError(texts::queryFailed(), error);
        return std::nullopt;
    }
    if (*taken) {
        prompter.warn(NumberExists);
        return std::nullopt;
    }
    // cardTypeNamed gives a nested optional: the outer one is empty on a query failure, the inner
    // one is empty when no type has that name. **type below unwraps both.
    const auto type = m_repository.cardTypeNamed(typeName, &error);
    if (!type) {
        databaseError(texts::queryFailed(), error);
        return std::nullopt;
    }
    if (!type->has_value()) {
        prompter.warn(TypeUnknown);
        return std::nullopt;
    }

    // Today's date comes from the context clock and the member gets the initial stored password.
    // The document numbers are not drawn here.
    NewSale sale;
    sale.cardNumber = number;
    sale.type = **type;
    sale.listPrice = listPrice.value;
    sale.salePrice = salePrice.value;
    sale.usableAmount = usable.value;
    sale.owed = owed.value;
    sale.payType = payType;
    sale.manualNumber = form.manualNumber.trimmed();
    sale.date = m_context.clock().todayText();
    sale.pointId = m_context.parameters().pointId;
    sale.memberPassword = members::password::initialStored();
    sale.salespeople.ids = form.salespeople;

    bool issued = false;
    CardInTransaction card(m_context.homeFolder(), layer);
    // The lambda tells CardOperation::run whether its rows were stored (Yes), failed (Failed) or
    // were refused (Refused). On Yes it may also set *change to the card write to perform.
    // `issued` and `sale` are captured by reference so the code after run can read what the lambda
    // did.
    const CardOperation::Result result = CardOperation::run(db, card, [&](std::optional<CardChange> *change, QString *why) {
        // Both document numbers are drawn only once the operation runs, so none of the refusals
        // above touches the counters.
        sale.consumeId = m_context.nextDocumentId(DocCounter::XFLSD);
        sale.saleId = m_context.nextDocumentId(DocCounter::KXSDH);
        // Commission is figured on the sale price, the money taken, for the salespeople as typed,
        // and not on the usable amount.
        const auto commissions = staff::CardCommission::of(db, staff::RuleTarget::CardSale,
                                                           salePrice.value, form.salespeople, why);
        if (!commissions)
            return CardOperation::Stored::Failed;
        sale.salespeople.commissions = *commissions;
        if (!m_repository.insertSale(sale, why))
            return CardOperation::Stored::Failed;
        // Without a card layer the stored rows are the whole sale, and no card change is set.
        if (!layer)
            return CardOperation::Stored::Yes;
        // A card that fails checkcard refuses the operation, after the sale rows were already
        // inserted within it.
        if (!layer->checkcard())
            return CardOperation::Stored::Refused;
        // The new card starts with its balance and usable amount both equal to the usable amount,
        // and with points from the card type's cent field. blankPsc takes the layer's
        // beforeformatpwd key.
        CardIssue issue;
        issue.cardNumber = number;
        issue.balance = usable.value;
        issue.usableAmount = usable.value;
        issue.points = sale.type.cent;
        issue.blankPsc = layer->keys().beforeformatpwd;
        // An issued card cannot be taken back: a sale the books then lose leaves the card issued.
        *change = CardChange{QStringLiteral("售卡单%1，卡号%2").arg(sale.saleId, number),
                             [&issued, issue](CardLayer &l) {
                                 // `issued` records whether the card was really written, so that
                                 // the NotKept branch can say the card now carries the number.
                                 // Skipped counts as success but leaves `issued` false. The empty
                                 // third member of CardChange gives no undo.
                                 const IssueOutcome outcome = l.issuecard(issue);
                                 issued = outcome == IssueOutcome::Written;
                                 return issued || outcome == IssueOutcome::Skipped;
                             },
                             {}};
        return CardOperation::Stored::Yes;
    });
    // Done returns the new sale number, and Refused adds no message. Failed shows SaleFailed.
    // NotKept also shows SaleFailed, unless a card was written, in which case it says the card
    // carries the number but no sale was recorded.
    switch (result.outcome) {
    case CardOperation::Outcome::Done:
        return sale.saleId;
    case CardOperation::Outcome::Refused:
        return std::nullopt;
    case CardOperation::Outcome::Failed:
        databaseError(SaleFailed, result.error);
        return std::nullopt;
    case CardOperation::Outcome::NotKept:
        databaseError(issued ? SaleNotStoredAfterIssue.arg(number) : SaleFailed, result.error);
        return std::nullopt;
    }
    // Reached only for an outcome outside the four enumerators; it keeps every path returning a
    // value.
    return std::nullopt;
}

// The order is: load the sale; refuse if the card has bills or top-ups; ask the operator; and only
// then repeat both checks with the member locked. Each refusal before the transaction leaves the
// database untouched.
bool CardSale::removeSale(const QString &saleId)
{
    QString error;
    const std::optional<SaleRecord> sale = m_repository.loadSale(saleId, &error);
    if (!sale)
        return databaseError(texts::queryFailed(), error);
    const std::optional<bool> bills = m_repository.hasBills(sale->cardId, &error);
    if (!bills)
        return databaseError(texts::queryFailed(), error);
    if (*bills) {
        m_context.prompter().warn(HasBills);
        return false;
    }
    // Deleting the member would leave his top-ups behind, to be counted for whoever is sold
    // the number next.
    const std::optional<bool> topUps = m_repository.hasTopUps(sale->cardId, &error);
    if (!topUps)
        return databaseError(texts::queryFailed(), error);
    if (*topUps) {
        m_context.prompter().warn(HasTopUps);
        return false;
    }
    // Choosing Cancel returns false with no message.
    if (!m_context.prompter().confirmDestructive(DeleteCaption, DeleteQuestion, PromptButtons::OkCancel))
        return false;

    ScopedTransaction transaction(m_context.database());
    if (!transaction.started())
        return databaseError(DeleteFailed, transaction.startError());
    // Asked again with the member locked: another desk may have billed or topped up the card
    // since the questions above.
    if (!records::lockMemberOfCard(m_context.database(), sale->cardId, &error))
        return databaseError(DeleteFailed, error);
    // hasTopUps runs only when hasBills succeeded. If either one fails, toppedUpMeanwhile stays
    // empty, so both failures land in the one error branch, with error holding the reason from the
    // query that failed.
    const std::optional<bool> billedMeanwhile = m_repository.hasBills(sale->cardId, &error);
    const std::optional<bool> toppedUpMeanwhile = billedMeanwhile ? m_repository.hasTopUps(sale->cardId, &error) : std::nullopt;
    if (!toppedUpMeanwhile)
        return databaseError(DeleteFailed, error);
    // When a card has both, bills are reported before top-ups. This return leaves the transaction
    // uncommitted.
    if (*billedMeanwhile || *toppedUpMeanwhile) {
        m_context.prompter().warn(*billedMeanwhile ? HasBills : HasTopUps);
        return false;
    }
    // The deletion, the log entry and the commit run in that order and stop at the first failure.
    // The log is written inside the transaction, so it is committed only together with the
    // deletion.
    const bool deleted = m_repository.deleteSale(sale->cardId, &error)
        && m_context.writeLog(QStringLiteral("删除售卡"),
                              QStringLiteral("卡号：") + sale->cardId + QStringLiteral("售卡单据：") + sale->saleId, &error)
        && transaction.commit(&error);
    if (!deleted)
        return databaseError(DeleteFailed, transaction.started() ? error : transaction.startError());
    return true;
}

// A sale found without its card row is refused, and the warning names the card id.
std::optional<SaleRecord> CardSale::saleForCorrection(const QString &saleId)
{
    QString error;
    std::optional<SaleRecord> sale = m_repository.loadSale(saleId, &error);
    if (!sale) {
        databaseError(texts::queryFailed(), error);
        return std::nullopt;
    }
    if (!sale->cardFound) {
        m_context.prompter().warn(CardRowMissing.arg(sale->cardId));
        return std::nullopt;
    }
    return sale;
}

// After showing the error this returns an empty list. cardTypeNames and correct therefore cannot
// tell a failure from having no types; correct then also warns TypeUnknown.
QList<CardTypeChoice> CardSale::cardTypes()
{
    QString error;
    const auto types = m_repository.cardTypes(&error);
    if (!types) {
        databaseError(texts::queryFailed(), error);
        return {};
    }
    return *types;
}

// Like cardTypes, this returns an empty list after showing a query failure.
QStringList CardSale::payTypes()
{
    QString error;
    const auto names = records::payTypeNames(m_context.database(), &error);
    if (!names) {
        databaseError(texts::queryFailed(), error);
        return {};
    }
    return *names;
}

// Built from cardTypes, so it shares that method's error message and empty result.
QStringList CardSale::cardTypeNames()
{
    QStringList names;
    for (const CardTypeChoice &type : cardTypes())
        names << type.name;
    return names;
}

// The checks run in this order: the amounts, the type id, the pay type, then loading the sale and
// checking the salespeople. Nothing is written until all of them pass.
bool CardSale::correct(const SaleCorrection &correction)
{
    Prompter &prompter = m_context.prompter();
    const rules::AmountInput listPrice = rules::parseAmount(QStringLiteral("标价"), correction.listPrice, rules::Blank::Refused);
    const rules::AmountInput salePrice = rules::parseAmount(QStringLiteral("售价"), correction.salePrice, rules::Blank::Refused);
    const rules::AmountInput usable = rules::parseAmount(QStringLiteral("可用额"), correction.usableAmount, rules::Blank::Refused);
    const rules::AmountInput owed = rules::parseAmount(QStringLiteral("欠款"), correction.owed);
    for (const rules::AmountInput *amount : {&listPrice, &salePrice, &usable, &owed}) {
        if (!amount->ok()) {
            prompter.warn(amount->problem);
            return false;
        }
    }
    // The type id must match one of the types offered; if several types share an id, the last
    // match wins.
    std::optional<CardTypeChoice> type;
    for (const CardTypeChoice &choice : cardTypes()) {
        if (choice.id == correction.typeId)
            type = choice;
    }
    if (!type) {
        prompter.warn(TypeUnknown);
        return false;
    }
    // The trimmed pay type is only used for the emptiness check here; change.payType below trims
    // it again.
    if (correction.payType.trimmed().isEmpty()) {
        prompter.warn(CorrectionPayTypeEmpty);
        return false;
    }
    QString error;
    // The sale is loaded again here, so the usable-amount comparison below uses the value stored
    // now.
    const std::optional<SaleRecord> sale = m_repository.loadSale(correction.saleId, &error);
    if (!sale)
        return databaseError(CorrectionFailed, error);
    // Whoever the sale already names stays, in service or not; a new name must be in service.
    if (!salespeopleInService(correction.salespeople, sale->salespeople.ids))
        return false;

    SaleChange change;
    change.saleId = sale->saleId;
    change.cardId = sale->cardId;
    change.listPrice = listPrice.value;
    change.salePrice = salePrice.value;
    change.usableAmount = usable.value;
    change.owed = owed.value;
    change.type = *type;
    change.payType = correction.payType.trimmed();
    change.salespeople.ids = correction.salespeople;

    // The usable amount is the sale's movement on the member's account: the balance of record
    // follows it in the same transaction, and the member's card follows a changed amount as
    // after any change of the books made at the desk; the selling price stays the money taken.
    const bool cardConcerned = sale->usableAmount != usable.value;
    CardFollowUp card(m_context, cardConcerned ? sale->cardId : QString());
    QSqlDatabase db = m_context.database();
    ScopedTransaction transaction(db);
    std::optional<Money> balance;
    // The commission follows the corrected price and salespeople, by the rules as they are now.
    const auto withCommission = [&] {
        const auto commissions = staff::CardCommission::of(db, staff::RuleTarget::CardSale,
                                                           salePrice.value, correction.salespeople, &error);
        if (commissions)
            change.salespeople.commissions = *commissions;
        return commissions.has_value();
    };
    // The steps run in order and stop at the first false: start, commission, sale change,
    // recomputed balance of record, log. balance is assigned inside the chain so the card write
    // below uses the new value.
    const bool stored = transaction.started() && withCommission() && m_repository.changeSale(change, &error)
        && (balance = records::storeBalanceOfRecord(db, sale->cardId, &error)).has_value()
        && m_context.writeLog(QStringLiteral("修改售卡单"),
                              QStringLiteral("卡号：") + sale->cardId + QStringLiteral("售卡单据：") + sale->saleId, &error);
    if (!stored)
        return databaseError(CorrectionFailed, transaction.started() ? error : transaction.startError());
    // holder stays empty when the amount did not change. When it did change, an empty outer value
    // means the lookup failed. An empty inner value means the card has no member; the card is then
    // left alone and the commit still goes ahead.
    std::optional<std::optional<TopUpMember>> holder;
    if (cardConcerned) {
        holder = TopUpRepository(db).memberOfCard(sale->cardId, &error);
        if (!holder)
            return databaseError(CorrectionFailed, error);
    }
    const bool memberFound = holder && holder->has_value();
    // The card takes the change inside the transaction; refused (it has said why), nothing is kept.
    if (memberFound
        && !card.write(QStringLiteral("修改售卡单%1，卡号%2").arg(sale->saleId, sale->cardId),
                       [&](CardLayer &layer) { return layer.settlecard(sale->cardId, *balance, (*holder)->points); }))
        return false;
    // A commit that fails after a card write leaves afterFailedCommit to deal with the card; the
    // error is shown first.
    if (!transaction.commit(&error)) {
        databaseError(CorrectionFailed, error);
        card.afterFailedCommit();
        return false;
    }
    // Given the committed balance of record, and only when a member was found for the changed
    // amount.
    if (memberFound)
        card.tellIfLeftBehind(*balance);
    return true;
}

// The question comes first, so declining loads nothing; a failed load shows the error and prints
// nothing. The receipt names the operator logged in now, not whoever made the sale.
void CardSale::printReceipt(const QString &saleId)
{
    if (!m_context.prompter().confirm(ReceiptCaption, texts::printQuestion()))
        return;
    QString error;
    const std::optional<SaleRecord> sale = m_repository.loadSale(saleId, &error);
    if (!sale) {
        databaseError(texts::queryFailed(), error);
        return;
    }
    CardSaleReceipt receipt;
    receipt.shop = printing::receiptShopTexts(m_context, sale->shop);
    receipt.outDate = sale->outDate;
    receipt.consumeId = sale->consumeId;
    receipt.memberName = sale->memberName;
    receipt.cardId = sale->cardId;
    receipt.salePrice = sale->salePrice;
    receipt.usableAmount = sale->usableAmount;
    receipt.operatorName = m_context.loggedInOperator().loginName;
    printCardSaleReceipt(printing::ReceiptPrinter(m_context), m_context.prompter(), receipt);
}

} // namespace kirn::cards
