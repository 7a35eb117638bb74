#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirn::staff {

struct EmployeeRecord
{
    QString id;        // 工号
    QString name;
    QString levelId;
    QString levelName;
    bool active = true;
};

// Reads the staff for the front desk, the card windows and the pickers.
class EmployeeRepository
{
public:
    explicit EmployeeRepository(QSqlDatabase db) : m_db(std::move(db)) {}

    // The employee of that 工号 who is in service; nothing when there is none (or, with `error`
    // set, when the database could not be read).
    std::optional<EmployeeRecord> findActive(const QString &id, QString *error) const;

    // The employee of that 工号 whether in service or not (the name a stored line or sale
    // shows); nothing when there is none or, with `error` set, when the database could not be read.
    std::optional<EmployeeRecord> find(const QString &id, QString *error) const;

    // Whether every 工号 of `ids` names someone in service; empty ones and those in `kept` (the
    // ones a stored record already names, who may have left since) are not asked. Nothing when
    // the database could not be read.
    std::optional<bool> allInService(const QStringList &ids, const QStringList &kept, QString *error) const;

    // Everyone in service, by 工号.
    std::optional<QList<EmployeeRecord>> activeStaff(QString *error) const;

    // Everyone on file, in service or not, by 工号 (the report's choice of one employee).
    std::optional<QList<EmployeeRecord>> allStaff(QString *error) const;

    // Whether a service line, a card sale or a top-up names the 工号.
    std::optional<bool> isNamedAnywhere(const QString &id, QString *error) const;

    // What the cashier is told for a 工号 that names nobody in service.
    static QString unknownMessage() { return QStringLiteral("没有这个工号的在职员工"); }

private:
    QSqlDatabase m_db;
};

} // namespace kirn::staff
