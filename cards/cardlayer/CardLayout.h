#pragma once

#include <QByteArray>
#include <QString>

// Where the program keeps a member's account on the card's 256-byte main memory. Everything
// below address 32 stays as the card was delivered.
namespace kirn::cards::layout {

inline constexpr int MemorySize = 256;

inline constexpr int CardNumber = 32;       // card number, single-byte characters, zero-padded
inline constexpr int CardNumberLength = 6;
inline constexpr int ShopNumber = 38;       // the shop's PointID, no terminator
inline constexpr int ShopNumberMaxLength = 4;
inline constexpr int PaymentCount = 42;     // float: card payments made
inline constexpr int IssuedFlag = 47;       // the character '1' once the system issued the card
inline constexpr int Balance = 48;          // float: money on the card
inline constexpr int UsableAmount = 52;     // float: written once at issue
inline constexpr int Spending = 56;         // float: money spent from the card
inline constexpr int Points = 60;           // float: the member's points

inline constexpr char IssuedMark = '1';
inline constexpr int FloatSize = 4;

// The four bytes a float field holds: IEEE-754 single precision, little-endian.
QByteArray encodeFloat(float value);
float decodeFloat(const QByteArray &fourBytes);

// The card-number field of a number that fits (at most six single-byte characters).
QByteArray cardNumberField(const QString &number);
// The number in a card-number field: the bytes up to the first zero byte.
QString cardNumberFromField(const QByteArray &field);

// The account fields of a card's memory, for display and checks.
struct CardContents
{
    QString number;
    QString shop;
    bool issued = false;
    float payments = 0;
    float balance = 0;
    float usableAmount = 0;
    float spending = 0;
    float points = 0;
};

CardContents decode(const QByteArray &memory);

} // namespace kirn::cards::layout
