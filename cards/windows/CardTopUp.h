#pragma once

#include "windows/TopUpRepository.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kirn {
class AppContext;
}

namespace kirn::cards {

// What the operator typed into the top-up boxes.
struct TopUpForm
{
    QString amount;          // 金额
    QString repeatedAmount;  // 充值金额验证
    QString reward;          // 奖励
    QString points;          // 积分
    QString memo;            // 备注
    QString payType;         // 付款方式
    QString salesperson;     // 销售员: 工号 or empty
};

// The box a refused top-up sends the operator back to.
enum class TopUpField { None, PayType, Amount, RepeatedAmount, Reward, Points, Salesperson };

// What the operator typed into the top-up correction dialog.
struct TopUpCorrection
{
    QString id;
    QString amount;
    QString payType;
    QString date;
    QString salesperson;     // 销售员: 工号 or empty
};

// What "读卡" found on the card in the reader.
struct CardInReader
{
    QString number;
    std::optional<float> balance;   // nothing when the code was refused or the balance unreadable
};

// Topping up member cards, and correcting, deleting and reprinting top-ups. Every refusal and
// failure has been told to the operator through the prompter when a method returns false or
// nothing.
//
// A top-up stores its row and the member's new debt, balance and points in one transaction and
// commits it only after the card took the money: the card's balance is read and raised within
// one card access, so it never rests on an earlier reading of another card.
class CardTopUp
{
public:
    explicit CardTopUp(AppContext &context);

    AppContext &context() const { return m_context; }

    // "确定": the member with this card number whose card may be used.
    std::optional<TopUpMember> findMember(const QString &cardNumber);

    // "读卡": the card number and the balance on the card.
    std::optional<CardInReader> readCard();

    // "充值": tops up the member's account and card; the top-up number (Card_AddReduceID). On a
    // refused input `focus` names the box to correct.
    std::optional<QString> topUp(const TopUpMember &member, const TopUpForm &form, TopUpField *focus = nullptr);

    // Asks whether to print; then brings the member's balance back to the sum of his movements
    // and prints the receipt of the top-up.
    void printReceipt(const QString &topUpId);

    std::optional<TopUpRecord> topUpForCorrection(const QString &id);
    QStringList payTypes();
    // Stores the correction; the member's balance follows the corrected amount.
    bool correct(const TopUpCorrection &correction);
    // Deletes the top-up after the operator confirmed it; the member's balance follows.
    bool remove(const QString &id);

private:
    bool databaseError(const QString &message, const QString &reason);
    bool refuse(const QString &message, TopUpField field, TopUpField *focus);
    // The salesperson typed names someone in service (or is the one the top-up names already);
    // otherwise the operator has been told.
    bool salespersonInService(const QString &salesperson, const QString &kept);

    AppContext &m_context;
    TopUpRepository m_repository;
};

} // namespace kirn::cards
