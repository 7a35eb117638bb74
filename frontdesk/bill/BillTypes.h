#pragma once

#include "text/Money.h"

#include <QString>
#include <optional>

namespace kirn::frontdesk {

// The customer name of every walk-in bill; pricing and checkout tell bills apart by it.
inline QString walkInCustomerName() { return QStringLiteral("散客"); }

// The reserved payment type of a payment from the member's card, the only one that pays from a
// card. Every other type, the built-in "现金" and "银联" and any a shop adds, is money taken at
// the till.
inline QString cardPaymentTypeName() { return QStringLiteral("卡付"); }
// The payment type a new walk-in bill starts with.
inline QString cashPaymentTypeName() { return QStringLiteral("现金"); }

// Bill header, one row of Consume, with the columns the front desk fills in.
struct BillHeader
{
    QString consumeId;      // ConsumeID: "ZD" + eight digits
    QString consumeName;    // ConsumeName: "散客" or the member's name
    QString cardId;         // CardID: the card that paid, set by a card payment
    QString memberCard;     // MemberCardNo: card number of the member the bill was opened for
    QString manualNumber;   // ConsumeManID: number of the paper bill
    QString date;           // ConsumeDate "YYYY-MM-DD"
    QString beginTime;      // ConsumeBeginTime "HH:MM:SS"
    QString endTime;        // ConsumeEndTime, set when paid
    Money money;            // ConsumeMoney
    Money serverMoney;      // ConsumeServerMoney
    Money goodsMoney;       // ConsumeGoodsMoney
    std::optional<double> discount; // ConsumeDiscount; empty on a member bill until paid
    Money ticket;           // ConsumeTicket: coupon
    Money cash;             // ConsumeCash: cash part
    QString payTypeName;    // PayTypeName
    bool paid = false;      // ConsumePayBoolean
    QString flag;           // Consumeflag: "0" walk-in, "1" member
    QString operatorId;     // OperatorID: permission group of the operator who opened it
    QString jmsId;          // JMSID: shop number of the desk that opened the bill
    // What the cashier took for a cash payment and gave back, as the checkout showed them. Never
    // stored: a bill read from the database has neither.
    std::optional<Money> received;
    std::optional<Money> change;

    bool isWalkIn() const { return consumeName == walkInCustomerName(); }
    // The member's card: the one the bill was opened for, else (older bills) the one that paid.
    QString memberCardNumber() const { return memberCard.isEmpty() ? cardId : memberCard; }
};

// One service line, one row of ServerConsume.
struct BillLine
{
    QString lineId;        // ServerconsumeID: "FW" + eight digits
    QString consumeId;     // ConsumeID of the bill
    QString serverId;      // ServerID
    QString serTypeId;     // SerTypeID
    QString serverName;    // ServerName
    QString date;          // ServerconDATE
    Money listPrice;       // ServerPrice (标价)
    int quantity = 1;      // ServerNumber
    double discount = 100; // discount, percent
    Money salePrice;       // ServerSailPrcie (售价), per unit
    Money amount;          // Servermoney (服务金额)
    QString jmsId;         // JMSID
    QString employeeId;    // EmployeeID: the stylist (工号)
    QString assistantId;   // AssistantID: the assistant, if any
    bool designated = false; // Designated: the customer asked for this stylist (指定)

    bool operator==(const BillLine &) const = default;
};

// One goods line, one row of GoodsConsume: a retail product sold with the bill. Like a service
// line it carries its own discount; its seller (工号) earns the goods commission.
struct GoodsLine
{
    QString lineId;        // GoodsconsumeID: "CP" + eight digits
    QString consumeId;     // ConsumeID of the bill
    QString goodsId;       // GoodsID
    QString goodsName;     // GoodsName
    Money listPrice;       // GoodsPrice (标价)
    int quantity = 1;      // GoodsNumber
    double discount = 100; // discount, percent
    Money salePrice;       // GoodsSailPrice (售价), per unit
    Money amount;          // Goodsmoney (产品金额)
    QString employeeId;    // EmployeeID: who sold it (工号)
    QString jmsId;         // JMSID

    bool operator==(const GoodsLine &) const = default;
};

// The sums the front desk keeps over the lines of a bill and hands to checkout. Treatment and
// nursing are never fed by the front desk, but every formula includes them.
struct BillSums
{
    Money service;    // sum of the service lines' amounts
    Money list;       // sum of the service lines' unit list prices (quantity not applied)
    Money goods;      // sum of the goods lines' amounts, each after its own discount
    Money treatment;
    Money nursing;
};

// A member's discounts in percent (100 = full price).
struct MemberDiscounts
{
    double service = 100;   // MemberDiscount
    double goods = 100;     // MemberconGoodsdis
    double treatment = 100; // MemberconTreatdis
    double nursing = 100;   // MemberconNursedis
};

// What a member bill needs of the member row current in the front-desk window.
struct BillMember
{
    QString name;           // MemberName
    MemberDiscounts discounts;
    QString cardId;         // MemberCardID: ties the bill to this member
};

} // namespace kirn::frontdesk
