/*
 * Turns a StockOutcome into what the operator sees. confirmBelowZero adds one Yes/No step for a
 * short-of-stock result and reruns the caller's own stock action with BelowZero::Allow.
 * tellOutcome then reports whatever came back, so callers use them in that order.
 */
#include "windows/StockPrompts.h"

#include "app/Prompter.h"

namespace kirn::goods::prompts {

StockOutcome confirmBelowZero(Prompter &prompter, const StockOutcome &outcome, const QString &action,
                              const std::function<StockOutcome(BelowZero)> &again)
{
    if (outcome.status != StockOutcome::Status::ShortOfStock)
        return outcome;
    const bool goOn = prompter.confirmDestructive(
        Prompter::applicationTitle(),
        QStringLiteral("库存不足：%1\n仍然%2吗？").arg(outcome.shortGoods.join(QStringLiteral("、")), action));
    return goOn ? again(BelowZero::Allow) : outcome;
}

bool tellOutcome(Prompter &prompter, const StockOutcome &outcome, const QString &doneText)
{
    switch (outcome.status) {
    case StockOutcome::Status::Done:
        // A doneText without %1 is shown as it is, so a caller can pass a fixed text when there is
        // no document number to show.
        prompter.inform(doneText.contains(QLatin1String("%1")) ? doneText.arg(outcome.documentId) : doneText);
        return true;
    case StockOutcome::Status::Refused:
        prompter.warn(outcome.message);
        return false;
    case StockOutcome::Status::ShortOfStock:
        return false; // the operator said no
    case StockOutcome::Status::Failed:
        prompter.error(QStringLiteral("数据保存出错，单据没有保存！\n") + outcome.message);
        return false;
    }
    return false;
}

} // namespace kirn::goods::prompts
