/*
 * Checks a typed name and password against the built-in administrator and the Operator table, and
 * wraps that check in LoginThrottle's failure count. attempt reads the name's standing first and
 * calls check only when the name is free. It then clears the count on acceptance or records a
 * failure on refusal; check itself touches no count.
 */
#include "login/OperatorLogin.h"

#include "login/AdministratorAccount.h"
#include "login/LoginThrottle.h"
#include "db/Database.h"
#include "text/Gbk.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace kirn {

QString OperatorLogin::trimmed(const QString &text)
{
    int begin = 0;
    int end = int(text.size());
    // Any character at or below 0x20 counts as blank, so a space, tab or line break is removed but
    // a non-ASCII space stays: " bob\t" gives "bob".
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
    // The administrator is matched on the name exactly as typed and the untrimmed password; with a
    // wrong password the same name falls through to the Operator table lookup.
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
    // No operator has this name and stored password: a refusal, the same as a wrong password for a
    // known name.
    if (!q.next()) {
        result.outcome = Outcome::Refused;
        return result;
    }
    result.outcome = Outcome::Accepted;
    result.loggedIn.loginName = q.value(0).toString();
    result.loggedIn.powerGroupId = q.value(1).toString();
    return result;
}

QString OperatorLogin::countedName(const QString &typedName)
{
    // The administrator's count is kept under the name exactly as typed, as check compares it; "
    // bob " is counted as "bob".
    return typedName == administratorName() ? typedName : trimmed(typedName);
}

OperatorLogin::Result OperatorLogin::attempt(const QString &typedName, const QString &typedPassword,
                                             const QString &desk, const Clock &clock) const
{
    Result result;
    // An empty name is answered before the throttle is read, so it is neither checked nor counted.
    if (typedName.isEmpty()) {
        result.outcome = Outcome::NameMissing;
        return result;
    }
    const QString name = countedName(typedName);
    LoginThrottle throttle(m_db, clock);
    const std::optional<LoginThrottle::Standing> before = throttle.standing(name, &result.error);
    if (!before) {
        result.outcome = Outcome::DatabaseError;
        return result;
    }
    // A name still waiting or locked is turned away before its password is checked, so a try
    // during the wait neither succeeds nor adds to the count.
    if (!before->free()) {
        result.outcome = before->locked ? Outcome::Locked : Outcome::Waiting;
        result.standing = *before;
        return result;
    }
    result = check(typedName, typedPassword);
    if (result.outcome == Outcome::Accepted) {
        // The operator is in; a count left standing only shortens his next grace.
        QString error;
        if (!throttle.recordSuccess(name, &error))
            qWarning("login failures of %s not cleared: %s", qPrintable(name), qPrintable(error));
    } else if (result.outcome == Outcome::Refused) {
        // When the failure cannot be stored, the attempt reports a database error instead of the
        // refusal.
        const std::optional<LoginThrottle::Standing> after = throttle.recordFailure(name, desk, &result.error);
        if (!after) {
            result.outcome = Outcome::DatabaseError;
            return result;
        }
        result.standing = *after;
    }
    return result;
}

} // namespace kirn
