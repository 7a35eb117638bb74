/*
 * Keeps per-name counts of failed logins in LoginFailure and turns a count and its last failure
 * time into a Standing. standing reads a name's row. recordFailure prunes counts older than a day,
 * increments the name's count and writes the log entry in one transaction, and recordSuccess
 * deletes the row. waitSeconds and standingAt take the moment from the caller; the instance reads
 * it from the Clock it was given.
 */
#include "login/LoginThrottle.h"

#include "app/Clock.h"
#include "db/Database.h"
#include "services/SharedServices.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace kirn {
namespace {

// Fixed width, with the most significant field first, so the text order of stored moments matches
// their time order and the DELETE can compare them as strings.
const QString MomentFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// A count whose last failure lies this far back is forgotten.
constexpr int ForgetAfterSeconds = 24 * 60 * 60;

QString momentText(const QDateTime &moment)
{
    return moment.toString(MomentFormat);
}

} // namespace

int LoginThrottle::waitSeconds(int failures)
{
    if (failures < FailuresBeforeWaiting)
        return 0;
    // E.g. failures 3 → 1 s, 4 → 2, 5 → 4, 6 → 8, 7 → 16, 8 → 32 capped to 30; from the fifth
    // doubling on, the cap is returned without shifting.
    const int doublings = failures - FailuresBeforeWaiting;
    // 2^5 = 32 already passes the longest wait.
    return doublings >= 5 ? LongestWaitSeconds : std::min(LongestWaitSeconds, 1 << doublings);
}

LoginThrottle::Standing LoginThrottle::standingAt(int failures, const QDateTime &lastFailure, const QDateTime &now)
{
    Standing standing;
    standing.failures = std::max(0, failures);
    const bool lock = standing.failures >= FailuresBeforeLock;
    // From the tenth failure the rule is the lock of LockMinutes × 60 = 900 seconds; before that
    // it is the wait for the count, which is 0 below three failures.
    const qint64 rule = lock ? qint64(LockMinutes) * 60 : waitSeconds(standing.failures);
    if (rule == 0)
        return standing;
    // A last failure that cannot be read counts as just now.
    const QDateTime last = lastFailure.isValid() ? lastFailure : now;
    // Seconds left = rule − seconds since the last failure, kept within 0..rule: 10 failures with
    // the last 300 s ago leave 600 s locked; a last failure in the future still leaves only 900.
    const qint64 left = std::clamp(rule - last.secsTo(now), qint64(0), rule);
    standing.secondsToWait = int(left);
    // After the lock runs out the count stays at ten or more, so the next failure locks again for
    // the full 900 seconds.
    standing.locked = lock && left > 0;
    return standing;
}

LoginThrottle::LoginThrottle(QSqlDatabase db, const Clock &clock)
    : m_db(std::move(db))
    , m_clock(clock)
{
}

std::optional<LoginThrottle::Standing> LoginThrottle::standing(const QString &name, QString *error) const
{
    QSqlQuery q(m_db);
    if (!db::execBound(q, QStringLiteral("SELECT FailureCount, LastFailure FROM LoginFailure WHERE LoginName = ?"),
                       {name})) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    // No row means no failures on record: a free, zero standing.
    if (!q.next())
        return Standing{};
    return standingAt(q.value(0).toInt(), QDateTime::fromString(q.value(1).toString(), MomentFormat), m_clock.now());
}

std::optional<LoginThrottle::Standing> LoginThrottle::recordFailure(const QString &name, const QString &desk,
                                                                    QString *error)
{
    const QDateTime now = m_clock.now();
    if (!m_db.transaction()) {
        *error = m_db.lastError().text();
        return std::nullopt;
    }
    QSqlQuery q(m_db);
    // Counted in one statement, so that two desks failing at once both count.
    bool ok = db::execBound(q, QStringLiteral("DELETE FROM LoginFailure WHERE LastFailure < ?"),
                            {momentText(now.addSecs(-ForgetAfterSeconds))})
        && db::execBound(q, QStringLiteral("INSERT INTO LoginFailure (LoginName, FailureCount, LastFailure) VALUES (?, 1, ?)"
                                           " ON CONFLICT (LoginName) DO UPDATE SET"
                                           " FailureCount = LoginFailure.FailureCount + 1, LastFailure = excluded.LastFailure"
                                           " RETURNING FailureCount"),
                         {name, momentText(now)})
        && q.next();
    // When any step failed, the count is 0 and is used only for the memo; writeLog is then skipped
    // because ok is already false.
    const int failures = ok ? q.value(0).toInt() : 0;
    q.finish();
    // Taken at the failure itself, so the wait is the full rule: the third failure gives 1 second,
    // the tenth 900 seconds locked.
    const Standing after = standingAt(failures, now, now);
    QString memo = QStringLiteral("站点：%1，连续失败%2次").arg(desk).arg(failures);
    if (after.locked)
        memo += QStringLiteral("，暂停登录%1分钟").arg(LockMinutes);
    else if (after.secondsToWait > 0)
        memo += QStringLiteral("，%1秒后才能再试").arg(after.secondsToWait);
    QString why;
    ok = ok && services::writeLog(m_db, logType(), name, Clock::dateText(now.date()),
                                  now.time().toString(QStringLiteral("HH:mm:ss")), memo, &why);
    if (!ok) {
        *error = why.isEmpty() ? q.lastError().text() : why;
        m_db.rollback();
        return std::nullopt;
    }
    if (!m_db.commit()) {
        *error = m_db.lastError().text();
        m_db.rollback();
        return std::nullopt;
    }
    return after;
}

bool LoginThrottle::recordSuccess(const QString &name, QString *error)
{
    QSqlQuery q(m_db);
    // Deleting a name that has no row still succeeds, so a login without earlier failures returns
    // true.
    if (db::execBound(q, QStringLiteral("DELETE FROM LoginFailure WHERE LoginName = ?"), {name}))
        return true;
    *error = q.lastError().text();
    return false;
}

} // namespace kirn
