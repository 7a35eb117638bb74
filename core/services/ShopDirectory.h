#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace kirn::services {

// The receipt texts of one shop of a chain (a row of Shop). An empty text is taken from the
// parameter row when printed, so a shop names only what differs.
struct ShopRecord
{
    QString id;       // ShopID: the shop number the desks carry (POINTID, JMSID of the records)
    QString name;     // ShopName
    QString address;  // ShopAddress
    QString tel;      // ShopTel
    QString footer;   // ShopFootTitle

    bool operator==(const ShopRecord &) const = default;
};

// The shops of a chain and their texts. Every call returns nothing (or false) when the database
// refuses, with the driver's text in `error`.
class ShopDirectory
{
public:
    explicit ShopDirectory(QSqlDatabase db) : m_db(std::move(db)) {}

    // Every shop in the order of their numbers.
    std::optional<QList<ShopRecord>> all(QString *error) const;
    // The shop of a number; an empty optional inside when the shop has no row.
    std::optional<std::optional<ShopRecord>> find(const QString &id, QString *error) const;
    // Writes the shop's row, adding it when the number has none yet.
    bool save(const ShopRecord &shop, QString *error) const;
    // Deletes the shop's row (its records keep their number and print the parameter row's texts).
    bool remove(const QString &id, QString *error) const;

private:
    QSqlDatabase m_db;
};

} // namespace kirn::services
