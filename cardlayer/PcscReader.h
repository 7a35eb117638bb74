#pragma once

#include "cardlayer/CardDevice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kirn::cards {

// A card reader reached through pcsc-lite (pcscd), for readers that drive SLE4442 memory cards
// with the ACS ACR38U/ACR39U pseudo-APDUs of class FF. IC_InitComm connects to the PC/SC
// service and picks the reader: the one named in the constructor (an exact name, else the
// first reader whose name begins with it) or, without a name, the first reader listed. The
// connection to the card is made when a card operation first needs it and held until IC_Down,
// which resets the card so that a verified security code does not outlive the access.
//
// Every answer is checked: a failed transmission, a status word other than the one expected,
// an answer of the wrong length or a card that does not read back what was written fails
// that call, and nothing read in such a call is handed out. The result codes are those of the
// simulated reader, plus three of PC/SC's own (TransmissionFailed, UnexpectedStatus,
// CardChanged).
class PcscReader final : public CardDevice
{
public:
    enum Result : qint16 {
        Ok = 0,
        NotAnswering = -1,
        NoCard = -2,
        WrongCardType = -3,
        PscRefused = -4,
        CardLocked = -5,
        PscNotVerified = -6,
        ProtectedByte = -7,
        BadAddress = -8,
        BadPscText = -9,
        WriteRefused = -10,
        TransmissionFailed = -12,   // the reader or card did not carry out the command
        UnexpectedStatus = -13,     // the card answered, but not as the command expects
        CardChanged = -14,          // the card left the reader or was reset during the access
    };

    // `readerName` empty: the first reader the service lists.
    explicit PcscReader(QString readerName = QString());
    ~PcscReader() override;
    PcscReader(const PcscReader &) = delete;
    PcscReader &operator=(const PcscReader &) = delete;

    qint32 IC_InitComm(int port) override;
    qint16 IC_Status(qint32 handle) override;
    qint16 IC_InitType(qint32 handle, int cardType) override;
    qint16 IC_CheckPass_4442hex(qint32 handle, const QString &psc) override;
    qint16 IC_ReadCount_4442(qint32 handle) override;
    qint16 IC_ChangePass_4442hex(qint32 handle, const QString &psc) override;
    qint16 IC_Read(qint32 handle, int address, int length, QByteArray *buffer) override;
    qint16 IC_Write(qint32 handle, int address, const QByteArray &bytes) override;
    qint16 IC_Read_Float(qint32 handle, int address, float *value) override;
    qint16 IC_Write_Float(qint32 handle, int address, float value) override;
    qint16 IC_Down(qint32 handle) override;

    // The reader IC_InitComm chose; empty before it or after it failed.
    const QString &readerName() const { return m_readerName; }
    // The readers the PC/SC service lists now; empty when it cannot be reached.
    static QStringList availableReaders();
    // The reader a configured name selects from a list: exact name first, then the first name
    // beginning with it (case-insensitive); the first reader for an empty name.
    static std::optional<QString> chooseReader(const QStringList &readers, const QString &wanted);
    // True for the answer-to-reset of an SLE4442 card: its four synchronous ATR bytes A2 13 10 91,
    // alone or as the historical bytes of an ISO ATR (3B 04 A2 13 10 91) as readers report it.
    static bool isSle4442Atr(const QByteArray &atr);

private:
    struct Response
    {
        QByteArray data;
        quint16 status = 0;
    };

    bool validHandle(qint32 handle) const;
    bool establishContext();
    // A context for the calls: the one established, or a new one after the service was lost.
    bool ensureContext();
    void releaseContext();
    // Connects to the card, checks that it is an SLE4442 and selects that card type in the
    // reader; nothing when a connection already stands.
    qint16 connectCard();
    void disconnectCard(unsigned long disposition);
    // The answer-to-reset of the connected card; nothing when the connection no longer stands
    // (the card was taken out or reset).
    std::optional<QByteArray> connectedAtr() const;
    // The card connection for a card operation: a valid handle and a connected SLE4442 card.
    qint16 ready(qint32 handle);
    // Sends one command; fails on transmission errors (and ends the connection when the card
    // has gone or changed).
    qint16 transmit(const QByteArray &command, Response *response);
    // Sends a command that must answer with `expectedLength` data bytes and status 90 00.
    qint16 exchange(const QByteArray &command, int expectedLength, QByteArray *data = nullptr);
    qint16 readMemory(int address, int length, QByteArray *bytes);
    qint16 writeMemory(int address, const QByteArray &bytes);
    // The four bytes of the security memory: error counter, then the code (zeros until verified).
    qint16 readSecurityMemory(QByteArray *bytes);

    QString m_wantedReader;
    QString m_readerName;
    qint32 m_handle = -1;
    qint32 m_nextHandle = 1;
    long m_context = 0;
    bool m_hasContext = false;
    long m_card = 0;
    bool m_connected = false;
    unsigned long m_protocol = 0;
    bool m_verified = false;
};

} // namespace kirn::cards
