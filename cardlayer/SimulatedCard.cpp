/*
 * Models an SLE4442 or SLE4428 memory card in memory: main memory, a protection bit mask over the
 * first ProtectedAreaSize bytes, a security code and an error counter. blank builds a card as
 * delivered. comparePsc, update and protect apply the chip's rules for codes, tries and protected
 * bytes. toJson and fromJson round-trip the card as text, and fromJson rejects any malformed
 * field.
 */
#include "cardlayer/SimulatedCard.h"

#include "cardlayer/CardDevice.h"

#include <QJsonValue>
#include <bit>

namespace kirn::cards {
namespace {

const QString ChipKey = QStringLiteral("chip");
const QString MemoryKey = QStringLiteral("memory");
const QString ProtectionKey = QStringLiteral("protection");
const QString PscKey = QStringLiteral("psc");
const QString CounterKey = QStringLiteral("errorCounter");

QString chipName(SimulatedCard::Chip chip)
{
    // Every chip other than Sle4442 is written as SLE4428; fromJson maps both names back.
    return chip == SimulatedCard::Chip::Sle4442 ? QStringLiteral("SLE4442") : QStringLiteral("SLE4428");
}

bool isHexText(const QString &text)
{
    // Empty text passes; callers check the length themselves.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return true;
}

} // namespace

QByteArray SimulatedCard::answerToReset()
{
    return QByteArray::fromHex("A2131091");
}

SimulatedCard SimulatedCard::blank(const QByteArray &pscBytes, Chip chip)
{
    SimulatedCard card;
    card.m_chip = chip;
    // Unwritten bytes read as FF, as on a delivered card.
    card.m_memory = QByteArray(MemorySize, char(0xFF));
    const QByteArray atr = answerToReset();
    card.m_memory.replace(0, atr.size(), atr);
    // Manufacturer and application identifiers as delivered.
    card.m_memory.replace(4, 4, QByteArray::fromHex("FFFFD276"));
    card.m_memory.replace(8, 8, QByteArray::fromHex("0000570002000000"));
    // Sets one protection bit per ATR byte; for the four ATR bytes the mask becomes 0xF.
    for (int i = 0; i < atr.size(); ++i)
        card.m_protection |= 1u << i;
    card.m_psc = pscBytes;
    return card;
}

int SimulatedCard::triesLeft() const
{
    // Each set bit is one try left: a counter of 0b101 gives 2.
    return std::popcount(static_cast<unsigned>(m_errorCounter));
}

bool SimulatedCard::isProtected(int address) const
{
    // The range is checked before shifting, so the shift never reaches past the mask.
    return address >= 0 && address < ProtectedAreaSize && (m_protection >> address) & 1u;
}

bool SimulatedCard::comparePsc(const QByteArray &pscBytes)
{
    // A locked card compares nothing and keeps its counter at zero.
    if (m_errorCounter == 0)
        return false;
    // The chip clears a counter bit before it compares, so pulling the card cannot save a try.
    m_errorCounter &= static_cast<quint8>(m_errorCounter - 1);
    if (pscBytes != m_psc)
        return false;
    // A right code restores all three tries.
    m_errorCounter = FullErrorCounter;
    return true;
}

bool SimulatedCard::update(int address, const QByteArray &bytes)
{
    if (!inRange(address, int(bytes.size())))
        return false;
    for (int i = 0; i < bytes.size(); ++i) {
        // A protected byte may be rewritten with its current value. Any differing protected byte
        // rejects the whole update before a single byte changes.
        if (isProtected(address + i) && m_memory.at(address + i) != bytes.at(i))
            return false;
    }
    m_memory.replace(address, bytes.size(), bytes);
    return true;
}

bool SimulatedCard::protect(int address, const QByteArray &bytes)
{
    // Bounds are checked without adding address and size, so large values cannot wrap around.
    if (address < 0 || address > ProtectedAreaSize || bytes.size() > ProtectedAreaSize - address)
        return false;
    bool all = true;
    for (int i = 0; i < bytes.size(); ++i) {
        // A byte becomes protected only where the given value matches memory. Matching bytes are
        // protected even when others fail, and the result is then false.
        if (m_memory.at(address + i) == bytes.at(i))
            m_protection |= 1u << (address + i);
        else
            all = false;
    }
    return all;
}

QJsonObject SimulatedCard::toJson() const
{
    return QJsonObject{
        {ChipKey, chipName(m_chip)},
        {MemoryKey, QString::fromLatin1(m_memory.toHex())},
        {ProtectionKey, QString::number(m_protection, 16)},
        {PscKey, psc::toText(m_psc)},
        {CounterKey, int(m_errorCounter)},
    };
}

std::optional<SimulatedCard> SimulatedCard::fromJson(const QJsonObject &json)
{
    SimulatedCard card;
    const QString chip = json.value(ChipKey).toString();
    if (chip == chipName(Chip::Sle4442))
        card.m_chip = Chip::Sle4442;
    else if (chip == chipName(Chip::Sle4428))
        card.m_chip = Chip::Sle4428;
    else
        return std::nullopt;
    // Every character must be a hex digit: QByteArray::fromHex would skip any other and read
    // the rest of the memory shifted by half a byte.
    const QString memory = json.value(MemoryKey).toString();
    if (memory.size() != MemorySize * 2 || !isHexText(memory))
        return std::nullopt;
    card.m_memory = QByteArray::fromHex(memory.toLatin1());
    const QString protection = json.value(ProtectionKey).toString();
    // Accepts only 1 to 8 plain hex digits, so the mask fits 32 bits and toUInt's result is used
    // only for such text.
    const bool hexProtection = !protection.isEmpty() && protection.size() <= 8 && isHexText(protection);
    bool ok = false;
    card.m_protection = protection.toUInt(&ok, 16);
    ok = ok && hexProtection;
    const auto code = psc::toBytes(json.value(PscKey).toString());
    // A missing or non-integer value becomes -1 and is rejected; only 0 to 7 is accepted.
    const int counter = json.value(CounterKey).toInt(-1);
    if (card.m_memory.size() != MemorySize || !ok || !code || counter < 0 || counter > FullErrorCounter)
        return std::nullopt;
    card.m_psc = *code;
    card.m_errorCounter = static_cast<quint8>(counter);
    return card;
}

} // namespace kirn::cards
