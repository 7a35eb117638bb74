/*
 * Carries out a loss report or an unblock for one member. offerChange and nobodyFound answer a
 * grid search, warning the operator where needed. apply reads the member's stored state again
 * inside a transaction and refuses if the state already matches the target. Otherwise it sets the
 * state and writes a log entry, then commits. All warning and log wording comes from textsOf,
 * chosen by the Change given at construction.
 */
#include "windows/CardUseState.h"

#include "app/AppContext.h"
#include "windows/CardRecords.h"
#include "windows/CardTexts.h"

namespace kirn::cards {
namespace {

const QString NobodyFound = QStringLiteral("没有此姓名的会员!");
const QString ChangeFailed = QStringLiteral("数据保存出错，卡状态没有改变！");

// Wording for one kind of change; each Change has a single static instance, so the returned
// reference stays valid.
struct ChangeTexts
{
    QString alreadyFound;    // the search found the card already in the target state
    QString alreadyApplied;  // the change was asked for a card already in the target state
    QString logType;
    QString logMemo;         // %1: the card number
};

const ChangeTexts &textsOf(CardUseState::Change change)
{
    static const ChangeTexts lost{QStringLiteral("此卡已经挂失处理！"), QStringLiteral("此卡已经挂失！系统中已经不能使用！"),
                                  QStringLiteral("卡挂失"), QStringLiteral("卡号：%1挂失")};
    static const ChangeTexts unblocked{QStringLiteral("此卡不是挂失状态，不要解失处理！"),
                                       QStringLiteral("此卡不是处于挂失状态！系统中已经能使用！"),
                                       QStringLiteral("卡解失"), QStringLiteral("卡号：%1解失")};
    // Any Change other than ReportLost gets the unblock wording.
    return change == CardUseState::Change::ReportLost ? lost : unblocked;
}

} // namespace

CardUseState::CardUseState(AppContext &context, Change change)
    : m_context(context)
    , m_change(change)
    , m_repository(context.database())
{
}

bool CardUseState::offerChange(bool inUse)
{
    // Example: for ReportLost the target is false, so a card found in use (true) may be reported
    // lost, while one already false gets the alreadyFound warning.
    if (inUse != targetInUse())
        return true;
    m_context.prompter().warn(textsOf(m_change).alreadyFound);
    return false;
}

void CardUseState::nobodyFound()
{
    m_context.prompter().warn(NobodyFound);
}

bool CardUseState::apply(const QString &memberId)
{
    const ChangeTexts &wording = textsOf(m_change);
    QString error;
    ScopedTransaction transaction(m_context.database());
    if (!transaction.started()) {
        m_context.prompter().error(texts::withReason(ChangeFailed, transaction.startError()));
        return false;
    }
    // The state as stored now, not as the grid showed it.
    const auto holder = m_repository.holder(memberId, &error);
    // Two layers: an empty outer optional means the query failed and error holds why; an empty
    // inner one means the member row is gone, which gets its own reason.
    if (!holder || !holder->has_value()) {
        m_context.prompter().error(texts::withReason(ChangeFailed, holder ? QStringLiteral("会员%1已不存在").arg(memberId) : error));
        return false;
    }
    // Checked again because another desk may have made the same change since the search; the
    // operator then gets a warning, not an error.
    if ((*holder)->inUse == targetInUse()) {
        m_context.prompter().warn(wording.alreadyApplied);
        return false;
    }
    // The log is written only after the update succeeded, and the commit runs only when both did;
    // && stops at the first failure, whose text is left in error.
    const bool stored = m_repository.setInUse(memberId, targetInUse(), &error)
        && m_context.writeLog(wording.logType, wording.logMemo.arg((*holder)->cardId), &error)
        && transaction.commit(&error);
    if (!stored) {
        m_context.prompter().error(texts::withReason(ChangeFailed, error));
        return false;
    }
    return true;
}

} // namespace kirn::cards
