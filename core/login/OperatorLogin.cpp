#include "login/OperatorLogin.h"

#include "login/AdministratorAccount.h"
#include "db/Database.h"
#include "text/Gbk.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn {

QString OperatorLogin::trimmed(const QString &text)
{
    int begin = 0;
    int end = int(text.size());
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QStringList OperatorLogin::operatorNames() const
{
    QStringList names;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT OperatorLoginName FROM Operator")))
        return names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

OperatorLogin::Result OperatorLogin::check(const QString &typedName, const QString &typedPassword) const
{
    Result result;
    if (typedName == administratorName() && AdministratorAccount(m_db).verify(typedPassword)) {
        result.outcome = Outcome::Accepted;
        result.loggedIn.loginName = administratorLoginName();
        result.loggedIn.builtInAdministrator = true;
        return result;
    }
    if (typedName.isEmpty()) {
        result.outcome = Outcome::NameMissing;
        return result;
    }
    // A password is compared in its stored GBK form; a character without one would stand in as
    // "?" and match another password.
    const QString password = trimmed(typedPassword);
    if (!gbk::canEncode(password)) {
        result.outcome = Outcome::Refused;
        return result;
    }
    QSqlQuery q(m_db);
    if (!db::execBound(q, QStringLiteral("SELECT OperatorLoginName, OperatorPowerGroupID FROM Operator"
                                         " WHERE OperatorLoginName = ? AND OperatorPassword = ?"),
                       {trimmed(typedName), gbk::storedPasswordForm(password)})) {
        result.outcome = Outcome::DatabaseError;
        result.error = q.lastError().text();
        return result;
    }
    if (!q.next()) {
        result.outcome = Outcome::Refused;
        return result;
    }
    result.outcome = Outcome::Accepted;
    result.loggedIn.loginName = q.value(0).toString();
    result.loggedIn.powerGroupId = q.value(1).toString();
    return result;
}

} // namespace kirn
