/*
 * Implements the CardDevice calls on cards kept in a SimulatedCardStore. Each call logs itself to
 * m_calls. Each card call then passes through cardFor, which checks the handle and the silent
 * fault, counts the operation, rereads the slot and loads a fresh copy of the card. Changes are
 * written back by saveCard. m_access ties the verified-code flag to a card name plus an insertion
 * count, so any change in the slot drops verification. IC_InitComm must succeed first, since every
 * other call compares its handle with m_handle.
 */
#include "cardlayer/SimulatedReader.h"

#include "cardlayer/CardLayout.h"

namespace kirn::cards {
namespace {

// The handle the simulated library hands out for an open port.
constexpr qint32 OpenHandle = 1;

// Accepts the USB port or any port in the serial range declared by CardDevice.
bool isPort(int port)
{
    return port == CardDevice::UsbPort
        || (port >= CardDevice::FirstSerialPort && port <= CardDevice::LastSerialPort);
}

} // namespace

SimulatedReader::SimulatedReader(QString homeFolder)
    : m_store(std::move(homeFolder))
{
}

// The pull is checked before the count rises. With m_operations at 3, pullCardOutAfter(0) sets 3,
// so the very next operation removes the card and then sees an empty slot. pullCardOutAfter(2)
// lets operations 3 and 4 through and removes the card before 5. A failed remove is not reported.
void SimulatedReader::countOperation()
{
    if (m_pullOutAt && m_operations == *m_pullOutAt) {
        m_store.remove();
        m_pullOutAt.reset();
    }
    ++m_operations;
}

// The silence and handle checks come first, so refused calls are not counted. The returned card is
// a copy read from disk, and edits persist only through saveCard.
std::optional<SimulatedCard> SimulatedReader::cardFor(qint32 handle, qint16 *result, bool needSle4442)
{
    if (m_faults.readerSilent || !m_handle || handle != *m_handle) {
        *result = NotAnswering;
        return std::nullopt;
    }
    countOperation();
    const SimulatedCardStore::Slot slot = m_store.slot();
    // For example, if card "a" at insertion 4 was verified and is then taken out and put back, the
    // slot shows insertion 5. The access restarts unverified even though it is the same card. An
    // empty slot resets the access as well.
    if (slot.card != m_access.card || slot.insertion != m_access.insertion)
        m_access = Access{slot.card, slot.insertion, false};
    if (slot.card.isEmpty()) {
        *result = NoCard;
        return std::nullopt;
    }
    auto card = m_store.load(slot.card);
    if (!card) {
        *result = NoCard;
        return std::nullopt;
    }
    if (needSle4442 && card->chip() != SimulatedCard::Chip::Sle4442) {
        *result = WrongCardType;
        return std::nullopt;
    }
    *result = Ok;
    return card;
}

// Saves under m_access.card, which cardFor has just matched to the slot, so the card is written
// back to the name it was loaded from.
qint16 SimulatedReader::saveCard(const SimulatedCard &card)
{
    return m_store.save(m_access.card, card) ? Ok : StoreFailed;
}

// Any valid port yields the same handle, 1. An invalid port or a silent reader gives -1 and leaves
// m_handle unchanged.
qint32 SimulatedReader::IC_InitComm(int port)
{
    m_calls << QStringLiteral("IC_InitComm %1").arg(port);
    if (m_faults.readerSilent || !isPort(port))
        return NotAnswering;
    m_handle = OpenHandle;
    return OpenHandle;
}

// The card type is not required here, so an SLE4428 card answers Ok. No card, including a card
// file that cannot be loaded, is reported as NoCardStatus instead of an error.
qint16 SimulatedReader::IC_Status(qint32 handle)
{
    m_calls << QStringLiteral("IC_Status");
    qint16 result = Ok;
    cardFor(handle, &result, false);
    if (result == NoCard)
        return NoCardStatus;
    return result;
}

// Fails for a card that is not an SLE4442 (the cardFor default) and for any requested type other
// than Sle4442Type.
qint16 SimulatedReader::IC_InitType(qint32 handle, int cardType)
{
    m_calls << QStringLiteral("IC_InitType %1").arg(cardType);
    qint16 result = Ok;
    if (!cardFor(handle, &result))
        return result;
    return cardType == Sle4442Type ? Ok : WrongCardType;
}

qint16 SimulatedReader::IC_CheckPass_4442hex(qint32 handle, const QString &psc)
{
    m_calls << QStringLiteral("IC_CheckPass_4442hex %1").arg(psc);
    qint16 result = Ok;
    auto card = cardFor(handle, &result);
    if (!card)
        return result;
    // Bad code text is refused before the lock check. A locked card then returns CardLocked and
    // its counter is left untouched.
    const auto code = psc::toBytes(psc);
    if (!code)
        return BadPscText;
    if (card->locked())
        return CardLocked;
    m_access.verified = card->comparePsc(*code);
    // comparePsc has already spent a try, so the card is saved whether or not the code matched. If
    // the save fails, verification is withdrawn, so an unrecorded try cannot leave the access
    // verified.
    if (const qint16 saved = saveCard(*card); saved != Ok) {
        m_access.verified = false;
        return saved;
    }
    return m_access.verified ? Ok : PscRefused;
}

qint16 SimulatedReader::IC_ReadCount_4442(qint32 handle)
{
    m_calls << QStringLiteral("IC_ReadCount_4442");
    qint16 result = Ok;
    auto card = cardFor(handle, &result);
    if (!card)
        return result;
    // Returns the tries left (0 to 3) in place of a result code. Errors still come back as
    // negative codes.
    return qint16(card->triesLeft());
}

// Requires a verified access. Verification stays set after the change, so later writes in the same
// access, as during issuing, still succeed.
qint16 SimulatedReader::IC_ChangePass_4442hex(qint32 handle, const QString &psc)
{
    m_calls << QStringLiteral("IC_ChangePass_4442hex %1").arg(psc);
    qint16 result = Ok;
    auto card = cardFor(handle, &result);
    if (!card)
        return result;
    const auto code = psc::toBytes(psc);
    if (!code)
        return BadPscText;
    if (!m_access.verified)
        return PscNotVerified;
    card->changePsc(*code);
    return saveCard(*card);
}

// The range is checked first. A length of 0 is valid and yields an empty buffer, even at address
// 256.
qint16 SimulatedReader::IC_Read(qint32 handle, int address, int length, QByteArray *buffer)
{
    m_calls << QStringLiteral("IC_Read %1 %2").arg(address).arg(length);
    // Checked before anything is loaded or allocated for the call.
    if (!SimulatedCard::inRange(address, length))
        return BadAddress;
    qint16 result = Ok;
    auto card = cardFor(handle, &result);
    if (!card)
        return result;
    *buffer = card->read(address, length);
    return Ok;
}

// Checks run in order: range, card, injected faults, verification, protection. A fault address
// matches only the start of the write, and faults are reported even before verification is
// checked.
qint16 SimulatedReader::writeBytes(qint32 handle, int address, const QByteArray &bytes)
{
    if (!SimulatedCard::inRange(address, int(bytes.size())))
        return BadAddress;
    qint16 result = Ok;
    auto card = cardFor(handle, &result);
    if (!card)
        return result;
    if (m_faults.writesRefused || m_faults.refusedWriteAddresses.contains(address))
        return WriteRefused;
    if (!m_access.verified)
        return PscNotVerified;
    if (!card->update(address, bytes))
        return ProtectedByte;
    return saveCard(*card);
}

qint16 SimulatedReader::IC_Write(qint32 handle, int address, const QByteArray &bytes)
{
    m_calls << QStringLiteral("IC_Write %1 %2").arg(address).arg(bytes.size());
    return writeBytes(handle, address, bytes);
}

qint16 SimulatedReader::IC_Read_Float(qint32 handle, int address, float *value)
{
    m_calls << QStringLiteral("IC_Read_Float %1").arg(address);
    if (!SimulatedCard::inRange(address, layout::FloatSize))
        return BadAddress;
    qint16 result = Ok;
    auto card = cardFor(handle, &result);
    if (!card)
        return result;
    *value = layout::decodeFloat(card->read(address, layout::FloatSize));
    return Ok;
}

qint16 SimulatedReader::IC_Write_Float(qint32 handle, int address, float value)
{
    m_calls << QStringLiteral("IC_Write_Float %1 %2").arg(address).arg(double(value));
    // Encodes the value and takes the same path as IC_Write, so the same range, fault and
    // protection checks apply.
    return writeBytes(handle, address, layout::encodeFloat(value));
}

// Counts as an operation, so a pending pull can fire here, but it does not read the slot. It only
// drops verification for the current access.
qint16 SimulatedReader::IC_Down(qint32 handle)
{
    m_calls << QStringLiteral("IC_Down");
    if (m_faults.readerSilent || !m_handle || handle != *m_handle)
        return NotAnswering;
    countOperation();
    m_access.verified = false;
    return Ok;
}

} // namespace kirn::cards
