// A desk reaching its server over the network: the connection encrypted as SSLMODE says, the
// server's certificate checked against the chain's root certificate with verify-full, and the
// password in kirn.ini kept from other users of the desk.

#include "LoginTyping.h"
#include "OwnPostgresServer.h"
#include "StandardErrorCapture.h"
#include "TestEnvironment.h"

#include "app/Startup.h"
#include "config/Configuration.h"
#include "config/IniFile.h"
#include "login/Tfmlogin.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace kirn;
using namespace kirn::test;

namespace {

const QString ConnectionFailed = QStringLiteral("数据库联接出错！系统没有被正确的安装！");

// Writes the [DATABASE] keys of a desk on `s` into the home's kirn.ini, and gives the file `mode`.
void pointDeskAt(const QString &home, const db::ConnectionSettings &s, mode_t mode = 0600)
{
    const QString path = config::iniPath(home);
    auto ini = IniFile::load(path);
    QVERIFY(ini);
    ini->setValue("DATABASE", "DRIVER", "PGSQL");
    ini->setValue("DATABASE", "SRC", s.database);
    ini->setValue("DATABASE", "HOST", s.host);
    ini->setValue("DATABASE", "PORT", s.port > 0 ? QString::number(s.port) : QString());
    ini->setValue("DATABASE", "USER", s.user);
    ini->setValue("DATABASE", "PASSWORD", s.password);
    if (!s.sslMode.isEmpty())
        ini->setValue("DATABASE", "SSLMODE", s.sslMode);
    if (!s.sslRootCert.isEmpty())
        ini->setValue("DATABASE", "SSLROOTCERT", s.sslRootCert);
    QVERIFY(ini->save(path));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

class TestServerSecurity : public QObject
{
    Q_OBJECT

    WindowRegistry m_registry;
    std::unique_ptr<OwnPostgresServer> m_server;
    // The shop on that server, made over its socket, and its administrator's password.
    std::unique_ptr<TestEnvironment> m_shop;
    QString m_password;

private slots:
    void initTestCase()
    {
        if (TestEnvironment::engine() != db::Engine::Postgres)
            QSKIP("runs on the PostgreSQL test server only (ctest entry tst_serversecurity_pgsql)");
        KIRN_REQUIRE_ENGINE();
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_DATA_DIRS", QDir::temp().filePath(QStringLiteral("kirn-no-system-data")).toUtf8());
        m_server = std::make_unique<OwnPostgresServer>(OwnPostgresServer::Tls::On);
        if (!m_server->unavailableReason().isEmpty())
            QSKIP(qPrintable(m_server->unavailableReason()));
        m_shop = std::make_unique<TestEnvironment>(m_server->settings());
        m_password = m_shop->enableAdministrator();
    }

    void cleanupTestCase()
    {
        m_shop.reset();
        m_server.reset();
    }

    // A desk on the server over TCP, as SSLMODE and SSLROOTCERT say: verify-full connects with
    // the root certificate that signed the server's and refuses another one, with the connection
    // message and the server's or libpq's reason below it. The server takes encrypted
    // connections only.
    void encryptedConnection_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("rootCert"); // right, other, copied into the home, missing, or none
        QTest::addColumn<QString>("refusal");  // empty: connects
        QTest::newRow("verify-full, the root that signed the server's certificate") << "verify-full" << "right" << "";
        QTest::newRow("verify-full, root certificate in the home folder") << "verify-full" << "home" << "";
        QTest::newRow("verify-full, another root certificate")
            << "verify-full" << "other" << "certificate verify failed";
        QTest::newRow("verify-full, root certificate missing") << "verify-full" << "missing" << "root certificate file";
        QTest::newRow("require: encrypted, the certificate not checked") << "require" << "none" << "";
        QTest::newRow("no SSLMODE: encrypted where the server offers it") << "" << "none" << "";
        QTest::newRow("disable: refused by the server") << "disable" << "none" << "no encryption";
    }
    void encryptedConnection()
    {
        QFETCH(QString, mode);
        QFETCH(QString, rootCert);
        QFETCH(QString, refusal);
        TestEnvironment desk(false);
        QString certificate;
        if (rootCert == "right")
            certificate = m_server->rootCertificate();
        else if (rootCert == "other")
            certificate = m_server->otherRootCertificate();
        else if (rootCert == "missing")
            certificate = QDir(desk.home()).filePath("no-such-root.crt");
        else if (rootCert == "home") {
            QVERIFY(QFile::copy(m_server->rootCertificate(), QDir(desk.home()).filePath("chain-root.crt")));
            certificate = "chain-root.crt";
        }
        pointDeskAt(desk.home(), m_server->tcpSettings(m_shop->connectionSettings().database, mode, certificate));

        Startup startup(desk.context(), m_registry, "/opt/kirn/kirn");
        int code = -1;
        std::unique_ptr<TFmMain> window = startup.run(loginByTyping("admin", m_password), &code);
        if (refusal.isEmpty()) {
            QVERIFY2(window, qPrintable(desk.prompter.texts().join('|')));
            QSqlQuery q(desk.db());
            QVERIFY(q.exec("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()") && q.next());
            QVERIFY(q.value(0).toBool());
            return;
        }
        QVERIFY(!window);
        QCOMPARE(code, Startup::ExitDatabase);
        QCOMPARE(desk.prompter.messages.size(), 1);
        const QStringList lines = desk.prompter.lastText().split('\n');
        QCOMPARE(lines.value(0), ConnectionFailed);
        QVERIFY2(lines.size() >= 2 && lines.mid(1).join('\n').contains(refusal, Qt::CaseInsensitive),
                 qPrintable(desk.prompter.lastText()));
    }

    // kirn.ini holds the server's password: readable by others than its owner, the start says so
    // on standard error and in the log; the desk still starts.
    void passwordReadableByOthersIsReported_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("warned");
        QTest::newRow("readable by everyone") << 0644 << true;
        QTest::newRow("readable by the group") << 0640 << true;
        QTest::newRow("its owner's alone") << 0600 << false;
    }
    void passwordReadableByOthersIsReported()
    {
        QFETCH(int, mode);
        QFETCH(bool, warned);
        TestEnvironment desk(false);
        pointDeskAt(desk.home(), m_shop->connectionSettings(), mode_t(mode));
        const QString warning = QStringLiteral("配置文件 %1 中有数据库服务器的密码，但是其他用户也能读取这个文件；"
                                               "请执行 chmod 600 %1，只让本机运行收银程序的用户读写它")
                                    .arg(config::iniPath(desk.home()));
        const auto logged = [&] {
            return m_shop->scalar("SELECT count(*) FROM logrecord WHERE logtype = '安全警告' AND logmemo = ?", {warning})
                .toInt();
        };
        QCOMPARE(logged(), 0);

        Startup startup(desk.context(), m_registry, "/opt/kirn/kirn");
        int code = -1;
        StandardErrorCapture standardError;
        std::unique_ptr<TFmMain> window = startup.run(loginByTyping("admin", m_password), &code);
        const QString written = standardError.finish();
        QVERIFY2(window, qPrintable(desk.prompter.texts().join('|')));
        QCOMPARE(written.contains(QStringLiteral("kirn: ") + warning), warned);
        QCOMPARE(logged(), warned ? 1 : 0);
        // The warning is not a message box: the operator's start is not held up (the one box is
        // the login window's word on a shop without operators besides the administrator).
        QCOMPARE(desk.prompter.texts(), QStringList{QStringLiteral("操作员名单为空")});
    }
};

QTEST_MAIN(TestServerSecurity)
#include "tst_serversecurity.moc"
