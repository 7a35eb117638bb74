#pragma once

#include "text/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <optional>

namespace kirn::goods {

// One goods of the catalogue with its stock (the sum of its movements).
struct GoodsRecord
{
    QString id;
    QString name;
    QString typeId;
    QString typeName;
    QString unit;
    QString barcode;
    Money price;          // sale price
    Money cost;           // latest purchase cost
    std::int64_t reorder = 0;
    bool active = true;
    std::int64_t stock = 0;

    Money stockValue() const { return cost.times(stock); }
    // Below its reorder level: a goods with a level whose stock has fallen under it.
    bool belowReorder() const { return reorder > 0 && stock < reorder; }
};

// Reads the goods with their stock for the stock windows, the pickers and the documents.
class GoodsCatalog
{
public:
    explicit GoodsCatalog(QSqlDatabase db) : m_db(std::move(db)) {}

    // The goods of that code; nothing when there is none or, with `error` set, when the database
    // could not be read.
    std::optional<GoodsRecord> find(const QString &id, QString *error) const;
    // The goods whose barcode is `barcode` (an empty barcode finds nothing).
    std::optional<GoodsRecord> findByBarcode(const QString &barcode, QString *error) const;
    // The goods on sale that `text` names: its code or barcode, or a part of its name in any case
    // (every goods on sale for an empty text), by code.
    std::optional<QList<GoodsRecord>> search(const QString &text, QString *error) const;
    // Every goods by code, those out of sale included when `withInactive`.
    std::optional<QList<GoodsRecord>> all(bool withInactive, QString *error) const;
    // The stock of one goods: the sum of its movements (0 without any).
    std::optional<std::int64_t> stockOf(const QString &id, QString *error) const;

private:
    std::optional<QList<GoodsRecord>> select(const QString &condition, const QVariantList &values,
                                             QString *error) const;

    QSqlDatabase m_db;
};

} // namespace kirn::goods
