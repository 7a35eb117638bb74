#include "cardlayer/CardFollowUp.h"

#include "app/AppContext.h"
#include "cardlayer/CardLayer.h"

namespace kirn::cards {
namespace {

const QString LeftBehind = QStringLiteral(
    "会员卡（卡号：%1）不在读卡器中，卡上的余额没有改写。\n卡上仍显示原来的余额，下次用此卡付款或充值时将改写为%2元。");

} // namespace

CardFollowUp::CardFollowUp(AppContext &context, const QString &cardNumber)
    : m_context(context)
    , m_cardNumber(cardNumber)
    , m_cardWorkOn(context.configuration().cardLayerOn())
{
    auto *layer = dynamic_cast<CardLayer *>(context.cardLayer());
    if (m_cardWorkOn && layer && !cardNumber.isEmpty() && layer->cardInReader() == cardNumber)
        m_layer = layer;
}

CardFollowUp::~CardFollowUp() = default;

bool CardFollowUp::write(const QString &operation, const std::function<bool(CardLayer &)> &write)
{
    if (!m_layer)
        return true;
    m_note.emplace(m_context.homeFolder(), operation);
    return write(*m_layer);
}

void CardFollowUp::tellIfLeftBehind(double balance) const
{
    if (!m_cardWorkOn || m_layer)
        return;
    m_context.prompter().inform(LeftBehind.arg(m_cardNumber, QString::number(balance, 'f', 2)));
}

} // namespace kirn::cards
