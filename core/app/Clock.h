#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace kirn {

// Source of today's date and the current time, in the fixed text forms the database uses.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    QDate today() const { return now().date(); }
    QString todayText() const { return dateText(today()); }
    QString timeText() const { return now().time().toString(QStringLiteral("HH:mm:ss")); }

    static QString dateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still unless moved; used by tests and the demo data generator.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    void set(const QDateTime &at) { m_at = at; }
    void advanceSeconds(int seconds) { m_at = m_at.addSecs(seconds); }

private:
    QDateTime m_at;
};

} // namespace kirn
