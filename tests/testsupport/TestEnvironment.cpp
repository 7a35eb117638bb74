#include "TestEnvironment.h"

#include "config/Configuration.h"
#include "db/Database.h"
#include "login/AdministratorAccount.h"
#include "text/Gbk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace kirn::test {
namespace {
int g_connectionSerial = 0;
}

TestEnvironment::TestEnvironment(bool withDatabase)
    : clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)))
{
    const QString connection = QStringLiteral("kirntest%1").arg(++g_connectionSerial);
    m_context = std::make_unique<AppContext>(m_home.path(), prompter, clock, desktop, connection);
    m_context->setPageOutput(&pageOutput);
    QFile ini(config::iniPath(m_home.path()));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(*gbk::encode(config::defaultIniText()));
    ini.close();
    m_context->configuration() = config::readConfiguration(m_home.path());
    if (!withDatabase)
        return;
    QString error;
    if (!db::create(databaseFile(), &error))
        qFatal("test database: %s", qPrintable(error));
    openDatabase();
}

TestEnvironment::TestEnvironment(const QString &templateHome)
    : clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)))
{
    const QString connection = QStringLiteral("kirntest%1").arg(++g_connectionSerial);
    m_context = std::make_unique<AppContext>(m_home.path(), prompter, clock, desktop, connection);
    m_context->setPageOutput(&pageOutput);
    if (!copyHome(templateHome, m_home.path()))
        qFatal("test home: %s not copied", qPrintable(templateHome));
    m_context->configuration() = config::readConfiguration(m_home.path());
    openDatabase();
}

bool TestEnvironment::copyHome(const QString &from, const QString &to)
{
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        if (source.endsWith(QLatin1String("-journal")))
            continue;
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

void TestEnvironment::openDatabase()
{
    QString error;
    if (!db::open(databaseFile(), m_context->connectionName(), &error))
        qFatal("test database: %s", qPrintable(error));
    m_context->reloadParameters();
}

TestEnvironment::~TestEnvironment()
{
    db::close(m_context->connectionName());
}

QString TestEnvironment::databaseFile() const
{
    return db::fileForAlias(m_home.path(), QStringLiteral("KIRNhair"));
}

QString TestEnvironment::enableAdministrator()
{
    const QString password = administratorPassword();
    QString error;
    if (!AdministratorAccount(db()).setPassword(password, false, &error))
        qFatal("administrator password: %s", qPrintable(error));
    return password;
}

bool TestEnvironment::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(db());
    if (!db::execBound(q, sql, values)) {
        qWarning() << "exec failed:" << q.lastError().text() << sql;
        return false;
    }
    return true;
}

QVariant TestEnvironment::scalar(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(db());
    if (!db::execBound(q, sql, values) || !q.next())
        return QVariant();
    return q.value(0);
}

} // namespace kirn::test
