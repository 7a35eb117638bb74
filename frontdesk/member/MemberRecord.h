#pragma once

#include "bill/BillTypes.h"

#include <QString>

namespace kirn::frontdesk {

// The account figures of a member that payments and their reversal change (table Member).
struct MemberFigures
{
    Money remainSum;           // MemberRemainSuM: the balance of record
    Money consumeAllMoney;     // MemberConsumeAllMoney
    Money serverConsumeMoney;  // MemberServerConsumeMoney
    Money goodsConsumeMoney;   // MemberGoodsConsumeMoney
    int cent = 0;                   // MemberCent: points
    int consumeCount = 0;           // MemberConsumeCount: paid bills, whatever paid them
    QString lasterTime;             // MemberLasterTime: day of the last paid bill

    bool operator==(const MemberFigures &) const = default;
};

// The member row the front desk shows and charges, found by card number.
struct MemberRecord
{
    QString memberId;       // MemberID: the key the member's row is written by
    QString name;           // MemberName
    QString cardId;         // MemberCardID
    QString cardType;       // MemberCardType
    QString picture;        // MemberPicture: path of the photo file
    QString memo;           // MBMEMO
    QString password;       // MemberPassword, stored form
    bool inUse = false;     // MemberUseState: false once the card was reported lost
    double oweMoney = 0;    // owemoney
    MemberDiscounts discounts;
    MemberFigures figures;

    BillMember billMember() const { return BillMember{name, discounts, cardId}; }
};

} // namespace kirn::frontdesk
