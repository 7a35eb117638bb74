#pragma once

#include "commission/RuleChecks.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>

#include <optional>

namespace kirn::staff {

// What a rule may name, with the names the rule window shows: the services, the service types,
// the staff levels, the goods and the goods types, each by code.
struct RuleTargetCatalog
{
    using Entries = QList<QPair<QString, QString>>; // (code, name)
    Entries services;
    Entries serviceTypes;
    Entries levels;
    Entries goods;
    Entries goodsTypes;

    KnownCodes codes() const;

    // The catalogue as the database holds it; nothing (with the reason) when it cannot be read.
    static std::optional<RuleTargetCatalog> load(const QSqlDatabase &db, QString *error);
};

} // namespace kirn::staff
