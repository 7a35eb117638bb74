#pragma once

#include "db/Database.h"

#include <QString>
#include <QTemporaryDir>

namespace kirn::test {

// A PostgreSQL server of the test's own (scripts/postgres-server.sh with a state folder of its
// own), for what the shared test server must not go through: being killed and started again
// while desks work on it, or speaking TLS over TCP. Stopped and removed by the destructor.
class OwnPostgresServer
{
public:
    enum class Tls { Off, On };

    explicit OwnPostgresServer(Tls tls = Tls::Off);
    ~OwnPostgresServer();

    OwnPostgresServer(const OwnPostgresServer &) = delete;
    OwnPostgresServer &operator=(const OwnPostgresServer &) = delete;

    // Empty when the server runs; otherwise why it does not (for QSKIP).
    const QString &unavailableReason() const { return m_unavailable; }

    // The server over its Unix socket, with `database` as the database.
    db::ConnectionSettings settings(const QString &database = QStringLiteral("postgres")) const;
    // With Tls::On: the server over TCP at "localhost", encryption as `sslMode` says, checked
    // against `rootCertificate` (empty: none given).
    db::ConnectionSettings tcpSettings(const QString &database, const QString &sslMode,
                                       const QString &rootCertificate) const;
    // The root certificate that signed the server's certificate, and one that did not.
    QString rootCertificate() const { return m_rootCertificate; }
    QString otherRootCertificate() const { return m_otherRootCertificate; }

    // Stops the server at once, as a crash would: every connection breaks. The data stays.
    bool kill();
    // Shuts the server down as its administrator would: every connection is told and closed.
    // The data stays.
    bool shutDown();
    // Starts the killed or shut down server again on its data.
    bool restart();

    // What the script said last, for failure messages.
    const QString &lastOutput() const { return m_lastOutput; }

private:
    bool runScript(const QStringList &arguments);

    QTemporaryDir m_state;
    QString m_unavailable;
    QString m_lastOutput;
    QString m_host, m_user, m_password, m_tcpHost;
    int m_port = 0;
    int m_tcpPort = 0;
    QString m_rootCertificate, m_otherRootCertificate;
    bool m_started = false;
};

} // namespace kirn::test
