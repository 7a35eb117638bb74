#pragma once

#include "cardlayer/CardDevice.h"
#include "cardlayer/SimulatedCardStore.h"

#include <QSet>
#include <QStringList>
#include <optional>

namespace kirn::cards {

// A card reader with the library's behaviour, holding at most one simulated card from the
// home folder's card store. It reads the slot before every operation, so a card inserted or
// removed with the card tool is seen at once; a verified security code holds until IC_Down
// or until the card leaves the reader. Faults can be injected for tests.
class SimulatedReader final : public CardDevice
{
public:
    // Result codes besides 0 (success) and IC_Status's 1 (no card).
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
        StoreFailed = -11,
    };

    struct Faults
    {
        bool readerSilent = false;           // the reader answers nothing
        bool writesRefused = false;          // every write fails
        QSet<int> refusedWriteAddresses;     // writes starting at these addresses fail
    };

    explicit SimulatedReader(QString homeFolder);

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

    SimulatedCardStore &store() { return m_store; }
    const SimulatedCardStore &store() const { return m_store; }
    Faults &faults() { return m_faults; }
    // The card leaves the reader after this many more card operations (0: before the next one).
    void pullCardOutAfter(int operations) { m_pullOutAt = m_operations + operations; }
    // Withdraws a pull that has not happened yet.
    void cancelPullOut() { m_pullOutAt.reset(); }
    // Every call in order, e.g. "IC_Write 32 6" or "IC_Write_Float 48 100"; tests may add their
    // own entries (such as pauses) to see where they fall.
    QStringList &calls() { return m_calls; }

private:
    struct Access
    {
        QString card;
        int insertion = -1;
        bool verified = false;
    };

    // Counts a card operation and pulls the card out when the injected fault says so.
    void countOperation();
    // The inserted card for an operation, loaded from the store; sets *result when none can be
    // used. A different card than in the last operation starts a new access.
    std::optional<SimulatedCard> cardFor(qint32 handle, qint16 *result, bool needSle4442 = true);
    qint16 writeBytes(qint32 handle, int address, const QByteArray &bytes);
    qint16 saveCard(const SimulatedCard &card);

    SimulatedCardStore m_store;
    Faults m_faults;
    QStringList m_calls;
    std::optional<qint32> m_handle;
    Access m_access;
    int m_operations = 0;
    std::optional<int> m_pullOutAt;
};

} // namespace kirn::cards
