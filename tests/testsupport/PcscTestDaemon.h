#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

#include <sys/types.h>

namespace kirn::test {

// A pcscd of the test's own: run in the foreground with only the vpcd virtual reader driver,
// whose two reader slots listen on two free TCP ports, and serving PC/SC clients on a socket
// of its own, handed to it the way systemd's socket activation does. It neither needs nor
// disturbs a pcscd of the system. The PC/SC client library settles on its socket name at its
// first use in a process, so every daemon of a test process uses the same socket path; start()
// sets PCSCLITE_CSOCK_NAME for this process accordingly.
class PcscTestDaemon
{
public:
    static constexpr int SlotCount = 2;

    PcscTestDaemon();
    ~PcscTestDaemon();
    PcscTestDaemon(const PcscTestDaemon &) = delete;
    PcscTestDaemon &operator=(const PcscTestDaemon &) = delete;

    // Empty when pcscd and the vpcd driver are installed, otherwise what is missing.
    static QString missingParts();
    // The client socket of this process's daemons.
    static QString socketPath();

    // Starts the daemon and waits until it lists both virtual readers; empty on success,
    // otherwise what went wrong (with the end of pcscd's log).
    QString start();
    // Kills the daemon at once (its own clean-up would remove the socket and pid file of a
    // system pcscd); the readers vanish with it.
    void stop();
    bool running() const { return m_pid > 0; }

    // The TCP port vpcd listens on for a reader slot (0 or 1); a virtual card connects there.
    quint16 slotPort(int slot) const { return quint16(m_firstPort + slot); }
    // A reader slot's name as the service lists it.
    QString readerName(int slot) const { return m_readers.value(slot); }
    // Waits until pcscd reports a card in the slot's reader (or none); false on timeout.
    bool waitForCard(int slot, bool present, int timeoutMs = 10000) const;

private:
    QString logTail() const;
    void restorePidFile(pid_t ours);

    QTemporaryDir m_dir;
    pid_t m_pid = -1;
    quint16 m_firstPort = 0;
    QStringList m_readers;
    std::optional<QByteArray> m_previousPidFile;
};

} // namespace kirn::test
