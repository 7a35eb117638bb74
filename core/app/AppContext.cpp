#include "app/AppContext.h"

#include "db/ServerConnection.h"

#include <QDir>

namespace kirn {

AppContext::AppContext(QString homeFolder, Prompter &prompter, Clock &clock, Desktop &desktop,
                       QString connectionName)
    : m_homeFolder(std::move(homeFolder))
    , m_prompter(prompter)
    , m_clock(clock)
    , m_desktop(desktop)
    , m_connectionName(std::move(connectionName))
{
}

QString AppContext::homeFile(const QString &name) const
{
    return QDir(m_homeFolder).filePath(name);
}

QSqlDatabase AppContext::database() const
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // On a server, a connection the server closed while the desk was idle opens again here.
    db::prepareForWork(db);
    return db;
}

void AppContext::reloadParameters()
{
    services::loadParameters(database(), &m_parameters);
    // Shops of a chain share one database and its one parameter row; each desk's own shop
    // number goes on the bills, lines and cards it writes.
    if (!m_configuration.pointId.isEmpty())
        m_parameters.pointId = m_configuration.pointId;
}

QString AppContext::nextDocNumber(DocCounter counter) const
{
    return services::nextDocNumber(database(), counter);
}

QString AppContext::nextDocumentId(DocCounter counter) const
{
    return services::counterPrefix(counter) + nextDocNumber(counter);
}

bool AppContext::writeLog(const QString &type, const QString &memo, QString *error) const
{
    return services::writeLog(database(), type, m_operator.loginName, m_clock.todayText(),
                              m_clock.timeText(), memo, error);
}

} // namespace kirn
