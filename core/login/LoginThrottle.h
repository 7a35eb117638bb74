#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kirn {

class Clock;

// Slows and stops the guessing of a password, per login name. The failures of a name are
// counted in the database (table LoginFailure), so that neither a restart nor another desk
// starts the count again:
// - after the third failure in a row the next try waits 1 second, then 2, 4, ... up to 30;
// - after the tenth the name is refused for 15 minutes, the built-in administrator included, and
//   every further failure refuses it for 15 minutes again;
// - a successful login ends the count.
// Every failure is written to the operation log (type "登录失败") with the name, date, time and
// desk. A name's count is forgotten a day after its last failure.
class LoginThrottle
{
public:
    static constexpr int FailuresBeforeWaiting = 3;
    static constexpr int LongestWaitSeconds = 30;
    static constexpr int FailuresBeforeLock = 10;
    static constexpr int LockMinutes = 15;

    // Where a name stands before its next try.
    struct Standing
    {
        int failures = 0;      // failed logins in a row
        int secondsToWait = 0; // before the next try is checked at all
        bool locked = false;   // refused for LockMinutes after its last failure

        bool free() const { return secondsToWait == 0; }
    };

    // The wait after `failures` failures in a row: none before the third, then 1, 2, 4, ... seconds,
    // at most LongestWaitSeconds.
    static int waitSeconds(int failures);
    // Where a name with `failures` failures, the last at `lastFailure`, stands at `now`. A clock put
    // back never makes a wait longer than the rule's.
    static Standing standingAt(int failures, const QDateTime &lastFailure, const QDateTime &now);

    LoginThrottle(QSqlDatabase db, const Clock &clock);

    // Where `name` stands now; nothing (with the reason) when the count cannot be read.
    std::optional<Standing> standing(const QString &name, QString *error) const;
    // Counts a failed login of `name` at `desk` and writes its log entry, in one transaction.
    // Where the name stands afterwards; nothing (with the reason) when it could not be stored.
    std::optional<Standing> recordFailure(const QString &name, const QString &desk, QString *error);
    // A successful login of `name` ends its count.
    bool recordSuccess(const QString &name, QString *error);

    // The operation log's type of a failed login.
    static QString logType() { return QStringLiteral("登录失败"); }

private:
    QSqlDatabase m_db;
    const Clock &m_clock;
};

} // namespace kirn
