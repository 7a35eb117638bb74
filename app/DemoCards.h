#pragma once

#include <QString>

// The cards of a demo shop: the simulated reader of its home folder holds a member's card,
// issued with the member's account of record and inserted, and a blank card for a card sale.
namespace kirn::demo {

inline constexpr auto MemberCardName = "member-1001";   // the card file of the member's card
inline constexpr auto BlankCardName = "blank";          // the blank card, for 售会员卡
inline constexpr auto MemberCardNumber = "1001";        // the member whose card it is (王丽)
inline constexpr auto MemberPassword = "123456";        // every demo member's password

// Makes both cards in the home folder's card store and puts the member's card into the
// reader. The member's card carries the member's balance, points, card payments and spending
// as the demo database holds them, the shop number and the shop's code, like a card the
// program issued; the blank card carries the blank code of the key file. Existing cards of the
// same names are kept. False with the reason.
bool createDemoCards(const QString &homeFolder, QString *error);

// What the demo's first start tells the operator: the two cards, which one is in the reader and
// how to change cards with kirn-card. Mentions how to switch the reader on when the home's
// configuration has it off.
QString demoCardsNote(const QString &homeFolder);

} // namespace kirn::demo
