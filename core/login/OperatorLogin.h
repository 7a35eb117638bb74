#pragma once

#include "app/AppContext.h"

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

    enum class Outcome { Accepted, NameMissing, Refused, DatabaseError };
    struct Result
    {
        Outcome outcome = Outcome::Refused;
        LoggedInOperator loggedIn;
        QString error; // database error text
    };

    explicit OperatorLogin(QSqlDatabase db) : m_db(std::move(db)) {}

    // Login names in the order the database returns them; nothing on a database error.
    QStringList operatorNames() const;
    // Checks a typed name and password. The built-in administrator is matched as typed against
    // the password stored for it; every other name and the password are trimmed and looked up
    // in their stored form.
    Result check(const QString &typedName, const QString &typedPassword) const;

    // Blanks and control characters removed at both ends.
    static QString trimmed(const QString &text);

private:
    QSqlDatabase m_db;
};

} // namespace kirn
