/*
 * Turns a paid bill's goods lines into negative GoodsMove rows. recordBill first deletes the
 * bill's earlier sale movements, then reads the bill's date, shop and goods lines, locks and reads
 * each distinct goods once, and sums how much of it the bill sells. Movements are inserted only
 * after every goods has passed the stock check, one per non-zero line. All of it runs on the
 * caller's connection, so the caller's transaction decides whether any of it stays.
 */
#include "stock/SaleStock.h"

#include "db/Database.h"
#include "db/Dialect.h"
#include "db/ServerConnection.h"
#include "stock/StockBook.h"
#include "text/Money.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QVariant>

#include <cstdint>

namespace kirn::goods {
namespace {

struct SoldLine
{
    QString lineId;
    QString goodsId;
    std::int64_t quantity = 0;
};

struct SoldGoods
{
    QString name;
    Money cost;
    std::int64_t stock = 0;
    std::int64_t sold = 0;
};

// Always returns false, letting callers fail in one statement; error is written unconditionally,
// so it must not be null.
bool failed(const QSqlQuery &q, QString *error)
{
    *error = db::failureReason(q);
    return false;
}

// The goods row is locked before its stock is read, as the stock documents do, so that two
// desks selling the last bottle at once are told in turn.
bool readGoods(QSqlDatabase &db, const QString &goodsId, SoldGoods *goods, QString *error)
{
    QSqlQuery q(db);
    if (!db::execBound(q, QStringLiteral("SELECT GoodsName, GoodsCost FROM Goods WHERE GoodsID = ?") + db::dialect::forUpdate(db),
                       {goodsId}))
        return failed(q, error);
    if (!q.next()) {
        *error = QStringLiteral("没有这个产品：%1").arg(goodsId);
        return false;
    }
    goods->name = q.value(0).toString();
    goods->cost = Money::fromYuan(q.value(1).toDouble());
    if (!db::execBound(q, QStringLiteral("SELECT IFNULL(sum(MoveQuantity), 0) FROM GoodsMove WHERE GoodsID = ?"), {goodsId})
        || !q.next())
        return failed(q, error);
    goods->stock = q.value(0).toLongLong();
    return true;
}

SaleStock::Result failedWith(const QSqlQuery &q, QString *error)
{
    failed(q, error);
    return SaleStock::Result::Failed;
}

} // namespace

SaleStock::Result SaleStock::recordBill(QSqlDatabase &db, const QString &consumeId, const QString &operatorName,
                                        bool allowBelowZero, QStringList *shortGoods, QString *error)
{
    // Removing first makes recording repeatable: paying the same bill again replaces its movements
    // instead of adding a second set, and the removed movements no longer count against the stock
    // read below.
    if (!removeBill(db, consumeId, error))
        return Result::Failed;
    QSqlQuery q(db);
    if (!db::execBound(q, QStringLiteral("SELECT ConsumeDate, JMSID FROM Consume WHERE ConsumeID = ?"), {consumeId}))
        return failedWith(q, error);
    if (!q.next()) {
        *error = QStringLiteral("没有单据%1").arg(consumeId);
        return Result::Failed;
    }
    // Only the date part is kept: the first ten characters of the stored ConsumeDate.
    const QString date = q.value(0).toString().left(10);
    const QVariant shop = q.value(1);
    if (!db::execBound(q, QStringLiteral("SELECT GoodsconsumeID, GoodsID, GoodsNumber FROM GoodsConsume"
                                         " WHERE ConsumeID = ? ORDER BY GoodsconsumeID"),
                       {consumeId}))
        return failedWith(q, error);
    QList<SoldLine> lines;
    while (q.next())
        lines.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong()});

    QHash<QString, SoldGoods> goods;
    QStringList order;
    for (const SoldLine &line : lines) {
        if (!goods.contains(line.goodsId)) {
            SoldGoods g;
            if (!readGoods(db, line.goodsId, &g, error))
                return Result::Failed;
            goods.insert(line.goodsId, g);
            order << line.goodsId;
        }
        // Lines of the same goods add up before the check: with stock 1 and two lines of 1, sold
        // is 2, and 1 - 2 < 0 marks the goods short as "name（库存 1）".
        goods[line.goodsId].sold += line.quantity;
    }
    shortGoods->clear();
    for (const QString &id : order) {
        const SoldGoods &g = goods.value(id);
        // A goods whose total sold is zero or less is never reported short.
        if (g.sold > 0 && g.stock - g.sold < 0)
            *shortGoods << QStringLiteral("%1（库存 %2）").arg(g.name).arg(g.stock);
    }
    if (!shortGoods->isEmpty() && !allowBelowZero)
        return Result::ShortOfStock;

    for (const SoldLine &line : lines) {
        if (line.quantity == 0)
            continue;
        const SoldGoods &g = goods.value(line.goodsId);
        // Sales leave stock, so the quantity is stored negated: with a cost of 12.50 and 2 sold,
        // MoveQuantity is -2 and MoveMoney is -25.00.
        const std::int64_t quantity = -line.quantity;
        if (!db::execBound(q,
                           QStringLiteral("INSERT INTO GoodsMove (MoveKind, MoveDocID, MoveDate, GoodsID, MoveQuantity,"
                                          " MoveCost, MoveMoney, OperatorName, GoodsconsumeID, JMSID)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {moveKindCode(MoveKind::Sale), consumeId, date, line.goodsId, qlonglong(quantity),
                            g.cost.toYuan(), g.cost.times(quantity).toYuan(), operatorName, line.lineId, shop}))
            return failedWith(q, error);
    }
    return Result::Done;
}

bool SaleStock::removeBill(QSqlDatabase &db, const QString &consumeId, QString *error)
{
    QSqlQuery q(db);
    if (!db::execBound(q, QStringLiteral("DELETE FROM GoodsMove WHERE MoveKind = ? AND MoveDocID = ?"),
                       {moveKindCode(MoveKind::Sale), consumeId}))
        return failed(q, error);
    return true;
}

} // namespace kirn::goods
