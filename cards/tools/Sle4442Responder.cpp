/*
 * Plays the card side of the vpcd virtual reader for one card of the simulated store. answer
 * separates vpcd's one-byte control messages from command APDUs. An injected status word, when
 * set, replaces the answer to the next APDU. Otherwise command loads the card, hands it to
 * memoryCommand and stores it back when memoryCommand reports a change. Two flags persist across
 * messages, the selected card type and the verified code: a power-off clears both, while a
 * power-on or reset clears only the verification.
 */
#include "Sle4442Responder.h"

#include <QtEndian>

namespace kirn::cards::vicc {
namespace {

// vpcd's control messages.
constexpr char PowerOff = 0x00;
constexpr char PowerOn = 0x01;
constexpr char Reset = 0x02;
constexpr char GetAtr = 0x04;

constexpr quint8 Cla = 0xFF;
constexpr quint8 Sle4442CardType = 0x06;
constexpr int HeaderSize = 5;   // CLA INS P1 P2 and one length byte
constexpr int CodeSize = 3;
constexpr int SecurityMemorySize = 4;

enum Status : quint16 {
    Ok = 0x9000,
    MemoryFailure = 0x6581,
    WrongLength = 0x6700,
    NotAllowed = 0x6985,        // no card type selected yet
    NotSupported = 0x6A81,      // the card is not one the selected type can drive
    WrongAddress = 0x6B00,
    UnknownInstruction = 0x6D00,
    UnknownClass = 0x6E00,
};

QByteArray statusWord(quint16 status)
{
    QByteArray sw(2, '\0');
    qToBigEndian(status, sw.data());
    return sw;
}

quint8 byteAt(const QByteArray &bytes, int index)
{
    return quint8(bytes.at(index));
}

// The protection memory as the chip reads it out: 32 bits, least significant first, a bit
// cleared for every protected byte.
QByteArray protectionBits(const SimulatedCard &card)
{
    // All bits start set, meaning nothing is protected. A protected address 10 clears bit 2 of
    // byte 1, leaving FB there.
    QByteArray bits(SecurityMemorySize, char(0xFF));
    for (int address = 0; address < SimulatedCard::ProtectedAreaSize; ++address) {
        if (card.isProtected(address))
            bits[address / 8] = char(byteAt(bits, address / 8) & ~(1u << (address % 8)));
    }
    return bits;
}

} // namespace

Sle4442Responder::Sle4442Responder(SimulatedCardStore &store, QString cardName)
    : m_store(store)
    , m_cardName(std::move(cardName))
{
}

QByteArray Sle4442Responder::answerToReset() const
{
    const auto card = m_store.load(m_cardName);
    if (!card)
        return {};
    const QByteArray chipAtr = card->chip() == SimulatedCard::Chip::Sle4442 ? QByteArray::fromHex("A2131091")
                                                                            : QByteArray::fromHex("92231091");
    return QByteArray::fromHex("3B04") + chipAtr;
}

std::optional<QByteArray> Sle4442Responder::answer(const QByteArray &message)
{
    if (message.size() == 1) {
        switch (message.at(0)) {
        case PowerOff:
            // Power-off also forgets the selected card type, so the next session must select it
            // again. Power-on and reset keep the type.
            m_typeSelected = false;
            endVerification();
            return std::nullopt;
        case PowerOn:
        case Reset:
            endVerification();
            return std::nullopt;
        case GetAtr:
            return answerToReset();
        default:
            return std::nullopt;
        }
    }
    // The injected status is used once and then cleared, and it answers any APDU, even one that
    // would fail the length or class checks.
    if (m_injectedStatus) {
        const quint16 status = *m_injectedStatus;
        m_injectedStatus.reset();
        return statusWord(status);
    }
    return command(message);
}

QByteArray Sle4442Responder::command(const QByteArray &apdu)
{
    if (apdu.size() < HeaderSize)
        return statusWord(WrongLength);
    if (byteAt(apdu, 0) != Cla)
        return statusWord(UnknownClass);
    // The card is loaded afresh for every command, so no copy of it is held between messages.
    auto card = m_store.load(m_cardName);
    if (!card)
        return statusWord(MemoryFailure);
    bool changed = false;
    const QByteArray response = memoryCommand(*card, apdu, &changed);
    // When the save fails, the command's own response is dropped and 65 81 is returned, although
    // the command already ran on the loaded copy.
    if (changed && !m_store.save(m_cardName, *card))
        return statusWord(MemoryFailure);
    return response;
}

QByteArray Sle4442Responder::memoryCommand(SimulatedCard &card, const QByteArray &apdu, bool *changed)
{
    const quint8 ins = byteAt(apdu, 1);
    const quint8 p1 = byteAt(apdu, 2);
    const quint8 p2 = byteAt(apdu, 3);
    const int length = byteAt(apdu, 4);
    const QByteArray data = apdu.mid(HeaderSize);
    // Case 2 commands carry only Le; case 3 commands carry Lc and exactly that much data.
    const bool readsData = ins == 0xB0 || ins == 0xB1 || ins == 0xB2;
    // For example, FF D0 00 20 06 must carry exactly six data bytes, while FF B0 00 20 06 must
    // carry none, because its last byte is the expected length.
    if ((readsData && !data.isEmpty()) || (!readsData && data.size() != length))
        return statusWord(WrongLength);

    if (ins == 0xA4) {
        if (p1 != 0 || p2 != 0 || length != 1)
            return statusWord(WrongLength);
        m_typeSelected = byteAt(data, 0) == Sle4442CardType;
        return statusWord(m_typeSelected ? Ok : NotSupported);
    }
    // Unknown instructions are refused before the type check, so they get 6D 00 even when no type
    // is selected.
    const bool known = readsData || ins == 0xD0 || ins == 0xD1 || ins == 0x20 || ins == 0xD2;
    if (!known)
        return statusWord(UnknownInstruction);
    if (!m_typeSelected)
        return statusWord(NotAllowed);
    if (card.chip() != SimulatedCard::Chip::Sle4442)
        return statusWord(NotSupported);

    switch (ins) {
    case 0xB0: {   // read main memory; 00 reads all 256 bytes
        // A length byte of 0 stands for 256, so FF B0 00 00 00 reads the whole memory from address
        // 0.
        const int count = length == 0 ? SimulatedCard::MemorySize : length;
        if (p1 != 0 || !SimulatedCard::inRange(p2, count))
            return statusWord(WrongAddress);
        return card.read(p2, count) + statusWord(Ok);
    }
    case 0xB1: {   // read security memory
        if (p1 != 0 || p2 != 0 || length != SecurityMemorySize)
            return statusWord(WrongAddress);
        QByteArray security(1, char(card.errorCounter()));
        // Until the code is verified, the three code bytes read back as zeros.
        security += m_verified ? card.psc() : QByteArray(CodeSize, '\0');
        return security + statusWord(Ok);
    }
    case 0xB2:     // read protection memory
        if (p1 != 0 || p2 != 0 || length != SecurityMemorySize)
            return statusWord(WrongAddress);
        return protectionBits(card) + statusWord(Ok);
    case 0xD0:     // update main memory, byte by byte as the chip does
        if (p1 != 0 || !SimulatedCard::inRange(p2, length))
            return statusWord(WrongAddress);
        if (m_verified) {
            // Each byte goes through update separately, and changed is set only if some update
            // reports a change. An unverified write therefore leaves the file untouched and still
            // answers 90 00.
            for (int i = 0; i < length; ++i)
                *changed |= card.update(p2 + i, data.mid(i, 1));
        }
        return statusWord(Ok);
    case 0xD1:     // write protection memory
        // The range is checked against the protected area: p2 10 with 4 bytes ends at 14 and
        // passes, while p2 30 with 4 bytes is refused.
        if (p1 != 0 || p2 + length > SimulatedCard::ProtectedAreaSize)
            return statusWord(WrongAddress);
        if (m_verified) {
            card.protect(p2, data);
            *changed = true;
        }
        return statusWord(Ok);
    case 0x20:     // present the code
        if (p1 != 0 || p2 != 0 || length != CodeSize)
            return statusWord(WrongLength);
        // The card is saved after every presentation, whatever its result, so the error counter
        // that comparePsc leaves is kept. A counter of 7 gives the status 90 07.
        m_verified = card.comparePsc(data);
        *changed = true;
        return statusWord(quint16(0x9000 | card.errorCounter()));
    case 0xD2:     // change the code
        // Changing the code requires P2 to be 1 and a length of three; anything else is refused
        // with 6B 00.
        if (p1 != 0 || p2 != 1 || length != CodeSize)
            return statusWord(WrongAddress);
        if (m_verified) {
            card.changePsc(data);
            *changed = true;
        }
        return statusWord(Ok);
    default:
        return statusWord(UnknownInstruction);
    }
}

} // namespace kirn::cards::vicc
