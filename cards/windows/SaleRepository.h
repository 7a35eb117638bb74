#pragma once

#include "text/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kirn::cards {

// A card type as a sale copies it into the card and the member (table ICcardType).
struct CardTypeValues
{
    QString id;          // ICcardTypeID
    QString name;        // ICcardTypeName
    int cent = 0;        // starting points
    double normaldis = 100;
    double goodsdis = 100;
    double treatdis = 100;
    double nursedis = 100;
};

// A card type as the lists of the sale windows offer it (view vw_cardtype).
struct CardTypeChoice
{
    QString id;
    QString name;
    double serviceDiscount = 100;
};

// Who sold a card (销售员一, 二, 三: their 工号, empty for nobody) and the commission each earned
// on the sale (CardSailer.Sailer1–3, Expound1–3), in the same order.
struct SaleSalespeople
{
    QStringList ids;
    std::vector<Money> commissions;
};

// Everything one sale writes: the card, the member under the card's number and the sale row.
struct NewSale
{
    QString cardNumber;
    CardTypeValues type;
    Money listPrice;          // ICcardPrice
    Money salePrice;          // ICcardSailPrice, the money taken at the till
    Money usableAmount;       // ICUseMoney, the money the card holds: the member's starting balance
    Money owed;               // icown, also the member's debt
    QString payType;
    QString manualNumber;
    QString date;             // "YYYY-MM-DD"
    QString pointId;          // the shop number of the parameters
    QString memberPassword;   // stored form
    QString consumeId;        // "ZD" number
    QString saleId;           // "SK" number
    SaleSalespeople salespeople;
};

// A sale row with the card it sold.
struct SaleRecord
{
    QString saleId;        // SailCardID
    QString consumeId;     // ConsumeID
    QString manualNumber;  // SailCardManID
    QString cardId;        // CardID
    QString memberName;    // MemberName
    QString saleDate;      // Sailcarddate
    QString payType;       // paytype
    bool cardFound = false;
    QString typeId;        // ICcardTypeID
    QString outDate;       // ICOutDate
    Money listPrice;       // ICcardPrice
    Money salePrice;       // ICcardSailPrice
    Money usableAmount;    // ICUseMoney
    Money owed;            // icown
    SaleSalespeople salespeople;
    QString shop;          // ICcard.JMSID: the shop that issued the card
};

// A correction of a sale: the card's prices and type, the sale's payment type.
struct SaleChange
{
    QString saleId;
    QString cardId;
    Money listPrice;
    Money salePrice;
    Money usableAmount;
    Money owed;
    CardTypeChoice type;
    QString payType;
    SaleSalespeople salespeople;
};

// Reads and writes the rows of card sales: ICcard, Member, CardSailer. Every value is bound;
// callers hold the transaction.
class SaleRepository
{
public:
    explicit SaleRepository(QSqlDatabase db);

    // The type with that name; an empty optional inside when there is none. Nothing when the
    // query fails.
    std::optional<std::optional<CardTypeValues>> cardTypeNamed(const QString &name, QString *error) const;
    // Every card type of vw_cardtype, in code order.
    std::optional<QList<CardTypeChoice>> cardTypes(QString *error) const;

    // The card, the member and the sale row.
    bool insertSale(const NewSale &sale, QString *error) const;

    std::optional<SaleRecord> loadSale(const QString &saleId, QString *error) const;

    // Whether bills were paid with the card, or top-ups made to it.
    std::optional<bool> hasBills(const QString &card, QString *error) const;
    std::optional<bool> hasTopUps(const QString &card, QString *error) const;

    // The member, the card and the sale rows of the card.
    bool deleteSale(const QString &card, QString *error) const;

    // The card's prices and type, the sale's payment type and salespeople with their
    // commission, and the member's card type and service discount.
    bool changeSale(const SaleChange &change, QString *error) const;

private:
    QSqlDatabase m_db;
};

} // namespace kirn::cards
