/*
 * Starts a pcscd of the test's own and waits until it serves the virtual readers. start() finds
 * pcscd and the vpcd driver, picks two neighbouring free TCP ports, writes a reader.conf.d entry
 * into the temporary folder and binds a Unix listening socket at the process-wide path. It then
 * spawns pcscd through sh, with that socket as fd 3 and LISTEN_PID/LISTEN_FDS set, and polls the
 * PC/SC reader list until both slots appear. The system pid file is read before the spawn and put
 * back by restorePidFile when the daemon ends or is stopped. waitForCard relies on the reader
 * names that start() stored.
 */
#include "PcscTestDaemon.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <winscard.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, copied into the child without any inherited LISTEN_ variables.
extern char **environ;

namespace kirn::test {
namespace {

// Where Debian and a source build of vsmartcard put the vpcd reader driver.
const QStringList VpcdDrivers{
    QStringLiteral("/usr/lib/pcsc/drivers/serial/libifdvpcd.so"),
    QStringLiteral("/usr/lib/x86_64-linux-gnu/pcsc/drivers/serial/libifdvpcd.so"),
    QStringLiteral("/usr/local/lib/pcsc/drivers/serial/libifdvpcd.so"),
};
// The pid file every pcscd writes, whatever socket it serves.
const QString SystemPidFile = QStringLiteral("/run/pcscd/pcscd.pid");
// Written as FRIENDLYNAME into the config; start() keeps only the listed readers whose names
// contain it, so other readers the service may list are ignored.
const QString ReaderFriendlyName = QStringLiteral("Virtual PCD");
// How long start() waits for both readers before it gives up and kills the daemon.
constexpr int StartTimeoutMs = 15000;

// PATH first, then the sbin folders, which a test user's PATH often lacks; empty when neither has
// pcscd.
QString pcscdProgram()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("pcscd"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("pcscd"),
                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                                QStringLiteral("/sbin")});
    return found;
}

// The first existing path in the order of VpcdDrivers; empty when none exists.
QString vpcdDriver()
{
    for (const QString &path : VpcdDrivers) {
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

// A TCP port nobody listens on, bound and released at once; 0 when none can be had.
quint16 bindablePort(quint16 wanted)
{
    // With wanted 0 the kernel picks a port and getsockname reports it; with a nonzero wanted the
    // result is that port if bind succeeded. The socket is closed before returning, so the port
    // was only known free at that moment.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(wanted);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Two free neighbouring ports for vpcd's two slots.
quint16 freePortPair()
{
    // Asks for any port, then checks that the next one binds too; first < 0xFFFF keeps first + 1
    // inside quint16. E.g. first 40000 is taken only if 40001 also binds. Gives up with 0 after 50
    // tries.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const quint16 first = bindablePort(0);
        if (first != 0 && first < 0xFFFF && bindablePort(quint16(first + 1)) == first + 1)
            return first;
    }
    return 0;
}

// Returns the listening fd, or -1 with `error` set.
int listeningSocket(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // sun_path must also hold the terminating zero, hence >=; address is zero-initialised, so the
    // memcpy below needs no terminator of its own.
    if (name.size() >= int(sizeof address.sun_path)) {
        *error = QStringLiteral("socket path too long: %1").arg(path);
        return -1;
    }
    ::unlink(name.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // One check covers a failed socket() as well; errno then comes from whichever call failed.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        *error = QStringLiteral("cannot listen on %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Reader names as the service lists them; an empty list on any failure, including when no service
// answers.
QStringList listedReaders()
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return {};
    QStringList readers;
    DWORD length = 0;
    // First call asks for the buffer length, second fills it with names separated by NULs; the
    // empty pieces from the trailing NULs are dropped.
    if (SCardListReaders(context, nullptr, nullptr, &length) == SCARD_S_SUCCESS && length > 0) {
        QByteArray names(int(length), '\0');
        if (SCardListReaders(context, nullptr, names.data(), &length) == SCARD_S_SUCCESS) {
            for (const QByteArray &name : names.split('\0')) {
                if (!name.isEmpty())
                    readers << QString::fromUtf8(name);
            }
        }
    }
    SCardReleaseContext(context);
    return readers;
}

// nullopt when the file cannot be opened, which tells a missing file apart from an empty one.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

PcscTestDaemon::PcscTestDaemon() = default;

PcscTestDaemon::~PcscTestDaemon()
{
    stop();
}

QString PcscTestDaemon::missingParts()
{
    QStringList missing;
    if (pcscdProgram().isEmpty())
        missing << QStringLiteral("pcscd is not installed (Debian package pcscd)");
    if (vpcdDriver().isEmpty())
        missing << QStringLiteral("the vpcd reader driver is not installed (Debian package vsmartcard-vpcd)");
    // Empty when nothing is missing, else the reasons joined with "; ".
    return missing.join(QStringLiteral("; "));
}

QString PcscTestDaemon::socketPath()
{
    // The pid keeps parallel test processes apart while giving every daemon of one process the
    // same path, as the client library fixes its socket name at first use.
    return QDir::temp().filePath(QStringLiteral("kirn-pcscd-%1.comm").arg(::getpid()));
}

QString PcscTestDaemon::start()
{
    // Stopping first lets start() be called again to replace a running daemon.
    stop();
    if (const QString missing = missingParts(); !missing.isEmpty())
        return missing;
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder for pcscd");
    // Set before this process's first PC/SC call, which is when the client library reads it.
    qputenv("PCSCLITE_CSOCK_NAME", QFile::encodeName(socketPath()));

    m_firstPort = freePortPair();
    if (m_firstPort == 0)
        return QStringLiteral("no two free TCP ports for the virtual reader");
    const QString configFolder = m_dir.filePath(QStringLiteral("reader.conf.d"));
    QDir().mkpath(configFolder);
    QFile config(QDir(configFolder).filePath(QStringLiteral("vpcd")));
    if (!config.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1").arg(config.fileName());
    // The first port goes into both DEVICENAME and CHANNELID (%2 twice); e.g. port 40000 gives
    // "DEVICENAME /dev/null:40000" and "CHANNELID 40000".
    config.write(QStringLiteral("FRIENDLYNAME \"%1\"\nDEVICENAME /dev/null:%2\nLIBPATH %3\nCHANNELID %2\n")
                     .arg(ReaderFriendlyName).arg(m_firstPort).arg(vpcdDriver())
                     .toUtf8());
    config.close();

    QString error;
    // The socket listens before pcscd runs, so client connections queue in its backlog until pcscd
    // accepts them.
    const int socket = listeningSocket(socketPath(), &error);
    if (socket < 0)
        return error;
    // Read before the spawn, since our pcscd overwrites the file.
    m_previousPidFile = readFile(SystemPidFile);

    // sh makes LISTEN_PID its own pid, then becomes pcscd, which takes fd 3 as its socket.
    // Should the test die without stopping it, pcscd ends itself a minute after its last
    // client has gone (--auto-exit).
    const std::string program = "/bin/sh";
    // After -c, $0 is the pcscd path and $1 the config folder; $$ is the shell's pid, which exec
    // keeps for pcscd.
    const std::string script =
        "LISTEN_PID=$$; export LISTEN_PID; exec \"$0\" --foreground --auto-exit --config \"$1\"";
    const std::string pcscd = QFile::encodeName(pcscdProgram()).toStdString();
    const std::string configArg = QFile::encodeName(configFolder).toStdString();
    const std::string log = QFile::encodeName(m_dir.filePath(QStringLiteral("pcscd.log"))).toStdString();
    std::vector<char *> argv{const_cast<char *>("sh"), const_cast<char *>("-c"), const_cast<char *>(script.c_str()),
                             const_cast<char *>(pcscd.c_str()), const_cast<char *>(configArg.c_str()), nullptr};
    // Inherited LISTEN_ variables are dropped so that only LISTEN_FDS=1 and the script's
    // LISTEN_PID reach pcscd; envp points into these strings, which must outlive posix_spawn.
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "LISTEN_", 7) != 0)
            environment.emplace_back(*e);
    }
    environment.emplace_back("LISTEN_FDS=1");
    std::vector<char *> envp;
    for (std::string &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Order matters: fd 1 is opened on the log before fd 2 is made a copy of it, so both outputs
    // go to the truncated pcscd.log.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socket, 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno, hence strerror(spawned).
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Only pcscd holds the socket now, so that clients are refused once it is gone.
    ::close(socket);
    if (spawned != 0)
        return QStringLiteral("cannot start pcscd: %1").arg(QString::fromLocal8Bit(std::strerror(spawned)));
    m_pid = pid;

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < StartTimeoutMs) {
        int status = 0;
        // WNOHANG checks without blocking whether pcscd has already ended; it is then reaped, the
        // pid file is put back and the log tail explains why.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            restorePidFile(m_pid);
            m_pid = -1;
            return QStringLiteral("pcscd ended at start-up:\n%1").arg(logTail());
        }
        const QStringList readers = listedReaders().filter(ReaderFriendlyName);
        // Done once both slots (SlotCount) are listed; otherwise poll again after 20 ms.
        if (readers.size() >= SlotCount) {
            m_readers = readers;
            return QString();
        }
        QThread::msleep(20);
    }
    const QString tail = logTail();
    stop();
    return QStringLiteral("pcscd did not list the virtual readers:\n%1").arg(tail);
}

void PcscTestDaemon::stop()
{
    // SIGKILL, then waitpid reaps the child; the killed daemon leaves its socket file, which is
    // unlinked here.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        restorePidFile(m_pid);
        m_pid = -1;
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
    // Cleared even when nothing ran, so readerName() and waitForCard() see no readers.
    m_readers.clear();
}

void PcscTestDaemon::restorePidFile(pid_t ours)
{
    // Our daemon wrote its pid there: put back what was there before. Leave the file alone
    // when another daemon has written it since.
    const auto now = readFile(SystemPidFile);
    // E.g. the file held "812" before and our pid 4321 wrote "4321": reading 4321 here restores
    // "812"; any other content is left alone, and a file that did not exist before is removed.
    if (!now || now->trimmed().toLongLong() != qint64(ours))
        return;
    if (m_previousPidFile) {
        QFile file(SystemPidFile);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(*m_previousPidFile);
    } else {
        QFile::remove(SystemPidFile);
    }
}

QString PcscTestDaemon::logTail() const
{
    const auto log = readFile(m_dir.filePath(QStringLiteral("pcscd.log")));
    if (!log)
        return QString();
    const QList<QByteArray> lines = log->trimmed().split('\n');
    // The last 15 lines of the trimmed log; qMax keeps the start at 0 for shorter logs.
    return QString::fromLocal8Bit(lines.mid(qMax(0, int(lines.size()) - 15)).join('\n'));
}

bool PcscTestDaemon::waitForCard(int slot, bool present, int timeoutMs) const
{
    // A stopped daemon or a slot outside the stored readers gives false at once.
    if (!running() || slot < 0 || slot >= m_readers.size())
        return false;
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return false;
    const QByteArray name = m_readers.at(slot).toUtf8();
    SCARD_READERSTATE state{};
    state.szReader = name.constData();
    // UNAWARE makes the first call report the current state without waiting.
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    QElapsedTimer clock;
    clock.start();
    bool reached = false;
    while (!reached && clock.elapsed() < timeoutMs) {
        // Each call waits at most the time still left; a timeout is just another round, and the
        // clock ends the loop.
        const LONG rv = SCardGetStatusChange(context, DWORD(timeoutMs - clock.elapsed()), &state, 1);
        if (rv != SCARD_S_SUCCESS && rv != SCARD_E_TIMEOUT)
            break;
        const DWORD event = state.dwEventState;
        // Present needs a card that is there and answers (not mute); absent needs the reader to be
        // empty.
        reached = present ? (event & SCARD_STATE_PRESENT) && !(event & SCARD_STATE_MUTE)
                          : (event & SCARD_STATE_EMPTY) != 0;
        // The reported state without the CHANGED bit becomes the known state, so the next call
        // blocks until a further change.
        state.dwCurrentState = event & ~DWORD(SCARD_STATE_CHANGED);
    }
    SCardReleaseContext(context);
    return reached;
}

} // namespace kirn::test
