#include "cardlayer/PcscReader.h"

#include "cardlayer/CardLayout.h"

#include <winscard.h>

#include <bit>
#include <type_traits>

namespace kirn::cards {

static_assert(std::is_same_v<SCARDCONTEXT, long> && std::is_same_v<SCARDHANDLE, long>
                  && std::is_same_v<DWORD, unsigned long>,
              "PcscReader keeps pcsc-lite's handles as long and its DWORDs as unsigned long");

namespace {

// Pseudo-APDUs of the ACS readers (ACR38U, ACR39U and compatibles) for SLE4432/4442/5542
// memory cards, all of class FF. The reader carries them out on the card's own commands.
//
//   FF A4 00 00 01 06      select the card type 06 (SLE4432/4442/5542)        -> 90 00
//   FF B0 00 AA LL         read LL bytes of main memory from address AA      -> data, 90 00
//   FF B1 00 00 04         read the security memory: the error counter, then
//                          the three code bytes (00 00 00 until the code has
//                          been verified)                                     -> 4 bytes, 90 00
//   FF D0 00 AA LL data    update LL bytes of main memory from address AA    -> 90 00
//   FF 20 00 00 03 code    present the security code (PSC)                   -> 90 EC
//                          EC: the error counter after the comparison, 07 when the code
//                          was right; a wrong code clears one of its three bits, and with
//                          no bit left the card is locked for good.
//   FF D2 00 01 03 code    change the security code (needs a verified code)  -> 90 00
//
// The chip never reports a refused update: a write-protected byte (the protection memory
// guards bytes 0 to 31) or a write without a verified code leaves the bytes as they were.
// Every update is therefore read back, and a new code is presented once to prove it.
constexpr quint8 Cla = 0xFF;
constexpr quint8 InsSelectCardType = 0xA4;
constexpr quint8 InsReadMemory = 0xB0;
constexpr quint8 InsReadSecurityMemory = 0xB1;
constexpr quint8 InsUpdateMemory = 0xD0;
constexpr quint8 InsPresentCode = 0x20;
constexpr quint8 InsChangeCode = 0xD2;
constexpr quint8 Sle4442CardType = 0x06;

constexpr quint16 StatusOk = 0x9000;
constexpr quint8 StatusPresentCode = 0x90;   // SW1 of the answer to a code presentation
constexpr quint8 FullErrorCounter = 0x07;
constexpr int SecurityMemorySize = 4;
constexpr int MaxChunk = 0xFF;                  // bytes per read or update command
constexpr int ProtectedAreaSize = 32;           // bytes the protection memory can guard

QByteArray command(quint8 ins, quint8 p1, quint8 p2, const QByteArray &data = {})
{
    QByteArray apdu;
    apdu.append(char(Cla)).append(char(ins)).append(char(p1)).append(char(p2));
    apdu.append(char(quint8(data.size()))).append(data);
    return apdu;
}

QByteArray readCommand(quint8 ins, quint8 address, int length)
{
    QByteArray apdu;
    apdu.append(char(Cla)).append(char(ins)).append(char(0x00)).append(char(address));
    apdu.append(char(quint8(length)));
    return apdu;
}

bool isPort(int port)
{
    return port == CardDevice::UsbPort
        || (port >= CardDevice::FirstSerialPort && port <= CardDevice::LastSerialPort);
}

// Checked without adding the two, so that values near the largest int cannot wrap round.
bool inMemory(int address, int length)
{
    return address >= 0 && length >= 0 && address <= layout::MemorySize && length <= layout::MemorySize - address;
}

// The PC/SC service is gone, or was restarted since the context was established.
bool serviceLost(LONG rv)
{
    return rv == SCARD_E_NO_SERVICE || rv == SCARD_E_SERVICE_STOPPED || rv == SCARD_E_INVALID_HANDLE
        || rv == SCARD_F_COMM_ERROR;
}

// The service or the reader is gone (pcscd stopped, reader unplugged).
bool readerGone(LONG rv)
{
    return serviceLost(rv) || rv == SCARD_E_UNKNOWN_READER || rv == SCARD_E_READER_UNAVAILABLE
        || rv == SCARD_E_NO_READERS_AVAILABLE;
}

bool cardGone(LONG rv)
{
    return rv == SCARD_W_REMOVED_CARD || rv == SCARD_E_NO_SMARTCARD;
}

bool cardReset(LONG rv)
{
    return rv == SCARD_W_RESET_CARD || rv == SCARD_W_UNPOWERED_CARD;
}

QStringList listReaders(SCARDCONTEXT context)
{
    DWORD length = 0;
    if (SCardListReaders(context, nullptr, nullptr, &length) != SCARD_S_SUCCESS || length == 0)
        return {};
    QByteArray names(int(length), '\0');
    if (SCardListReaders(context, nullptr, names.data(), &length) != SCARD_S_SUCCESS)
        return {};
    QStringList readers;
    for (const QByteArray &name : names.left(int(length)).split('\0')) {
        if (!name.isEmpty())
            readers << QString::fromUtf8(name);
    }
    return readers;
}

} // namespace

PcscReader::PcscReader(QString readerName)
    : m_wantedReader(std::move(readerName).trimmed())
{
}

PcscReader::~PcscReader()
{
    disconnectCard(SCARD_RESET_CARD);
    releaseContext();
}

QStringList PcscReader::availableReaders()
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return {};
    const QStringList readers = listReaders(context);
    SCardReleaseContext(context);
    return readers;
}

std::optional<QString> PcscReader::chooseReader(const QStringList &readers, const QString &wanted)
{
    if (readers.isEmpty())
        return std::nullopt;
    if (wanted.isEmpty())
        return readers.first();
    if (readers.contains(wanted))
        return wanted;
    for (const QString &reader : readers) {
        if (reader.startsWith(wanted, Qt::CaseInsensitive))
            return reader;
    }
    return std::nullopt;
}

bool PcscReader::isSle4442Atr(const QByteArray &atr)
{
    static const QByteArray synchronous = QByteArray::fromHex("A2131091");
    static const QByteArray iso = QByteArray::fromHex("3B04") + synchronous;
    return atr == synchronous || atr == iso;
}

bool PcscReader::establishContext()
{
    releaseContext();
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return false;
    m_context = context;
    m_hasContext = true;
    return true;
}

void PcscReader::releaseContext()
{
    if (!m_hasContext)
        return;
    disconnectCard(SCARD_LEAVE_CARD);
    SCardReleaseContext(m_context);
    m_hasContext = false;
    m_context = 0;
}

bool PcscReader::validHandle(qint32 handle) const
{
    return m_handle >= 0 && handle == m_handle;
}

bool PcscReader::ensureContext()
{
    return m_hasContext || establishContext();
}

qint32 PcscReader::IC_InitComm(int port)
{
    m_handle = -1;
    m_readerName.clear();
    releaseContext();
    // The port keeps its meaning for the configuration; PC/SC finds the reader by name.
    if (!isPort(port) || !establishContext())
        return NotAnswering;
    const auto reader = chooseReader(listReaders(m_context), m_wantedReader);
    if (!reader) {
        releaseContext();
        return NotAnswering;
    }
    m_readerName = *reader;
    m_handle = m_nextHandle++;
    return m_handle;
}

qint16 PcscReader::IC_Status(qint32 handle)
{
    if (!validHandle(handle) || !ensureContext())
        return NotAnswering;
    SCARD_READERSTATE state{};
    const QByteArray name = m_readerName.toUtf8();
    state.szReader = name.constData();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    LONG rv = SCardGetStatusChange(m_context, 0, &state, 1);
    if (serviceLost(rv)) {
        // The service may have been restarted since the port was opened: one new context.
        m_connected = false;
        m_verified = false;
        if (!establishContext())
            return NotAnswering;
        state.dwCurrentState = SCARD_STATE_UNAWARE;
        rv = SCardGetStatusChange(m_context, 0, &state, 1);
    }
    if (rv != SCARD_S_SUCCESS)
        return NotAnswering;
    if (state.dwEventState & (SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE | SCARD_STATE_IGNORE))
        return NotAnswering;
    if (state.dwEventState & SCARD_STATE_PRESENT)
        return Ok;
    return NoCardStatus;
}

std::optional<QByteArray> PcscReader::connectedAtr() const
{
    if (!m_connected)
        return std::nullopt;
    char reader[MAX_READERNAME] = {};
    DWORD readerLength = sizeof reader;
    DWORD state = 0;
    DWORD protocol = 0;
    BYTE atr[MAX_ATR_SIZE] = {};
    DWORD atrLength = sizeof atr;
    if (SCardStatus(m_card, reader, &readerLength, &state, &protocol, atr, &atrLength) != SCARD_S_SUCCESS)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(atr), int(atrLength));
}

void PcscReader::disconnectCard(unsigned long disposition)
{
    if (m_connected)
        SCardDisconnect(m_card, disposition);
    m_connected = false;
    m_verified = false;
    m_card = 0;
}

qint16 PcscReader::connectCard()
{
    if (m_connected) {
        // Still the card of this access? A card taken out or reset in between starts anew.
        if (connectedAtr())
            return Ok;
        disconnectCard(SCARD_LEAVE_CARD);
    }

    const QByteArray name = m_readerName.toUtf8();
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    const LONG rv = SCardConnect(m_context, name.constData(), SCARD_SHARE_SHARED,
                                 SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol);
    if (rv != SCARD_S_SUCCESS) {
        if (cardGone(rv))
            return NoCard;
        if (readerGone(rv))
            return NotAnswering;
        // The reader cannot power or talk to the card: not a card of ours.
        if (rv == SCARD_W_UNRESPONSIVE_CARD || rv == SCARD_W_UNSUPPORTED_CARD || rv == SCARD_E_PROTO_MISMATCH)
            return WrongCardType;
        return TransmissionFailed;
    }
    m_card = card;
    m_protocol = protocol;
    m_connected = true;
    m_verified = false;

    const auto atr = connectedAtr();
    if (!atr) {
        disconnectCard(SCARD_LEAVE_CARD);
        return NoCard;
    }
    if (!isSle4442Atr(*atr)) {
        disconnectCard(SCARD_LEAVE_CARD);
        return WrongCardType;
    }
    const qint16 selected = exchange(command(InsSelectCardType, 0x00, 0x00, QByteArray(1, char(Sle4442CardType))), 0);
    if (selected != Ok) {
        disconnectCard(SCARD_LEAVE_CARD);
        return selected == UnexpectedStatus ? qint16(WrongCardType) : selected;
    }
    return Ok;
}

qint16 PcscReader::ready(qint32 handle)
{
    if (!validHandle(handle) || !ensureContext())
        return NotAnswering;
    return m_connected ? qint16(Ok) : connectCard();
}

qint16 PcscReader::transmit(const QByteArray &apdu, Response *response)
{
    if (!m_connected)
        return NoCard;
    const SCARD_IO_REQUEST *pci = m_protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    BYTE answer[MAX_BUFFER_SIZE] = {};
    DWORD answerLength = sizeof answer;
    const LONG rv = SCardTransmit(m_card, pci, reinterpret_cast<const BYTE *>(apdu.constData()),
                                  DWORD(apdu.size()), nullptr, answer, &answerLength);
    if (rv != SCARD_S_SUCCESS) {
        if (cardGone(rv)) {
            disconnectCard(SCARD_LEAVE_CARD);
            return NoCard;
        }
        if (cardReset(rv)) {
            disconnectCard(SCARD_LEAVE_CARD);
            return CardChanged;
        }
        if (readerGone(rv)) {
            disconnectCard(SCARD_LEAVE_CARD);
            return NotAnswering;
        }
        return TransmissionFailed;
    }
    if (answerLength < 2)
        return UnexpectedStatus;
    response->data = QByteArray(reinterpret_cast<const char *>(answer), int(answerLength) - 2);
    response->status = quint16((answer[answerLength - 2] << 8) | answer[answerLength - 1]);
    return Ok;
}

qint16 PcscReader::exchange(const QByteArray &apdu, int expectedLength, QByteArray *data)
{
    Response response;
    if (const qint16 sent = transmit(apdu, &response); sent != Ok)
        return sent;
    if (response.status != StatusOk || response.data.size() != expectedLength)
        return UnexpectedStatus;
    if (data)
        *data = response.data;
    return Ok;
}

qint16 PcscReader::readMemory(int address, int length, QByteArray *bytes)
{
    QByteArray read;
    for (int at = address; at < address + length; at += MaxChunk) {
        const int chunk = qMin(MaxChunk, address + length - at);
        QByteArray part;
        if (const qint16 r = exchange(readCommand(InsReadMemory, quint8(at), chunk), chunk, &part); r != Ok)
            return r;
        read += part;
    }
    *bytes = read;
    return Ok;
}

qint16 PcscReader::writeMemory(int address, const QByteArray &bytes)
{
    for (int at = 0; at < bytes.size(); at += MaxChunk) {
        const QByteArray part = bytes.mid(at, MaxChunk);
        if (const qint16 r = exchange(command(InsUpdateMemory, 0x00, quint8(address + at), part), 0); r != Ok)
            return r;
    }
    QByteArray stored;
    if (const qint16 r = readMemory(address, int(bytes.size()), &stored); r != Ok)
        return r;
    for (int i = 0; i < bytes.size(); ++i) {
        if (stored.at(i) != bytes.at(i))
            return address + i < ProtectedAreaSize ? ProtectedByte : WriteRefused;
    }
    return Ok;
}

qint16 PcscReader::readSecurityMemory(QByteArray *bytes)
{
    return exchange(readCommand(InsReadSecurityMemory, 0x00, SecurityMemorySize), SecurityMemorySize, bytes);
}

qint16 PcscReader::IC_InitType(qint32 handle, int cardType)
{
    if (!validHandle(handle) || !ensureContext())
        return NotAnswering;
    if (const qint16 r = connectCard(); r != Ok)
        return r;
    return cardType == Sle4442Type ? Ok : WrongCardType;
}

qint16 PcscReader::IC_CheckPass_4442hex(qint32 handle, const QString &psc)
{
    if (const qint16 r = ready(handle); r != Ok)
        return r;
    const auto code = psc::toBytes(psc);
    if (!code)
        return BadPscText;
    m_verified = false;
    Response answer;
    if (const qint16 r = transmit(command(InsPresentCode, 0x00, 0x00, *code), &answer); r != Ok)
        return r;
    if ((answer.status >> 8) != StatusPresentCode || !answer.data.isEmpty())
        return UnexpectedStatus;
    // The counter as the card keeps it now decides, not only the answer to the presentation.
    QByteArray security;
    if (const qint16 r = readSecurityMemory(&security); r != Ok)
        return r;
    const quint8 counter = quint8(security.at(0)) & FullErrorCounter;
    if (counter == 0)
        return CardLocked;
    if ((answer.status & 0xFF) != FullErrorCounter || counter != FullErrorCounter)
        return PscRefused;
    m_verified = true;
    return Ok;
}

qint16 PcscReader::IC_ReadCount_4442(qint32 handle)
{
    if (const qint16 r = ready(handle); r != Ok)
        return r;
    QByteArray security;
    if (const qint16 r = readSecurityMemory(&security); r != Ok)
        return r;
    return qint16(std::popcount(unsigned(quint8(security.at(0)) & FullErrorCounter)));
}

qint16 PcscReader::IC_ChangePass_4442hex(qint32 handle, const QString &psc)
{
    if (const qint16 r = ready(handle); r != Ok)
        return r;
    const auto code = psc::toBytes(psc);
    if (!code)
        return BadPscText;
    if (!m_verified)
        return PscNotVerified;
    if (const qint16 r = exchange(command(InsChangeCode, 0x00, 0x01, *code), 0); r != Ok)
        return r;
    // The chip does not report a refused change. Presenting the new code proves it, and a
    // right code costs no try.
    if (const qint16 r = IC_CheckPass_4442hex(handle, psc); r != Ok)
        return r == PscRefused || r == CardLocked ? qint16(WriteRefused) : r;
    return Ok;
}

qint16 PcscReader::IC_Read(qint32 handle, int address, int length, QByteArray *buffer)
{
    if (const qint16 r = ready(handle); r != Ok)
        return r;
    if (!inMemory(address, length))
        return BadAddress;
    QByteArray bytes;
    if (const qint16 r = readMemory(address, length, &bytes); r != Ok)
        return r;
    *buffer = bytes;
    return Ok;
}

qint16 PcscReader::IC_Write(qint32 handle, int address, const QByteArray &bytes)
{
    if (const qint16 r = ready(handle); r != Ok)
        return r;
    if (!m_verified)
        return PscNotVerified;
    if (!inMemory(address, int(bytes.size())))
        return BadAddress;
    return writeMemory(address, bytes);
}

qint16 PcscReader::IC_Read_Float(qint32 handle, int address, float *value)
{
    QByteArray bytes;
    if (const qint16 r = IC_Read(handle, address, layout::FloatSize, &bytes); r != Ok)
        return r;
    *value = layout::decodeFloat(bytes);
    return Ok;
}

qint16 PcscReader::IC_Write_Float(qint32 handle, int address, float value)
{
    return IC_Write(handle, address, layout::encodeFloat(value));
}

qint16 PcscReader::IC_Down(qint32 handle)
{
    if (!validHandle(handle))
        return NotAnswering;
    // Resetting the card ends the verified code with the access.
    disconnectCard(SCARD_RESET_CARD);
    return Ok;
}

} // namespace kirn::cards
