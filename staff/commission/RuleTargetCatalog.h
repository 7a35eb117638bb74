#pragma once

#include "commission/RuleChecks.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>

#include <optional>

namespace kirn::staff {

// What a rule may name, with the names the rule window shows: the services, the service types
// and the staff levels, each by code.
struct RuleTargetCatalog
{
    using Entries = QList<QPair<QString, QString>>; // (code, name)
    Entries services;
    Entries serviceTypes;
    Entries levels;

    KnownCodes codes() const;

    // The catalogue as the database holds it; nothing (with the reason) when it cannot be read.
    static std::optional<RuleTargetCatalog> load(const QSqlDatabase &db, QString *error);
};

} // namespace kirn::staff
