#pragma once

#include "commission/CommissionRules.h"

#include <QSqlDatabase>

#include <optional>
#include <vector>

namespace kirn::staff {

// The shop's commission table (CommissionRule).
class CommissionRuleRepository
{
public:
    explicit CommissionRuleRepository(QSqlDatabase db) : m_db(std::move(db)) {}

    // Every rule in the order of their numbers; nothing (with the reason) when the table cannot
    // be read or holds a row this program does not understand.
    std::optional<std::vector<CommissionRule>> load(QString *error) const;

    // Replaces the table by `rules` in one transaction; new rules (id 0) are numbered by the
    // database. False with the reason, leaving the table as it was.
    bool replaceAll(const std::vector<CommissionRule> &rules, QString *error) const;

    // For the operations that already run in a transaction.
    static std::optional<std::vector<CommissionRule>> load(QSqlDatabase &db, QString *error);

private:
    QSqlDatabase m_db;
};

} // namespace kirn::staff
