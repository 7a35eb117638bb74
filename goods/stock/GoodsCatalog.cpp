/*
 * Reads goods from the Goods table joined to their type names, each with a stock figure summed
 * from its GoodsMove rows. Every lookup goes through select, which appends a fixed WHERE fragment
 * to one query and binds the values; the public methods only choose the fragment. A failure comes
 * back as an empty optional, with the reason in error when one is passed.
 */
#include "stock/GoodsCatalog.h"

#include "db/Database.h"
#include "db/ServerConnection.h"
#include "db/StatementText.h"

#include <QSqlQuery>
#include <QVariant>

namespace kirn::goods {

std::optional<QList<GoodsRecord>> GoodsCatalog::select(const QString &condition, const QVariantList &values,
                                                       QString *error) const
{
    // `condition` is one of the fixed texts of this class; values are bound.
    QSqlQuery q(m_db);
    if (!db::execBound(q,
                       // The stock of each goods found, summed over its own movements by their index (a
                       // lookup by code or barcode never adds up the other goods' movements).
                       QStringLiteral("SELECT g.GoodsID, g.GoodsName, g.GoodsTypeID, t.GoodsTypeName, g.GoodsUnit,"
                                      " g.GoodsBarcode, g.GoodsPrice, g.GoodsCost, g.GoodsReorder, g.GoodsActive,"
                                      " (SELECT IFNULL(sum(m.MoveQuantity), 0) FROM GoodsMove m WHERE m.GoodsID = g.GoodsID)"
                                      " FROM Goods g LEFT JOIN GoodsType t ON t.GoodsTypeID = g.GoodsTypeID")
                           + condition + QStringLiteral(" ORDER BY g.GoodsID"),
                       values)) {
        if (error)
            *error = db::failureReason(q);
        return std::nullopt;
    }
    QList<GoodsRecord> rows;
    while (q.next()) {
        GoodsRecord r;
        r.id = q.value(0).toString();
        r.name = q.value(1).toString();
        r.typeId = q.value(2).toString();
        r.typeName = q.value(3).toString();
        r.unit = q.value(4).toString();
        r.barcode = q.value(5).toString();
        r.price = Money::fromYuan(q.value(6).toDouble());
        r.cost = Money::fromYuan(q.value(7).toDouble());
        r.reorder = q.value(8).toLongLong();
        // Active is set only for a stored value that reads as 1; any other value marks the goods
        // as out of sale.
        r.active = db::boolValue(q.value(9)) == 1;
        r.stock = q.value(10).toLongLong();
        rows << r;
    }
    return rows;
}

std::optional<GoodsRecord> GoodsCatalog::find(const QString &id, QString *error) const
{
    // Clearing the error first lets a caller tell a plain miss (empty result, empty error) from a
    // failed read, which DocumentDraft::add relies on.
    if (error)
        error->clear();
    const auto rows = select(QStringLiteral(" WHERE g.GoodsID = ?"), {id}, error);
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return rows->first();
}

std::optional<GoodsRecord> GoodsCatalog::findByBarcode(const QString &barcode, QString *error) const
{
    if (error)
        error->clear();
    // A blank barcode returns before any query runs, so goods without a barcode are never matched
    // by an empty scan.
    if (barcode.trimmed().isEmpty())
        return std::nullopt;
    // The condition of the barcode index repeated, so that the lookup may use it.
    const auto rows = select(QStringLiteral(" WHERE g.GoodsBarcode = ? AND g.GoodsBarcode IS NOT NULL AND g.GoodsBarcode <> ''"),
                             {barcode.trimmed()}, error);
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return rows->first();
}

std::optional<QList<GoodsRecord>> GoodsCatalog::search(const QString &text, QString *error) const
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return all(false, error);
    // Code and barcode must match whole. The name matches anywhere and regardless of case because
    // both sides are lowered, and the ESCAPE clause lets a backslash in the pattern mark a literal
    // wildcard character.
    return select(QStringLiteral(" WHERE g.GoodsActive = 1 AND (g.GoodsID = ?"
                                 " OR (g.GoodsBarcode = ? AND g.GoodsBarcode IS NOT NULL AND g.GoodsBarcode <> '')"
                                 " OR lower(g.GoodsName) LIKE lower(?) ESCAPE '\\')"),
                  {typed, typed, db::containsPattern(typed)}, error);
}

std::optional<QList<GoodsRecord>> GoodsCatalog::all(bool withInactive, QString *error) const
{
    // Without withInactive, the same active-only filter as search applies.
    return withInactive ? select(QString(), {}, error) : select(QStringLiteral(" WHERE g.GoodsActive = 1"), {}, error);
}

std::optional<std::int64_t> GoodsCatalog::stockOf(const QString &id, QString *error) const
{
    QSqlQuery q(m_db);
    // A missing row counts as a failure just as a failed statement does; with no movements, IFNULL
    // yields 0 rather than no value.
    if (!db::execBound(q, QStringLiteral("SELECT IFNULL(sum(MoveQuantity), 0) FROM GoodsMove WHERE GoodsID = ?"), {id})
        || !q.next()) {
        if (error)
            *error = db::failureReason(q);
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

} // namespace kirn::goods
