#pragma once

#include "cardlayer/CardDevice.h"
#include "cardlayer/SimulatedCardStore.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace kirn::test {

class PcscTestDaemon;
class VirtualCardProcess;

// A card device over the PC/SC stack (a PcscReader on the vpcd virtual reader) that card tests
// handle like the simulated reader: it logs every call in the simulated reader's words, can
// pull the card out after a number of operations, and before each operation makes the virtual
// reader hold the card that the store's reader slot names (inserting, removing or swapping it
// through kirn-vicc and waiting until pcscd has seen the change), so that tests put cards in
// and take them out through the store alone.
class VirtualReaderDevice final : public cards::CardDevice
{
public:
    VirtualReaderDevice(std::unique_ptr<cards::CardDevice> reader, cards::SimulatedCardStore &store,
                        VirtualCardProcess &card, PcscTestDaemon &daemon, int slot = 0);

    QStringList &calls() { return m_calls; }
    // The card leaves the reader after this many more card operations (0: before the next one).
    void pullCardOutAfter(int operations) { m_pullOutAt = m_operations + operations; }
    // Withdraws a pull that has not happened yet.
    void cancelPullOut() { m_pullOutAt.reset(); }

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

private:
    // Logs the call, counts it as a card operation and brings the reader in line with the slot.
    void beginOperation(const QString &call);
    void followSlot();

    std::unique_ptr<cards::CardDevice> m_reader;
    cards::SimulatedCardStore &m_store;
    VirtualCardProcess &m_card;
    PcscTestDaemon &m_daemon;
    int m_slot;
    QStringList m_calls;
    int m_operations = 0;
    std::optional<int> m_pullOutAt;
    cards::SimulatedCardStore::Slot m_presented;
};

} // namespace kirn::test
