/*
 * Wraps a real card device that talks to pcscd and records every call. Before each card operation
 * it makes the virtual card process present whatever card the simulated store's slot holds, and
 * waits for the daemon to see the card leave and arrive. A pull-out can be scheduled at an
 * operation count; it empties the store's slot just before that operation. IC_InitComm only
 * records and forwards the call, while every other call goes through beginOperation first.
 */
#include "VirtualReaderDevice.h"

#include "PcscTestDaemon.h"
#include "VirtualCardProcess.h"

#include <QtDebug>

namespace kirn::test {

VirtualReaderDevice::VirtualReaderDevice(std::unique_ptr<cards::CardDevice> reader, cards::SimulatedCardStore &store,
                                         VirtualCardProcess &card, PcscTestDaemon &daemon, int slot)
    : m_reader(std::move(reader))
    , m_store(store)
    , m_card(card)
    , m_daemon(daemon)
    , m_slot(slot)
{
}

void VirtualReaderDevice::beginOperation(const QString &call)
{
    m_calls << call;
    // Operations are counted from zero, so a pull-out at 0 empties the slot before the first
    // operation. It happens once and is then cleared, and it comes before followSlot so that this
    // same operation finds no card.
    if (m_pullOutAt && m_operations == *m_pullOutAt) {
        m_store.remove();
        m_pullOutAt.reset();
    }
    ++m_operations;
    followSlot();
}

void VirtualReaderDevice::followSlot()
{
    // A stopped daemon has no reader to put a card into.
    if (!m_daemon.running())
        return;
    // Both card and insertion are compared, so reinserting the same card still removes and inserts
    // it again.
    const cards::SimulatedCardStore::Slot slot = m_store.slot();
    if (slot.card == m_presented.card && slot.insertion == m_presented.insertion)
        return;
    // The presented card is removed first, and the daemon is given time to see the slot empty
    // before another card goes in.
    if (!m_presented.card.isEmpty()) {
        if (const QString error = m_card.remove(); !error.isEmpty())
            qWarning() << "virtual card:" << error;
        if (!m_daemon.waitForCard(m_slot, false))
            qWarning() << "pcscd did not see the card leave";
    }
    // The arrival is awaited only when the insert succeeded.
    if (!slot.card.isEmpty()) {
        if (const QString error = m_card.insert(slot.card); !error.isEmpty())
            qWarning() << "virtual card:" << error;
        else if (!m_daemon.waitForCard(m_slot, true))
            qWarning() << "pcscd did not see the card arrive";
    }
    // The slot is recorded as presented even when a step failed, so a failed change is not retried
    // until the slot changes again.
    m_presented = slot;
}

qint32 VirtualReaderDevice::IC_InitComm(int port)
{
    // Opening the port is not counted as an operation and does not follow the slot.
    m_calls << QStringLiteral("IC_InitComm %1").arg(port);
    return m_reader->IC_InitComm(port);
}

qint16 VirtualReaderDevice::IC_Status(qint32 handle)
{
    beginOperation(QStringLiteral("IC_Status"));
    return m_reader->IC_Status(handle);
}

qint16 VirtualReaderDevice::IC_InitType(qint32 handle, int cardType)
{
    beginOperation(QStringLiteral("IC_InitType %1").arg(cardType));
    return m_reader->IC_InitType(handle, cardType);
}

qint16 VirtualReaderDevice::IC_CheckPass_4442hex(qint32 handle, const QString &psc)
{
    beginOperation(QStringLiteral("IC_CheckPass_4442hex %1").arg(psc));
    return m_reader->IC_CheckPass_4442hex(handle, psc);
}

qint16 VirtualReaderDevice::IC_ReadCount_4442(qint32 handle)
{
    beginOperation(QStringLiteral("IC_ReadCount_4442"));
    return m_reader->IC_ReadCount_4442(handle);
}

qint16 VirtualReaderDevice::IC_ChangePass_4442hex(qint32 handle, const QString &psc)
{
    beginOperation(QStringLiteral("IC_ChangePass_4442hex %1").arg(psc));
    return m_reader->IC_ChangePass_4442hex(handle, psc);
}

qint16 VirtualReaderDevice::IC_Read(qint32 handle, int address, int length, QByteArray *buffer)
{
    beginOperation(QStringLiteral("IC_Read %1 %2").arg(address).arg(length));
    return m_reader->IC_Read(handle, address, length, buffer);
}

qint16 VirtualReaderDevice::IC_Write(qint32 handle, int address, const QByteArray &bytes)
{
    beginOperation(QStringLiteral("IC_Write %1 %2").arg(address).arg(bytes.size()));
    return m_reader->IC_Write(handle, address, bytes);
}

qint16 VirtualReaderDevice::IC_Read_Float(qint32 handle, int address, float *value)
{
    beginOperation(QStringLiteral("IC_Read_Float %1").arg(address));
    return m_reader->IC_Read_Float(handle, address, value);
}

qint16 VirtualReaderDevice::IC_Write_Float(qint32 handle, int address, float value)
{
    // The float is widened to double only for the log text.
    beginOperation(QStringLiteral("IC_Write_Float %1 %2").arg(address).arg(double(value)));
    return m_reader->IC_Write_Float(handle, address, value);
}

qint16 VirtualReaderDevice::IC_Down(qint32 handle)
{
    beginOperation(QStringLiteral("IC_Down"));
    return m_reader->IC_Down(handle);
}

} // namespace kirn::test
