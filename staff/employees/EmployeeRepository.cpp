/*
 * Reads employees through one shared SELECT, to which each query appends its own filter and order,
 * and turns each row into an EmployeeRecord. The lookups signal a failed read by setting `error`.
 * An empty result with `error` untouched means the employee simply is not there.
 */
#include "employees/EmployeeRepository.h"

#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::staff {
namespace {

// LEFT JOIN keeps an employee whose level is missing, with an empty level name. The trailing space
// lets a WHERE or ORDER BY follow directly.
const QString Columns = QStringLiteral(
    "SELECT e.EmployeeID, e.EmployeeName, e.EmployeeLevelID, l.EmployeeLevelName, e.EmployeeActive"
    " FROM Employee e LEFT JOIN EmployeeLevel l ON l.EmployeeLevelID = e.EmployeeLevelID ");

EmployeeRecord recordFrom(const QSqlQuery &q)
{
    // Column indices follow the order in Columns; active is any non-zero value.
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toInt() != 0};
}

} // namespace

std::optional<EmployeeRecord> EmployeeRepository::findActive(const QString &id, QString *error) const
{
    QSqlQuery q(m_db);
    if (!db::execBound(q, Columns + QStringLiteral("WHERE e.EmployeeID = ? AND e.EmployeeActive = 1"), {id.trimmed()})) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return recordFrom(q);
}

std::optional<bool> EmployeeRepository::allInService(const QStringList &ids, const QStringList &kept, QString *error) const
{
    for (const QString &typed : ids) {
        const QString id = typed.trimmed();
        if (id.isEmpty() || kept.contains(id))
            continue;
        // A fresh string for each lookup, since findActive returns nothing both for no such
        // employee and for a failed read.
        QString failure;
        const bool found = findActive(id, &failure).has_value();
        if (!failure.isEmpty()) {
            *error = failure;
            return std::nullopt;
        }
        // Stops at the first 工号 not in service. An empty list, or one holding only blanks and kept
        // ones, gives true.
        if (!found)
            return false;
    }
    return true;
}

std::optional<EmployeeRecord> EmployeeRepository::find(const QString &id, QString *error) const
{
    QSqlQuery q(m_db);
    if (!db::execBound(q, Columns + QStringLiteral("WHERE e.EmployeeID = ?"), {id.trimmed()})) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return recordFrom(q);
}

namespace {

std::optional<QList<EmployeeRecord>> staffOf(const QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (!db::execBound(q, sql)) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    QList<EmployeeRecord> staff;
    while (q.next())
        staff << recordFrom(q);
    return staff;
}

} // namespace

std::optional<QList<EmployeeRecord>> EmployeeRepository::activeStaff(QString *error) const
{
    return staffOf(m_db, Columns + QStringLiteral("WHERE e.EmployeeActive = 1 ORDER BY e.EmployeeID"), error);
}

std::optional<QList<EmployeeRecord>> EmployeeRepository::allStaff(QString *error) const
{
    return staffOf(m_db, Columns + QStringLiteral("ORDER BY e.EmployeeID"), error);
}

std::optional<bool> EmployeeRepository::isNamedAnywhere(const QString &id, QString *error) const
{
    QSqlQuery q(m_db);
    // Seven placeholders, all bound to the same id. The UNION ALL needs only one row from any
    // table, so next() is the answer.
    if (!db::execBound(q, QStringLiteral("SELECT 1 FROM ServerConsume WHERE EmployeeID = ? OR AssistantID = ?"
                                         " UNION ALL SELECT 1 FROM CardSailer WHERE Sailer1 = ? OR Sailer2 = ? OR Sailer3 = ?"
                                         " UNION ALL SELECT 1 FROM Card_AddReduce WHERE sailer1 = ?"
                                         " UNION ALL SELECT 1 FROM LineCommission WHERE EmployeeID = ?"),
                       {id, id, id, id, id, id, id})) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    return q.next();
}

} // namespace kirn::staff
