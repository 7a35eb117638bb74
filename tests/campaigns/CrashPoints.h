#pragma once

#include "cardlayer/CardDevice.h"

#include <QStringList>
#include <memory>

// Kill points of the crash campaign, for the child process that runs one money path: every step
// that changes something outside the process (a write, truncation or sync of a database or
// journal file through SQLite, a rename, link or unlink of a file, a card command that changes
// the card) is counted, and the step the campaign names kills the process with SIGKILL just
// before it happens. Nothing here is linked into the program.
namespace kirn::test::crash {

// Makes the counting file layer SQLite's default; before any connection is opened.
bool install();

// Counting starts; the step numbered `killAt` (from 1) kills the process, 0 kills nowhere.
void arm(int killAt);
// Counting stops.
void disarm();

// The steps counted since arm(), each named ("write kirnhair.db-journal", "IC_Write_Float 48").
QStringList steps();

// Counts one step and kills the process when it is the named one.
void step(const QString &what);

// A card device that counts every command that changes the card, over another device.
class CountingCardDevice final : public cards::CardDevice
{
public:
    explicit CountingCardDevice(std::unique_ptr<cards::CardDevice> device) : m_device(std::move(device)) {}

    qint32 IC_InitComm(int port) override { return m_device->IC_InitComm(port); }
    qint16 IC_Status(qint32 handle) override { return m_device->IC_Status(handle); }
    qint16 IC_InitType(qint32 handle, int cardType) override { return m_device->IC_InitType(handle, cardType); }
    qint16 IC_CheckPass_4442hex(qint32 handle, const QString &psc) override
    {
        // Presenting a code spends a try of the card's error counter.
        step(QStringLiteral("IC_CheckPass_4442hex"));
        return m_device->IC_CheckPass_4442hex(handle, psc);
    }
    qint16 IC_ReadCount_4442(qint32 handle) override { return m_device->IC_ReadCount_4442(handle); }
    qint16 IC_ChangePass_4442hex(qint32 handle, const QString &psc) override
    {
        step(QStringLiteral("IC_ChangePass_4442hex"));
        return m_device->IC_ChangePass_4442hex(handle, psc);
    }
    qint16 IC_Read(qint32 handle, int address, int length, QByteArray *buffer) override
    {
        return m_device->IC_Read(handle, address, length, buffer);
    }
    qint16 IC_Write(qint32 handle, int address, const QByteArray &bytes) override
    {
        step(QStringLiteral("IC_Write %1").arg(address));
        return m_device->IC_Write(handle, address, bytes);
    }
    qint16 IC_Read_Float(qint32 handle, int address, float *value) override
    {
        return m_device->IC_Read_Float(handle, address, value);
    }
    qint16 IC_Write_Float(qint32 handle, int address, float value) override
    {
        step(QStringLiteral("IC_Write_Float %1").arg(address));
        return m_device->IC_Write_Float(handle, address, value);
    }
    qint16 IC_Down(qint32 handle) override { return m_device->IC_Down(handle); }

private:
    std::unique_ptr<cards::CardDevice> m_device;
};

} // namespace kirn::test::crash
