/*
 * Turns the card's account area to and from bytes: floats as four little-endian IEEE-754 bytes,
 * the card number as zero-padded Latin-1, and the shop number up to its first 0x00 or 0xFF byte.
 * decodeAccountArea reads the bytes from address 32 up to the end of the change record into
 * CardContents, and decode hands the account slice of a full 256-byte image to it. isSaneAmount
 * bounds every account float by MaxAmount, and CardContents::isDamaged uses it to tell an issued
 * card whose figures cannot be trusted.
 */
#include "cardlayer/CardLayout.h"

#include "text/Gbk.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace kirn::cards::layout {
namespace {

// Offset of an address inside the account area.
constexpr int at(int address)
{
    // The area starts at address 32, so Balance (48) lies at offset 16 and IssuedFlag (47) at
    // offset 15.
    return address - AccountArea;
}

float floatAt(const QByteArray &area, int address)
{
    return decodeFloat(area.mid(at(address), FloatSize));
}

} // namespace

bool isSaneAmount(double value)
{
    // isfinite refuses NaN and both infinities; 1e7 or -1e7 passes, 1.00001e7 fails.
    return std::isfinite(value) && std::fabs(value) <= MaxAmount;
}

QByteArray encodeFloat(float value)
{
    quint32 bits = 0;
    // Copies the bit pattern as it is, with no numeric conversion.
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(FloatSize, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

float decodeFloat(const QByteArray &fourBytes)
{
    // A short slice gives 0 instead of reading past its end.
    if (fourBytes.size() < FloatSize)
        return 0;
    const quint32 bits = qFromLittleEndian<quint32>(fourBytes.constData());
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray cardNumberField(const QString &number)
{
    // Only the first six bytes are kept; "12" becomes '1','2' followed by four zero bytes.
    QByteArray field = number.toLatin1().left(CardNumberLength);
    field.append(QByteArray(CardNumberLength - field.size(), '\0'));
    return field;
}

QString cardNumberFromField(const QByteArray &field)
{
    const int end = field.indexOf('\0');
    // A field with no zero byte is a number of all six bytes.
    return QString::fromLatin1(end < 0 ? field : field.left(end));
}

bool AccountValues::isSane() const
{
    // Payments alone must also be non-negative; balance, spending and points may be negative
    // within the bound.
    return isSaneAmount(payments) && payments >= 0 && isSaneAmount(balance) && isSaneAmount(spending)
        && isSaneAmount(points);
}

QByteArray encodeAccountValues(const AccountValues &values)
{
    // 16 bytes in the same order as the old values at ChangeOldValues, so the same encoding serves
    // both the fields and the change record.
    return encodeFloat(values.payments) + encodeFloat(values.balance) + encodeFloat(values.spending)
        + encodeFloat(values.points);
}

bool CardContents::isDamaged() const
{
    // A card that is not issued is never damaged; with a change pending, both the current fields
    // and the old values must be sane.
    return issued && !(accountValues().isSane() && (!changePending || beforeChange.isSane()));
}

CardContents decode(const QByteArray &memory)
{
    // An image shorter than 256 bytes decodes as a blank, unissued card.
    if (memory.size() < MemorySize)
        return CardContents{};
    return decodeAccountArea(memory.mid(AccountArea, AccountAreaLength));
}

CardContents decodeAccountArea(const QByteArray &area)
{
    CardContents c;
    if (area.size() < AccountAreaLength)
        return c;
    c.number = cardNumberFromField(area.mid(at(CardNumber), CardNumberLength));
    // The shop number has no terminator: it ends at the first byte it cannot contain.
    QByteArray shop = area.mid(at(ShopNumber), ShopNumberMaxLength);
    for (int i = 0; i < shop.size(); ++i) {
        const auto b = static_cast<unsigned char>(shop.at(i));
        if (b == 0x00 || b == 0xFF) {
            shop.truncate(i);
            break;
        }
    }
    c.shop = gbk::decode(shop);
    c.issued = area.at(at(IssuedFlag)) == IssuedMark;
    c.payments = floatAt(area, PaymentCount);
    c.balance = floatAt(area, Balance);
    c.usableAmount = floatAt(area, UsableAmount);
    c.spending = floatAt(area, Spending);
    c.points = floatAt(area, Points);
    c.changePending = area.at(at(ChangeMark)) == ChangePending;
    const int old = ChangeOldValues;
    // The old values are decoded whether or not the mark is set; settledValues uses them only
    // while changePending is true.
    c.beforeChange = {floatAt(area, old), floatAt(area, old + FloatSize), floatAt(area, old + 2 * FloatSize),
                      floatAt(area, old + 3 * FloatSize)};
    return c;
}

} // namespace kirn::cards::layout
