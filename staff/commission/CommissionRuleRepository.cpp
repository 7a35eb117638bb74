/*
 * Reads and rewrites the CommissionRule table. load turns each row into a CommissionRule, mapping
 * the stored codes back through codes:: and leaving null columns as unset optionals. replaceAll
 * makes the table match a given list in one transaction: rules with an id are updated, rules
 * without one are inserted, and every row whose id was neither updated nor inserted is deleted.
 */
#include "commission/CommissionRuleRepository.h"

#include "commission/RuleCodes.h"
#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::staff {
namespace {

// An empty code or level is stored as a typed null. load reads a null back through toString as
// empty text.
QVariant nullable(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// An unset optional is stored as a null string, otherwise as the value's code.
template <typename T>
QVariant codeOrNull(const std::optional<T> &value)
{
    return value ? QVariant(codes::of(*value)) : QVariant(QMetaType(QMetaType::QString));
}

} // namespace

std::optional<std::vector<CommissionRule>> CommissionRuleRepository::load(QString *error) const
{
    // The copy gives a non-const QSqlDatabase, which the static overload needs inside this const
    // method.
    QSqlDatabase db = m_db;
    return load(db, error);
}

std::optional<std::vector<CommissionRule>> CommissionRuleRepository::load(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    if (!db::execBound(q, QStringLiteral("SELECT RuleID, RuleTarget, TargetCode, EmployeeLevelID, RuleRole, Designated,"
                                         " PayKind, RuleMode, RuleValue FROM CommissionRule ORDER BY RuleID"))) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    std::vector<CommissionRule> rules;
    while (q.next()) {
        CommissionRule rule;
        rule.id = q.value(0).toInt();
        const std::optional<RuleTarget> target = codes::targetFrom(q.value(1).toString());
        const std::optional<CommissionMode> mode = codes::modeFrom(q.value(7).toString());
        if (!target || !mode) {
            *error = QStringLiteral("提成方案第%1条无法识别").arg(rule.id);
            return std::nullopt;
        }
        rule.target = *target;
        rule.mode = *mode;
        rule.code = q.value(2).toString();
        rule.levelId = q.value(3).toString();
        // A null role, designation or pay kind leaves that field of the rule unset.
        if (!q.value(4).isNull())
            rule.role = codes::roleFrom(q.value(4).toString());
        if (!q.value(5).isNull())
            rule.designated = q.value(5).toInt() != 0;
        if (!q.value(6).isNull())
            rule.payKind = codes::payKindFrom(q.value(6).toString());
        rule.value = q.value(8).toDouble();
        rules.push_back(rule);
    }
    return rules;
}

bool CommissionRuleRepository::replaceAll(const std::vector<CommissionRule> &rules, QString *error) const
{
    QSqlDatabase db = m_db;
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    QList<int> kept;
    bool ok = true;
    for (const CommissionRule &rule : rules) {
        const QVariantList values{codes::of(rule.target), nullable(rule.code), nullable(rule.levelId),
                                  codeOrNull(rule.role),
                                  rule.designated ? QVariant(*rule.designated ? 1 : 0) : QVariant(QMetaType(QMetaType::Int)),
                                  codeOrNull(rule.payKind), codes::of(rule.mode), rule.value};
        // A positive id marks a row that exists already; 0 or less marks a new one.
        if (rule.id > 0) {
            ok = db::execBound(q, QStringLiteral("UPDATE CommissionRule SET RuleTarget = ?, TargetCode = ?, EmployeeLevelID = ?,"
                                                 " RuleRole = ?, Designated = ?, PayKind = ?, RuleMode = ?, RuleValue = ?"
                                                 " WHERE RuleID = ?"),
                               values + QVariantList{rule.id});
            // The id is kept even if the update matched no row.
            kept << rule.id;
        } else {
            ok = db::execBound(q, QStringLiteral("INSERT INTO CommissionRule (RuleTarget, TargetCode, EmployeeLevelID, RuleRole,"
                                                 " Designated, PayKind, RuleMode, RuleValue) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                               values);
            // The new row's id is read back as the largest RuleID, so the delete pass keeps it.
            if (ok && db::execBound(q, QStringLiteral("SELECT max(RuleID) FROM CommissionRule")) && q.next())
                kept << q.value(0).toInt();
        }
        if (!ok)
            break;
    }
    // The rules the table no longer holds go.
    if (ok) {
        QSqlQuery all(db);
        ok = db::execBound(all, QStringLiteral("SELECT RuleID FROM CommissionRule"));
        QList<int> gone;
        while (ok && all.next())
            if (!kept.contains(all.value(0).toInt()))
                gone << all.value(0).toInt();
        for (int id : gone)
            ok = ok && db::execBound(q, QStringLiteral("DELETE FROM CommissionRule WHERE RuleID = ?"), {id});
    }
    if (ok && db.commit())
        return true;
    *error = q.lastError().text().isEmpty() ? db.lastError().text() : q.lastError().text();
    // Undoes every update, insert and delete of this call.
    db.rollback();
    return false;
}

} // namespace kirn::staff
