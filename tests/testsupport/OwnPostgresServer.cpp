/*
 * Runs a private PostgreSQL server through a shell script in a temporary folder, and reads the
 * connection details the script writes to server.ini. When the driver, the folder, the script or
 * the state file is missing, the constructor stores a reason instead. The settings methods turn
 * the stored values into connection settings for the local or the TCP endpoint. kill, shutDown and
 * restart pass commands to the same script, and the destructor stops the server.
 */
#include "OwnPostgresServer.h"

#include "config/IniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>

namespace kirn::test {
namespace {

QString script()
{
    return QStringLiteral(KIRN_SOURCE_DIR "/scripts/postgres-server.sh");
}

} // namespace

OwnPostgresServer::OwnPostgresServer(Tls tls)
{
    // Checked first, so a missing driver is reported without starting a server.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_unavailable = QStringLiteral("Qt's PostgreSQL driver is missing (Debian package libqt6sql6-psql)");
        return;
    }
    if (!m_state.isValid()) {
        m_unavailable = QStringLiteral("no temporary folder for the server's state");
        return;
    }
    QStringList arguments{QStringLiteral("start"), m_state.path()};
    if (tls == Tls::On)
        arguments << QStringLiteral("--tls");
    const bool ran = runScript(arguments);
    // Set even when the start failed, so the destructor still runs stop on whatever part of the
    // server came up.
    m_started = true;
    const QString stateFile = m_state.filePath(QStringLiteral("server.ini"));
    const auto state = IniFile::load(stateFile);
    if (!ran || !state) {
        QFile missing(m_state.filePath(QStringLiteral("missing.txt")));
        // A missing.txt written by the script gives the reason. Without that file, the script's
        // last output is used.
        m_unavailable = missing.open(QIODevice::ReadOnly) ? QString::fromUtf8(missing.readAll()).trimmed()
                                                          : QStringLiteral("the test server did not start: ") + m_lastOutput;
        return;
    }
    const QString section = QStringLiteral("server");
    m_host = state->value(section, QStringLiteral("host"), QString());
    // A missing or non-numeric port becomes 0.
    m_port = state->value(section, QStringLiteral("port"), QString()).toInt();
    m_user = state->value(section, QStringLiteral("user"), QString());
    m_password = state->value(section, QStringLiteral("password"), QString());
    m_tcpHost = state->value(section, QStringLiteral("tcp_host"), QString());
    m_tcpPort = state->value(section, QStringLiteral("tcp_port"), QString()).toInt();
    m_rootCertificate = state->value(section, QStringLiteral("root_cert"), QString());
    m_otherRootCertificate = state->value(section, QStringLiteral("other_root_cert"), QString());
}

OwnPostgresServer::~OwnPostgresServer()
{
    if (m_started)
        runScript({QStringLiteral("stop"), m_state.path()});
}

db::ConnectionSettings OwnPostgresServer::settings(const QString &database) const
{
    db::ConnectionSettings s;
    s.engine = db::Engine::Postgres;
    s.database = database;
    s.host = m_host;
    s.port = m_port;
    s.user = m_user;
    s.password = m_password;
    return s;
}

db::ConnectionSettings OwnPostgresServer::tcpSettings(const QString &database, const QString &sslMode,
                                                      const QString &rootCertificate) const
{
    // Starts from the local settings and replaces only the endpoint and the TLS fields, so the
    // database, user and password stay the same.
    db::ConnectionSettings s = settings(database);
    s.host = m_tcpHost;
    s.port = m_tcpPort;
    s.sslMode = sslMode;
    s.sslRootCert = rootCertificate;
    return s;
}

bool OwnPostgresServer::kill()
{
    return runScript({QStringLiteral("kill"), m_state.path()});
}

bool OwnPostgresServer::shutDown()
{
    return runScript({QStringLiteral("shutdown"), m_state.path()});
}

bool OwnPostgresServer::restart()
{
    return runScript({QStringLiteral("restart"), m_state.path()});
}

bool OwnPostgresServer::runScript(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(script(), arguments);
    // Waits up to 120000 ms, two minutes. A script still running after that counts as failed.
    const bool done = process.waitForFinished(120000);
    m_lastOutput = QString::fromUtf8(process.readAll()).trimmed();
    // Succeeds only when the script finished in time, exited normally and returned code 0. The
    // merged output is kept for error messages either way.
    return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace kirn::test
