#pragma once

#include "windows/SaleRepository.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kirn {
class AppContext;
}

namespace kirn::cards {

// What the operator typed into the sale window.
struct SaleForm
{
    QString cardNumber;
    QString typeName;
    QString listPrice;     // 卡标价
    QString salePrice;     // 卡售价: the money taken at the till, counted in the turnover
    QString usableAmount;  // 卡可用额: the money on the card, the member's balance of record
    QString owed;          // 卡欠款
    QString payType;
    QString manualNumber;
    QStringList salespeople; // 销售员一, 二, 三: 工号 or empty
};

// What the operator typed into the sale correction dialog.
struct SaleCorrection
{
    QString saleId;
    QString listPrice;
    QString salePrice;
    QString usableAmount;
    QString owed;
    QString typeId;
    QString payType;
    QStringList salespeople; // 销售员一, 二, 三: 工号 or empty
};

// Selling member cards, and deleting, correcting and reprinting sales. Every refusal and failure
// has been told to the operator through the prompter when a method returns false or nothing.
//
// A sale writes its card, member and sale rows and issues the card in one transaction that is
// committed only when the card was written (or card work is off, or the card left the reader
// before anything was written): a refused card leaves no half-sold number behind.
class CardSale
{
public:
    explicit CardSale(AppContext &context);

    AppContext &context() const { return m_context; }

    // Enter in the card number box: false (with the message) when the number is taken.
    bool numberIsFree(const QString &cardNumber);

    // Sells the card; the sale number (SailCardID) of the new sale.
    std::optional<QString> sell(const SaleForm &form);

    // Deletes a sale whose card was never used, after the operator confirmed it.
    bool removeSale(const QString &saleId);

    // The sale with its card, for the correction dialog.
    std::optional<SaleRecord> saleForCorrection(const QString &saleId);
    // The card types the correction dialog offers.
    QList<CardTypeChoice> cardTypes();
    // The payment types the correction dialog offers.
    QStringList payTypes();
    // Stores a correction; the member takes the chosen type's name and service discount.
    bool correct(const SaleCorrection &correction);

    // The names the type box offers (vw_cardtype).
    QStringList cardTypeNames();

    // Asks whether to print and prints the receipt of the sale.
    void printReceipt(const QString &saleId);

private:
    bool databaseError(const QString &message, const QString &reason);
    // Every salesperson typed names someone in service (those in `kept` are not asked);
    // otherwise the operator has been told.
    bool salespeopleInService(const QStringList &salespeople, const QStringList &kept);

    AppContext &m_context;
    SaleRepository m_repository;
};

} // namespace kirn::cards
