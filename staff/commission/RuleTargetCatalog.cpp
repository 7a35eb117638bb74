/*
 * Reads from the database what a commission rule may name, each kind as (code, name) pairs in code
 * order, and reduces them to code sets for the rule checks.
 */
#include "commission/RuleTargetCatalog.h"

#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::staff {
namespace {

bool read(const QSqlDatabase &db, const QString &sql, RuleTargetCatalog::Entries *entries, QString *error)
{
    QSqlQuery q(db);
    if (!db::execBound(q, sql)) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        entries->append({q.value(0).toString(), q.value(1).toString()});
    return true;
}

QSet<QString> codesOf(const RuleTargetCatalog::Entries &entries)
{
    QSet<QString> out;
    for (const auto &entry : entries)
        out.insert(entry.first);
    return out;
}

} // namespace

KnownCodes RuleTargetCatalog::codes() const
{
    // Initialisation is by position, so this order must stay that of KnownCodes' fields or the
    // sets are silently swapped.
    return {codesOf(services), codesOf(serviceTypes), codesOf(levels), codesOf(goods), codesOf(goodsTypes)};
}

std::optional<RuleTargetCatalog> RuleTargetCatalog::load(const QSqlDatabase &db, QString *error)
{
    RuleTargetCatalog catalog;
    // The || chain stops at the first failing query, so error holds that query's reason and the
    // half-filled catalogue is discarded.
    if (!read(db, QStringLiteral("SELECT ServerID, ServerName FROM Server ORDER BY ServerID"), &catalog.services, error)
        || !read(db, QStringLiteral("SELECT SerTypeID, SerTypeName FROM ServerClass ORDER BY SerTypeID"),
                 &catalog.serviceTypes, error)
        || !read(db, QStringLiteral("SELECT EmployeeLevelID, EmployeeLevelName FROM EmployeeLevel ORDER BY EmployeeLevelID"),
                 &catalog.levels, error)
        || !read(db, QStringLiteral("SELECT GoodsID, GoodsName FROM Goods ORDER BY GoodsID"), &catalog.goods, error)
        || !read(db, QStringLiteral("SELECT GoodsTypeID, GoodsTypeName FROM GoodsType ORDER BY GoodsTypeID"),
                 &catalog.goodsTypes, error))
        return std::nullopt;
    return catalog;
}

} // namespace kirn::staff
