/*
 * Reads and writes the Shop table, one row per shop number with its receipt texts. Every query
 * selects the five columns in the order recordAt reads them, and every failure is reported through
 * an empty optional or false with the driver's text, via failed.
 */
#include "services/ShopDirectory.h"

#include "db/Database.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::services {
namespace {

// The order here must match recordAt's indexes and the INSERT's bound values: id, name, address,
// tel, footer.
const QString Columns = QStringLiteral("ShopID, ShopName, ShopAddress, ShopTel, ShopFootTitle");

ShopRecord recordAt(const QSqlQuery &q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString()};
}

// Always returns false, so callers can write return failed(...) or chain it after ||.
bool failed(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

std::optional<QList<ShopRecord>> ShopDirectory::all(QString *error) const
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT %1 FROM Shop ORDER BY ShopID").arg(Columns))) {
        failed(q, error);
        return std::nullopt;
    }
    QList<ShopRecord> shops;
    while (q.next())
        shops << recordAt(q);
    return shops;
}

std::optional<std::optional<ShopRecord>> ShopDirectory::find(const QString &id, QString *error) const
{
    QSqlQuery q(m_db);
    if (!db::execBound(q, QStringLiteral("SELECT %1 FROM Shop WHERE ShopID = ?").arg(Columns), {id})) {
        failed(q, error);
        return std::nullopt;
    }
    // No row is success with nothing inside, kept apart from a failed query.
    if (!q.next())
        return std::optional<ShopRecord>();
    return std::optional<ShopRecord>(recordAt(q));
}

bool ShopDirectory::save(const ShopRecord &shop, QString *error) const
{
    db::Transaction transaction(m_db);
    if (!transaction.started()) {
        if (error)
            *error = transaction.startError();
        return false;
    }
    QSqlQuery q(m_db);
    if (!db::execBound(q,
                       QStringLiteral("UPDATE Shop SET ShopName = ?, ShopAddress = ?, ShopTel = ?, ShopFootTitle = ?"
                                      " WHERE ShopID = ?"),
                       {shop.name, shop.address, shop.tel, shop.footer, shop.id}))
        return failed(q, error);
    // No row updated means the number has no row yet, so it is inserted; both statements run in
    // one transaction, which is committed only when they succeed.
    if (q.numRowsAffected() == 0
        && !db::execBound(q, QStringLiteral("INSERT INTO Shop (%1) VALUES (?, ?, ?, ?, ?)").arg(Columns),
                          {shop.id, shop.name, shop.address, shop.tel, shop.footer}))
        return failed(q, error);
    return transaction.commit(error);
}

bool ShopDirectory::remove(const QString &id, QString *error) const
{
    QSqlQuery q(m_db);
    return db::execBound(q, QStringLiteral("DELETE FROM Shop WHERE ShopID = ?"), {id}) || failed(q, error);
}

} // namespace kirn::services
