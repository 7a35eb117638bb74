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

// The record of an account change being written. Before a payment or top-up touches the
// account fields, the card layer stores their old values at 65 and then sets the mark at 64;
// once every new value is written and read back it clears the mark. While the mark is set the
// card counts as holding the old values, and the next write to the card puts them back first,
// so a card pulled half-way is never left with a change applied in part or counted twice.
inline constexpr int ChangeMark = 64;
inline constexpr int ChangeOldValues = 65;  // four floats: payments, balance, spending, points

inline constexpr char IssuedMark = '1';
inline constexpr char ChangePending = 'P';
inline constexpr char ChangeDone = '\0';
inline constexpr int FloatSize = 4;

// The part of the memory the program reads and writes, from the card number to the end of the
// change record; read in one piece.
inline constexpr int AccountArea = CardNumber;
inline constexpr int AccountAreaLength = ChangeOldValues + 4 * FloatSize - AccountArea;

// Amounts a card may hold: a balance, spending or points figure beyond ten million (either
// sign; a negative balance is a debt) is taken for a damaged card, and no such value is ever
// written.
inline constexpr double MaxAmount = 1e7;
bool isSaneAmount(double value);

// The four bytes a float field holds: IEEE-754 single precision, little-endian.
QByteArray encodeFloat(float value);
float decodeFloat(const QByteArray &fourBytes);

// The card-number field of a number that fits (at most six single-byte characters).
QByteArray cardNumberField(const QString &number);
// The number in a card-number field: the bytes up to the first zero byte.
QString cardNumberFromField(const QByteArray &field);

// The account fields a payment or top-up changes.
struct AccountValues
{
    float payments = 0;
    float balance = 0;
    float spending = 0;
    float points = 0;

    bool operator==(const AccountValues &) const = default;
    bool isSane() const;
};

QByteArray encodeAccountValues(const AccountValues &values);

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
    // An unfinished change: the fields above may hold part of it, `beforeChange` is what the
    // card counts as holding.
    bool changePending = false;
    AccountValues beforeChange;

    AccountValues accountValues() const { return {payments, balance, spending, points}; }
    // What the card counts as holding: the values before an unfinished change, else the fields.
    AccountValues settledValues() const { return changePending ? beforeChange : accountValues(); }
    // An issued card whose account cannot be trusted (a value that is not a number or beyond
    // MaxAmount, a negative payment count).
    bool isDamaged() const;
};

// Decodes a whole memory image (256 bytes) or the account area alone (AccountAreaLength bytes
// read from AccountArea).
CardContents decode(const QByteArray &memory);
CardContents decodeAccountArea(const QByteArray &area);

} // namespace kirn::cards::layout
