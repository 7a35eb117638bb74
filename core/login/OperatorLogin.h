#pragma once

#include "app/AppContext.h"
#include "login/LoginThrottle.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kirn {

// The checks of the login window, without the window.
class OperatorLogin
{
public:
    static QString administratorName() { return QStringLiteral("admin"); }
    static QString administratorLoginName() { return QStringLiteral("超级用户"); }

    enum class Outcome {
        Accepted,
        NameMissing,
        Refused,
        DatabaseError,
        Waiting, // tried before the wait after earlier failures ran out; not checked
        Locked,  // the name is refused for a while after too many failures; not checked
    };
    struct Result
    {
        Outcome outcome = Outcome::Refused;
        LoggedInOperator loggedIn;
        QString error; // database error text
        // Where the name stands after a refusal (Refused), or why it was not checked (Waiting,
        // Locked).
        LoginThrottle::Standing standing;
    };

    explicit OperatorLogin(QSqlDatabase db) : m_db(std::move(db)) {}

    // Login names in the order the database returns them; nothing on a database error.
    QStringList operatorNames() const;
    // Checks a typed name and password. The built-in administrator is matched as typed against
    // the password stored for it; every other name and the password are trimmed and looked up
    // in their stored form.
    Result check(const QString &typedName, const QString &typedPassword) const;
    // A login at the login window: the check above, guarded by the name's failures (see
    // LoginThrottle). A name that has to wait or is locked is not checked; a refusal is counted
    // and logged as a failure of `desk`, a success ends the count.
    Result attempt(const QString &typedName, const QString &typedPassword, const QString &desk,
                   const Clock &clock) const;
    // The name the failures of a typed name are counted under: the administrator's name as
    // typed, any other name trimmed as it is looked up.
    static QString countedName(const QString &typedName);

    // Blanks and control characters removed at both ends.
    static QString trimmed(const QString &text);

private:
    QSqlDatabase m_db;
};

} // namespace kirn
