/*
 * Converts between the raw bytes of a card's main memory and the account values the program uses.
 * Float fields are copied bit for bit into a 32-bit word and stored little-endian. The card number
 * is a fixed six-byte field padded with zeros. decode reads every account field of a full memory
 * image into a CardContents.
 */
#include "cardlayer/CardLayout.h"

#include "text/Gbk.h"

#include <QtEndian>
#include <cstring>

namespace kirn::cards::layout {

QByteArray encodeFloat(float value)
{
    quint32 bits = 0;
    // memcpy takes the float's bits without any numeric conversion: 1.0f gives 0x3F800000, which
    // is stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(FloatSize, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

float decodeFloat(const QByteArray &fourBytes)
{
    // A slice that is too short decodes as 0 rather than reading past its end.
    if (fourBytes.size() < FloatSize)
        return 0;
    const quint32 bits = qFromLittleEndian<quint32>(fourBytes.constData());
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray cardNumberField(const QString &number)
{
    // Longer numbers are cut to six bytes and shorter ones are padded with zeros, so "AB12"
    // becomes 41 42 31 32 00 00.
    QByteArray field = number.toLatin1().left(CardNumberLength);
    field.append(QByteArray(CardNumberLength - field.size(), '\0'));
    return field;
}

QString cardNumberFromField(const QByteArray &field)
{
    const int end = field.indexOf('\0');
    // A field without a zero byte is taken whole.
    return QString::fromLatin1(end < 0 ? field : field.left(end));
}

CardContents decode(const QByteArray &memory)
{
    CardContents c;
    // An image shorter than the full 256 bytes yields empty contents, with issued false.
    if (memory.size() < MemorySize)
        return c;
    c.number = cardNumberFromField(memory.mid(CardNumber, CardNumberLength));
    // The shop number has no terminator: it ends at the first byte it cannot contain.
    QByteArray shop = memory.mid(ShopNumber, ShopNumberMaxLength);
    for (int i = 0; i < shop.size(); ++i) {
        const auto b = static_cast<unsigned char>(shop.at(i));
        if (b == 0x00 || b == 0xFF) {
            shop.truncate(i);
            break;
        }
    }
    c.shop = gbk::decode(shop);
    c.issued = memory.at(IssuedFlag) == IssuedMark;
    c.payments = decodeFloat(memory.mid(PaymentCount, FloatSize));
    c.balance = decodeFloat(memory.mid(Balance, FloatSize));
    c.usableAmount = decodeFloat(memory.mid(UsableAmount, FloatSize));
    c.spending = decodeFloat(memory.mid(Spending, FloatSize));
    c.points = decodeFloat(memory.mid(Points, FloatSize));
    return c;
}

} // namespace kirn::cards::layout
