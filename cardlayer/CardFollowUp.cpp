/*
 * Makes a member's card follow a change to the books. The constructor gives CardInTransaction the
 * card layer only when card work is on and that member's card sits in the reader. write hands the
 * operation on to it. afterFailedCommit and tellIfLeftBehind then turn its outcome into a warning,
 * an error or a note for the operator.
 */
#include "cardlayer/CardFollowUp.h"

#include "app/AppContext.h"
#include "cardlayer/CardLayer.h"

namespace kirn::cards {
namespace {

const QString CardPutBack = QStringLiteral("本次操作没有保存，IC卡已经恢复原样。");
const QString CardKeepsChange = QStringLiteral(
    "本次操作没有保存，但会员卡（卡号：%1）已经改写。\n卡上的余额将在下次用此卡付款或充值时改回系统中的余额。");
const QString LeftBehind = QStringLiteral(
    "会员卡（卡号：%1）不在读卡器中，卡上的余额没有改写。\n卡上仍显示原来的余额，下次用此卡付款或充值时将改写为%2元。");

// The card layer when card work is on and the card numbered `cardNumber` is in its reader.
CardLayer *layerHolding(AppContext &context, const QString &cardNumber)
{
    auto *layer = dynamic_cast<CardLayer *>(context.cardLayer());
    // An empty card number never matches, so a member without a card gets a null layer even when
    // some card is in the reader.
    const bool holds = context.configuration().cardLayerOn() && layer && !cardNumber.isEmpty()
        && layer->cardInReader() == cardNumber;
    return holds ? layer : nullptr;
}

} // namespace

CardFollowUp::CardFollowUp(AppContext &context, const QString &cardNumber)
    : m_context(context)
    , m_cardNumber(cardNumber)
    , m_cardWorkOn(context.configuration().cardLayerOn())
    , m_card(context.homeFolder(), layerHolding(context, cardNumber))
{
}

CardFollowUp::~CardFollowUp() = default;

bool CardFollowUp::write(const QString &operation, const std::function<bool(CardLayer &)> &write,
                         const std::function<bool(CardLayer &)> &putBack)
{
    return m_card.write({operation, write, putBack});
}

void CardFollowUp::afterFailedCommit()
{
    switch (m_card.afterFailedCommit()) {
    case CardInTransaction::AfterFailedCommit::Untouched:
        break;
    case CardInTransaction::AfterFailedCommit::PutBack:
        m_context.prompter().warn(CardPutBack);
        break;
    case CardInTransaction::AfterFailedCommit::KeepsChange:
        m_context.prompter().error(CardKeepsChange.arg(m_cardNumber));
        break;
    }
}

void CardFollowUp::tellIfLeftBehind(Money balance) const
{
    // Only a card left out while card work was on produces the note. A card that took the change,
    // or card work switched off, stays silent.
    if (!m_cardWorkOn || m_card.cardTakesPart())
        return;
    m_context.prompter().inform(LeftBehind.arg(m_cardNumber, balance.toPlainText()));
}

} // namespace kirn::cards
